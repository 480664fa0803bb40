# Sourced by the cases here: the Linux program as a user installs it (`cmake --install`, the
# Debian package) and as the daemons and the settings pane run it.
#
# The checks, plain pictures and screenshots are the end-to-end helpers' (their Wine parts
# are not used). li_begin makes the case's work folder and arranges the clean-up; li_start_x
# starts an X server of the case's own, since a daemon grabs the keyboard and mouse and the
# mouse is moved here, which would disturb any other test on a shared one. Nothing started
# here outlives the case: li_end ends every process it recorded, by its id.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../e2e/e2e_lib.sh"
MIRVANE_LINUX_DIR=${MIRVANE_LINUX_DIR:-$MIRVANE_ROOT/build/linux}
MIRVANE_PROGRAM=$MIRVANE_LINUX_DIR/mirvane
MIRVANE_DEB=$MIRVANE_LINUX_DIR/mirvane_1.0.0_amd64.deb
LI_PIDS=()
LI_XVFB_PID=""

li_begin() {
  E2E_CASE=$1
  E2E_START_NS=$(date +%s%N)
  E2E_OUT=${E2E_OUT:-$MIRVANE_ROOT/build/linux_install/$E2E_CASE}
  mkdir -p "$E2E_OUT" || e2e_die "no output folder $E2E_OUT"
  rm -f "$E2E_OUT"/*.png "$E2E_OUT"/*.log "$E2E_OUT"/*.out
  trap li_end EXIT
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/mirvane-install.XXXXXX") || e2e_die "no work folder"
  # Readable by all: the daemon's user reads an install tree from here.
  chmod 755 "$E2E_WORK"
  cd "$E2E_WORK" || e2e_die "no work folder"
  e2e_log "case $E2E_CASE, output in $E2E_OUT"
}

li_end() {
  local status=$? pid
  for pid in "${LI_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${LI_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  if [ -n "$LI_XVFB_PID" ]; then
    kill "$LI_XVFB_PID" 2>/dev/null
    wait "$LI_XVFB_PID" 2>/dev/null
  fi
  [ -n "$E2E_WORK" ] && rm -rf "$E2E_WORK"
  trap - EXIT
  if [ "$E2E_FAILURES" -ne 0 ] || [ "$status" -ne 0 ]; then
    echo "$E2E_CASE: FAILED ($E2E_FAILURES failed checks) after $((SECONDS - E2E_T0)) s; logs and screenshots in $E2E_OUT"
    exit 1
  fi
  echo "$E2E_CASE: passed in $((SECONDS - E2E_T0)) s"
  exit 0
}

# li_start_x WxH: an Xvfb of this case's own, on a display number it picks itself
# (-displayfd), so cases starting at once never share one.
li_start_x() {
  local number=$E2E_WORK/display i
  unset DISPLAY
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$number" >"$E2E_OUT/xvfb.log" 2>&1 &
  LI_XVFB_PID=$!
  for i in $(seq 1 100); do
    [ "$(wc -l <"$number")" -ge 1 ] && break
    kill -0 "$LI_XVFB_PID" 2>/dev/null || e2e_die "Xvfb did not start; see $E2E_OUT/xvfb.log"
    sleep 0.05
  done
  export DISPLAY=:$(tr -d '\n' <"$number")
  xdpyinfo >/dev/null 2>&1 || e2e_die "no X server on $DISPLAY"
  E2E_SCREEN_W=${1%x*} E2E_SCREEN_H=${1#*x}
  e2e_log "Xvfb $1 on $DISPLAY"
}

# li_record PID: a process li_end ends if it is still there.
li_record() { LI_PIDS+=("$1"); }

# li_test_window W H [--gl]: a window at 0,0 made by tests/linux/test_window, kept until
# the case ends; sets TEST_WINDOW to its id (hex).
li_test_window() {
  mkfifo "$E2E_WORK/window.in"
  "$MIRVANE_TEST_WINDOW" "$@" <"$E2E_WORK/window.in" >"$E2E_WORK/window.id" 2>"$E2E_OUT/test_window.log" &
  li_record $!
  # Held open here: the window lives until this shell's end closes it.
  exec 7>"$E2E_WORK/window.in"
  local i
  for i in $(seq 1 100); do
    TEST_WINDOW=$(head -n 1 "$E2E_WORK/window.id")
    [ -n "$TEST_WINDOW" ] && return 0
    sleep 0.05
  done
  e2e_die "test_window made no window; see $E2E_OUT/test_window.log"
}

# li_plain_pictures DIR BACKDROP OVERLAY WALKER: the six pictures, each one colour
# (RRGGBB; 000000 is transparent), and a Mirvane.ini with no walkers, so every pixel the
# program draws is the backdrop's colour.
li_plain_pictures() {
  local dir=$1 n
  mkdir -p "$dir"
  e2e_plain_bmp "$dir/background.bmp" 64 "$2"
  e2e_plain_bmp "$dir/background2.bmp" 64 "$3"
  for n in 1 2 3 4; do e2e_plain_bmp "$dir/MUM$n.bmp" 32 "$4"; done
  e2e_ini "$dir" 800 600 64 64 32 0 72
}

# li_running PID: the process is there and not a zombie.
li_running() {
  local state
  state=$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# li_wait_screen SECONDS "R G B": polls screenshots until the nine regions of the screen
# area (E2E_SCREEN_W by E2E_SCREEN_H at 0,0) are all that colour; sets DRAWN_SHOT. The
# last screenshot stays as drawn.png for a look when it never comes.
li_wait_screen() {
  local deadline=$(($(date +%s%N) + $1 * 1000000000)) want=$2 shot region x y colour all
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    shot=$(e2e_shot drawn)
    all=1
    for region in 2,2 50,2 97,2 2,50 50,50 97,50 2,97 50,97 97,97; do
      x=$(( (E2E_SCREEN_W - 24) * ${region%,*} / 100 ))
      y=$(( (E2E_SCREEN_H - 24) * ${region#*,} / 100 ))
      colour=$(e2e_colour "$shot" 24 24 "$x" "$y")
      e2e_near "$colour" "$want" 24 || { all=0; break; }
    done
    if [ "$all" -eq 1 ]; then
      DRAWN_SHOT=$shot
      return 0
    fi
    sleep 0.1
  done
  return 1
}
