# Sourced by the cases here: the Linux program as a user installs it (`cmake --install`, the
# Debian package) and as the daemons and the settings pane run it.
#
# The checks, plain pictures and screenshots are the end-to-end helpers' (their Wine parts
# are not used); X servers, test windows and plain data are the Linux program's cases'
# (lt_start_x, lt_window, lt_plain_data). li_begin makes the case's work folder and arranges
# the clean-up. Each case has an X server of its own, since a daemon grabs the keyboard and
# mouse and the mouse is moved here, which would disturb any other test on a shared one.
# Nothing started here outlives the case: li_end ends every process it recorded, by its id.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../linux/linux_lib.sh"
MIRVANE_LINUX_DIR=${MIRVANE_LINUX_DIR:-$MIRVANE_ROOT/build/linux}
MIRVANE_PROGRAM=$MIRVANE_LINUX_DIR/mirvane
MIRVANE_DEB=$MIRVANE_LINUX_DIR/mirvane_1.0.0_amd64.deb
LI_PIDS=()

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
  for pid in "${LI_PIDS[@]}" "${LT_WINDOW_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${LI_PIDS[@]}" "${LT_WINDOW_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  for pid in "${LT_X_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${LT_X_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  [ -n "$E2E_WORK" ] && rm -rf "$E2E_WORK"
  trap - EXIT
  if [ "$E2E_FAILURES" -ne 0 ] || [ "$status" -ne 0 ]; then
    echo "$E2E_CASE: FAILED ($E2E_FAILURES failed checks) after $((SECONDS - E2E_T0)) s; logs and screenshots in $E2E_OUT"
    exit 1
  fi
  echo "$E2E_CASE: passed in $((SECONDS - E2E_T0)) s"
  exit 0
}

# li_record PID: a process li_end ends if it is still there.
li_record() { LI_PIDS+=("$1"); }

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
