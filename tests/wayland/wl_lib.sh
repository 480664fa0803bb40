# Sourced by every case of the Wayland program: runs the real mirvane-wayland under a
# headless compositor of the case's own (sway, or weston for the cases that need a compositor
# without the layer shell), reads back what it drew with grim, and drives it with wtype
# (keys), virtual_pointer (the pointer) and swaymsg (outputs); mutter_lib.sh and kwin_lib.sh
# add GNOME's and KDE's compositors, each with a session bus of its own. The program, the
# checks and the plain pictures are the Linux program's cases' (linux_lib.sh).
#
#   MIRVANE_PROGRAM      the program under test (default build/linux/mirvane-wayland)
#   MIRVANE_RUNNER       words put in front of it, as the sanitizer runs do (default none)
#   MIRVANE_LINUX_TOOLS  the folder of read_window (default the native build's)
#   MIRVANE_WL_TOOLS     the folder of virtual_pointer (default the native build's)
#   MIRVANE_LINUX_DIR    the build a user installs, with its Debian package (default build/linux)
#   MIRVANE_FRAME_COUNTER  the frame counter library, for the pacing case
#
# What the compositors need here, as found:
# - sway refuses to run as root, so it, its clients and the program run as nobody (setpriv),
#   with a private XDG_RUNTIME_DIR (mode 700) and HOME owned by nobody; the pictures and
#   programs the case gives them are readable by all;
# - WLR_BACKENDS=headless with WLR_RENDERER=pixman, WLR_HEADLESS_OUTPUTS for more outputs
#   than one, WLR_LIBINPUT_NO_DEVICES; `xwayland disable`. Its socket's name is read from
#   the runtime folder, never assumed;
# - keys: `wtype -s 150 -k KEY` (the sleep lets the compositor take wtype's keymap first;
#   without it most keys are lost); the pointer: virtual_pointer, since a headless seat has
#   no pointer of its own until a virtual one joins it;
# - weston: the headless backend drawing with pixman (without it, nothing is drawn), and
#   --debug for weston-screenshooter; it offers no input to drive.
#
# Each compositor runs under `timeout`, so even a case killed from outside leaves nothing
# behind for long; lt_end ends the program, then the helpers, then the compositors.
MIRVANE_ROOT=${MIRVANE_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
MIRVANE_PROGRAM=${MIRVANE_PROGRAM:-$MIRVANE_ROOT/build/linux/mirvane-wayland}
WL_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$WL_LIB_DIR/../linux/linux_lib.sh"
MIRVANE_WL_TOOLS=${MIRVANE_WL_TOOLS:-$MIRVANE_ROOT/build/native/tests/wayland}
MIRVANE_LINUX_DIR=${MIRVANE_LINUX_DIR:-$MIRVANE_ROOT/build/linux}
WL_USER=nobody
WL_GROUP=nogroup
WL_PATH=/usr/local/bin:/usr/bin:/bin
LT_AS=(setpriv --reuid="$WL_USER" --regid="$WL_GROUP" --clear-groups)

# wl_begin CASE [COMMAND...]: lt_begin, with the compositors' and tools' presence checked
# and a work folder the case's user can read.
wl_begin() {
  local case=$1 need
  shift
  lt_begin "$case"
  for need in setpriv grim "$@"; do
    command -v "$need" >/dev/null 2>&1 || e2e_die "'$need' is missing (scripts/setup installs it)"
  done
  [ -x "$MIRVANE_WL_TOOLS/virtual_pointer" ] || e2e_die "$MIRVANE_WL_TOOLS/virtual_pointer is missing; build it with scripts/build"
  chmod 755 "$E2E_WORK"
  mkdir -m 755 "$E2E_WORK/home" && chown "$WL_USER:$WL_GROUP" "$E2E_WORK/home" || e2e_die "no home folder"
  mkdir -m 700 "$E2E_WORK/runtime" && chown "$WL_USER:$WL_GROUP" "$E2E_WORK/runtime" || e2e_die "no runtime folder"
}

# WL_ENV: env(1)'s arguments for everything run as the case's user against the compositor,
# set once it is there. In the background, run "${LT_AS[@]}" env "${WL_ENV[@]}" COMMAND &
# itself, so that $! is the command's own pid, the one to end.
wl_set_environment() {
  WL_ENV=(-i PATH="$WL_PATH" HOME="$E2E_WORK/home" XDG_RUNTIME_DIR="$E2E_WORK/runtime" WAYLAND_DISPLAY="$WL_SOCKET")
  [ -n "${WL_SWAYSOCK:-}" ] && WL_ENV+=(SWAYSOCK="$WL_SWAYSOCK")
  [ -n "${WL_BUS:-}" ] && WL_ENV+=(DBUS_SESSION_BUS_ADDRESS="$WL_BUS")
  return 0
}

# wl_start_bus: a D-Bus session bus of the case's own, as the case's user, for a desktop's
# compositor and what talks to it; sets WL_BUS, its address, which WL_ENV then carries.
wl_start_bus() {
  local file=$E2E_WORK/bus.address
  # An earlier compositor's bus left its address here; read before the new bus writes its
  # own, it names a bus that is gone.
  rm -f "$file"
  "${LT_AS[@]}" env -i PATH="$WL_PATH" HOME="$E2E_WORK/home" XDG_RUNTIME_DIR="$E2E_WORK/runtime" \
    timeout "$LT_X_LIMIT" dbus-daemon --session --nofork --nopidfile --print-address=9 \
    9>"$file" </dev/null >>"$E2E_OUT/dbus.log" 2>&1 &
  LT_X_PIDS+=("$!")
  local deadline=$((SECONDS + 10))
  until WL_BUS=$(head -n 1 "$file" 2>/dev/null) && [ -n "$WL_BUS" ]; do
    [ "$SECONDS" -lt "$deadline" ] && lt_alive "${LT_X_PIDS[-1]}" || e2e_die "no D-Bus session bus (see $E2E_OUT/dbus.log)"
    sleep 0.02
  done
  wl_set_environment
}

# wl_end_compositor: ends what the case started so far by pid (the program's runs, which
# the case has ended itself, the helpers, the compositor with its bus and the rest) and
# empties the runtime and home folders, so that the case can start another compositor that
# remembers nothing of this one.
wl_end_compositor() {
  local pid
  for pid in "${LT_PIDS[@]}"; do
    lt_alive "$pid" && { e2e_log "pid $pid still running; killed"; kill -KILL "$pid"; }
  done
  for pid in "${LT_WINDOW_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${LT_PIDS[@]}" "${LT_WINDOW_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  for pid in "${LT_X_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  # mutter, once it has applied a monitor configuration, takes the first SIGTERM but does
  # not finish quitting; the second, with its handler gone, ends it.
  wl_until 5000 wl_none_alive "${LT_X_PIDS[@]}" ||
    { e2e_log "the compositor is still running 5 s after SIGTERM; sent another"; kill -TERM "$WL_COMPOSITOR"; }
  for pid in "${LT_X_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  LT_PIDS=() LT_WINDOW_PIDS=() LT_X_PIDS=()
  rm -rf "${E2E_WORK:?}"/runtime/* "$E2E_WORK"/runtime/.[!.]* "$E2E_WORK"/home/* "$E2E_WORK"/home/.[!.]*
  WL_SOCKET="" WL_SWAYSOCK="" WL_BUS=""
}

wl_none_alive() {
  local pid
  for pid in "$@"; do lt_alive "$pid" && return 1; done
  return 0
}

# wl_ask IN OUT COMMAND...: one command to a helper started by lt_tool (IN its descriptor, OUT
# its answers' file) that answers each with a line "done[ ANSWER]" or "error WHY"; waits 20 s
# at most for it. Sets ANSWER to what followed "done"; fails on an error or no answer.
wl_ask() {
  local in=$1 out=$2 before line deadline=$((SECONDS + 20))
  shift 2
  before=$(wc -l <"$out")
  echo "$*" >&"$in"
  ANSWER=""
  until [ "$(wc -l <"$out")" -gt "$before" ]; do
    [ "$SECONDS" -lt "$deadline" ] || { e2e_log "no answer to '$*'"; return 1; }
    sleep 0.01
  done
  line=$(sed -n "$((before + 1))p" "$out")
  case $line in
    done) return 0 ;;
    "done "*) ANSWER=${line#done } ; return 0 ;;
  esac
  e2e_log "'$*': $line"
  return 1
}

# wl_stays MS: the program still runs MS milliseconds on.
wl_stays() { ! wl_until "$1" wl_program_ended; }
wl_program_ended() { ! lt_alive "$PROGRAM_PID"; }

# wl_output_globals: how many wl_output globals a client connecting now sees.
wl_output_globals() { wl_as weston-info 2>/dev/null | grep -c "interface: 'wl_output'"; }

# wl_as COMMAND...: runs it as the case's user, against the compositor.
wl_as() { "${LT_AS[@]}" env "${WL_ENV[@]}" "$@"; }

# wl_start ARGS...: lt_start as the case's user with only the compositor's environment
# (and whatever the case put in LT_ENV).
wl_start() {
  LT_ENV=("${WL_ENV[@]}" "${LT_ENV[@]}")
  lt_start "$@"
}

# wl_wait_socket PID SECONDS: waits for the compositor's socket in the runtime folder; sets
# WL_SOCKET to its name.
wl_wait_socket() {
  local deadline=$((SECONDS + $2)) socket
  while [ "$SECONDS" -lt "$deadline" ]; do
    for socket in "$E2E_WORK"/runtime/wayland-*; do
      [ -S "$socket" ] || continue
      WL_SOCKET=${socket##*/}
      return 0
    done
    lt_alive "$1" || return 1
    sleep 0.05
  done
  return 1
}

# wl_descendants PID [NAME]: the processes PID started, and theirs, a line each as "PID NAME"
# (NAME as /proc has it, at most 15 characters); only those named NAME when it is given.
wl_descendants() {
  local parents=" $1 " pid comm ppid more=1 found=()
  while [ "$more" -eq 1 ]; do
    more=0
    while read -r pid comm ppid; do
      if [[ "$parents" == *" $ppid "* && "$parents" != *" $pid "* ]]; then
        parents+="$pid "
        found+=("$pid ${comm:1:-1}")
        more=1
      fi
    done < <(cat /proc/[0-9]*/stat 2>/dev/null | awk '{ print $1, $2, $4 }')
  done
  local line
  for line in "${found[@]}"; do
    [ -z "${2:-}" ] || [ "${line#* }" = "$2" ] && echo "$line"
  done
  return 0
}

# wl_child PID: the process PID started, as `timeout` starts the compositor.
wl_child() { wl_descendants "$1" | head -n 1 | cut -d' ' -f1; }

# wl_start_sway WxH [WxH...]: a headless sway of the case's own with one output per size
# (HEADLESS-1, HEADLESS-2, ...), side by side from 0,0 in that order. Sets WL_SOCKET,
# WL_SWAYSOCK and WL_COMPOSITOR (sway's own pid).
wl_start_sway() {
  local config=$E2E_WORK/sway.conf n=0 x=0 size
  WL_SOCKET="" WL_SWAYSOCK=""
  {
    for size in "$@"; do
      n=$((n + 1))
      echo "output HEADLESS-$n mode $size position $x 0"
      x=$((x + ${size%x*}))
    done
    echo "xwayland disable"
    # Nothing but the program's own window in a tiled window's place.
    echo "default_border none"
  } >"$config"
  chmod 644 "$config"
  "${LT_AS[@]}" env -i PATH="$WL_PATH" HOME="$E2E_WORK/home" XDG_RUNTIME_DIR="$E2E_WORK/runtime" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_HEADLESS_OUTPUTS="$n" WLR_LIBINPUT_NO_DEVICES=1 \
    timeout "$LT_X_LIMIT" sway -c "$config" </dev/null >>"$E2E_OUT/sway.log" 2>&1 &
  LT_X_PIDS+=("$!")
  wl_wait_socket "$!" 20 || e2e_die "sway did not start (see $E2E_OUT/sway.log)"
  WL_COMPOSITOR=$(wl_child "${LT_X_PIDS[-1]}")
  local deadline=$((SECONDS + 20)) ipc
  while [ "$SECONDS" -lt "$deadline" ]; do
    for ipc in "$E2E_WORK"/runtime/sway-ipc.*.sock; do
      [ -S "$ipc" ] || continue
      WL_SWAYSOCK=$ipc
      wl_set_environment
      wl_as swaymsg -t get_outputs >/dev/null 2>&1 && break 2
    done
    sleep 0.05
  done
  [ -n "${WL_SWAYSOCK:-}" ] || e2e_die "sway does not answer (see $E2E_OUT/sway.log)"
  e2e_log "sway (pid $WL_COMPOSITOR) on $WL_SOCKET with outputs $*"
}

# wl_start_weston WxH: a headless weston of the case's own, one output, no layer shell.
# Sets WL_SOCKET and WL_COMPOSITOR.
wl_start_weston() {
  local size=$1
  "${LT_AS[@]}" env -i PATH="$WL_PATH" HOME="$E2E_WORK/home" XDG_RUNTIME_DIR="$E2E_WORK/runtime" \
    timeout "$LT_X_LIMIT" weston --backend=headless-backend.so --use-pixman --debug --idle-time=0 \
    --width="${size%x*}" --height="${size#*x}" --socket=wayland-mirvane \
    </dev/null >>"$E2E_OUT/weston.log" 2>&1 &
  LT_X_PIDS+=("$!")
  wl_wait_socket "$!" 20 || e2e_die "weston did not start (see $E2E_OUT/weston.log)"
  WL_COMPOSITOR=$(wl_child "${LT_X_PIDS[-1]}")
  wl_set_environment
  e2e_log "weston (pid $WL_COMPOSITOR) on $WL_SOCKET, $size"
}

# wl_swaymsg ARGS...: a sway command, its answer in the log.
wl_swaymsg() {
  wl_as swaymsg "$@" >>"$E2E_OUT/swaymsg.log" 2>&1 || e2e_log "swaymsg $* failed"
}

# wl_until MS COMMAND...: runs COMMAND until it succeeds, for MS milliseconds at most; sets
# TOOK_MS to how long it took, empty when it never did.
wl_until() {
  local ms=$1 start
  shift
  start=$(date +%s%N)
  TOOK_MS=""
  while [ $(( ($(date +%s%N) - start) / 1000000 )) -lt "$ms" ]; do
    if "$@"; then
      TOOK_MS=$(( ($(date +%s%N) - start) / 1000000 ))
      return 0
    fi
    sleep 0.02
  done
  return 1
}

# --- what is on the outputs -------------------------------------------------------------------

# wl_shot NAME [OUTPUT]: a screenshot of the whole layout (or one output) as NAME.ppm in the
# output folder, kept for a look; prints its path.
wl_shot() {
  local file=$E2E_OUT/$1.ppm
  shift
  wl_as grim -t ppm ${1:+-o "$1"} - >"$file" 2>>"$E2E_OUT/grim.log"
  echo "$file"
}

# wl_weston_shot NAME: a screenshot of weston's output with weston-screenshooter, as
# NAME.ppm in the output folder; prints its path.
wl_weston_shot() {
  local file=$E2E_OUT/${1:-weston}.ppm png
  rm -f "$E2E_WORK"/home/wayland-screenshot-*.png "$file"
  (cd "$E2E_WORK/home" && wl_as weston-screenshooter >>"$E2E_OUT/screenshooter.log" 2>&1)
  png=$(ls "$E2E_WORK"/home/wayland-screenshot-*.png 2>/dev/null | head -n 1)
  [ -n "$png" ] && convert "$png" "$file" 2>>"$E2E_OUT/screenshooter.log"
  echo "$file"
}

# wl_screen_is SHOT "R G B" X Y W H: the eight regions along the edges of that area of the
# shot (corners and edges' middles, where only the backdrop is) all show the colour, within
# 24 a channel.
wl_screen_is() {
  local shot=$1 want=$2 left=$3 top=$4 width=$5 height=$6 region regions=() colour="" seen=0
  for region in 1,1 50,1 99,1 1,50 99,50 1,99 50,99 99,99; do
    regions+=($((left + (width - 16) * ${region%,*} / 100)) $((top + (height - 16) * ${region#*,} / 100)) 16 16)
  done
  while read -r colour; do
    e2e_near "$colour" "$want" 24 || return 1
    seen=$((seen + 1))
  done < <("$MIRVANE_LINUX_TOOLS/read_window" "$shot" mean "${regions[@]}" 2>>"$E2E_OUT/read.log")
  [ "$seen" -eq 8 ]
}

# wl_fade_moves SECONDS OUTPUT W H: the overlay's fade over the middle of the output (plain
# blue backdrop, plain red overlay) changes by 0.03 or more within SECONDS, which it does
# only while frames come: it rises and falls without rest.
wl_fade_moves() {
  local seconds=$1 first now deadline
  first=$(lt_fade "$($WL_SHOOTER fade "$2")" $(($3 / 2 - 20)) $(($4 / 2 - 20)) 40 40)
  deadline=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$deadline" ]; do
    now=$(lt_fade "$($WL_SHOOTER fade "$2")" $(($3 / 2 - 20)) $(($4 / 2 - 20)) 40 40)
    if [ "$first" = nan ] || [ -z "$first" ]; then
      first=$now
    elif [ "$now" != nan ] && [ -n "$now" ] && ! lt_within "$now" "$(awk -v f="$first" 'BEGIN { print f - 0.03 }')" "$(awk -v f="$first" 'BEGIN { print f + 0.03 }')"; then
      e2e_log "$2: the fade went from $first to $now"
      return 0
    fi
    sleep 0.1
  done
  e2e_log "$2: the fade stayed at $first (last $now)"
  return 1
}

# wl_wait_output SECONDS "R G B" OUTPUT W H: polls screenshots of the output (weston's whole
# screen when WL_SHOOTER is wl_weston_shot) until it is W x H and its edges that colour; sets
# DRAWN_SHOT to the last screenshot and DRAWN_NS to when it was taken.
WL_SHOOTER=wl_shot
wl_wait_output() {
  local seconds=$1 want=$2 output=$3 w=$4 h=$5 shot
  local deadline=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$deadline" ]; do
    DRAWN_NS=$(date +%s%N)
    shot=$($WL_SHOOTER "$output" "$output")
    DRAWN_SHOT=$shot
    if [ "$("$MIRVANE_LINUX_TOOLS/read_window" "$shot" size 2>/dev/null)" = "$w $h" ] &&
      wl_screen_is "$shot" "$want" 0 0 "$w" "$h"; then
      e2e_log "$output shows $want over ${w}x$h (after $(e2e_now_since "$E2E_START_NS") s)"
      return 0
    fi
    sleep 0.1
  done
  e2e_log "$output never showed $want over ${w}x$h; the last screenshot is $shot"
  return 1
}

# --- what the program committed ----------------------------------------------------------------

# wl_commits LOG last|acks: the buffers committed, from the program's WAYLAND_DEBUG=1 trace on
# its standard error (wl_commits.py says what each prints).
wl_commits() { python3 "$WL_LIB_DIR/wl_commits.py" "$@"; }

# wl_committed WANT: the last buffer committed on the program's one surface is WANT, "WIDTH
# HEIGHT SCALE SHOWNWIDTH SHOWNHEIGHT"; for wl_until.
wl_committed() { [ "$(wl_commits "$PROGRAM_ERR" last)" = "$1" ]; }

# wl_acks_kept WHAT: after each acknowledged configure of a size, every buffer committed was
# shown at that size: no frame drawn at the old size came after the ack.
wl_acks_kept() {
  local report
  report=$(wl_commits "$PROGRAM_ERR" acks)
  e2e_check "$1: after each configure acknowledged, buffers of its size alone (acks, commits judged: ${report##*$'\n'})" \
    wl_commits "$PROGRAM_ERR" acks
  [ "$(wc -l <<<"$report")" -le 1 ] || e2e_log "$report"
}

# --- input --------------------------------------------------------------------------------

# wl_key KEY...: the keys pressed and released in turn, by keysym name (q, Escape, space).
wl_key() {
  local key args=(-s 150)
  for key in "$@"; do args+=(-k "$key"); done
  wl_as wtype "${args[@]}" >>"$E2E_OUT/wtype.log" 2>&1 || e2e_log "wtype $* failed"
}

# wl_pointer_start: a virtual pointer on the compositor's seat, which wl_pointer moves.
wl_pointer_start() {
  lt_tool pointer '^ready' "${LT_AS[@]}" env "${WL_ENV[@]}" "$MIRVANE_WL_TOOLS/virtual_pointer"
  POINTER_IN=$TOOL_IN
  WL_POINTER_OUT=$TOOL_OUT
  WL_POINTER_DONE=0
}

# wl_pointer COMMAND: one virtual_pointer command (to X Y W H, by DX DY, click), waited for
# until the compositor has had it.
wl_pointer() {
  echo "$*" >&"$POINTER_IN"
  WL_POINTER_DONE=$((WL_POINTER_DONE + 1))
  local deadline=$((SECONDS + 5))
  until [ "$(grep -c '^done' "$WL_POINTER_OUT")" -ge "$WL_POINTER_DONE" ]; do
    [ "$SECONDS" -lt "$deadline" ] || { e2e_log "virtual_pointer did not answer '$*'"; return 1; }
    sleep 0.01
  done
  e2e_log "pointer: $*"
}
