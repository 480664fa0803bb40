# Sourced by every case of the Linux program: runs the real mirvane in an X server of the
# case's own (Xvfb with Mesa's GLX, or Xorg where Xvfb falls short), with or without a window
# manager, in windows the case makes with test_window, and reads back what it drew with
# read_window. The checks, the log and the plain pictures are those
# of the Windows program's cases (e2e_lib.sh); nothing here needs Wine.
#
#   MIRVANE_PROGRAM      the program under test (default build/linux/mirvane)
#   MIRVANE_RUNNER       words put in front of it, as the valgrind runs do (default none)
#   MIRVANE_PRELOAD      libraries preloaded into every run of it, as the sanitizer runs'
#                        keep_libraries_loaded (default none)
#   MIRVANE_LINUX_TOOLS  the folder of test_window, read_window and the preloaded libraries
#                        that play other drivers and servers (default the native build's)
#
# A case calls lt_begin first; checks record a failure and go on, and lt_end (run on exit)
# sets the exit status. Every process a case starts is ended by its pid when the case ends.
# Each X server runs under `timeout`, and its clients end with it, so even a case killed from
# outside leaves nothing behind for long.

LT_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../e2e/e2e_lib.sh
source "$LT_LIB_DIR/../e2e/e2e_lib.sh"
MIRVANE_PROGRAM=${MIRVANE_PROGRAM:-$MIRVANE_ROOT/build/linux/mirvane}
MIRVANE_RUNNER=${MIRVANE_RUNNER:-}
MIRVANE_LINUX_TOOLS=${MIRVANE_LINUX_TOOLS:-$MIRVANE_ROOT/build/native/tests/linux}
LT_X_LIMIT=${LT_X_LIMIT:-300}   # seconds an X server of a case may live

LT_PIDS=()      # the programs this case started
LT_WINDOW_PIDS=()  # its test windows and window managers
LT_X_PIDS=()    # the `timeout` wrappers of its X servers
LT_ENV=()       # arguments to env(1) for the next lt_start, such as -u DISPLAY; reset by it
LT_AS=()        # words put before env(1) by every lt_start, such as setpriv's to run as a user
LT_PRELOAD=""   # libraries of MIRVANE_LINUX_TOOLS preloaded by the next lt_start; reset by it
LT_STARTS=0
LT_TOOLS=0

lt_begin() {
  E2E_CASE=$1
  E2E_START_NS=$(date +%s%N)
  E2E_OUT=${E2E_OUT:-$MIRVANE_ROOT/build/linux-tests/$E2E_CASE}
  trap lt_end EXIT
  local need
  for need in "$MIRVANE_PROGRAM" "$MIRVANE_LINUX_TOOLS/test_window" "$MIRVANE_LINUX_TOOLS/read_window"; do
    # A missing program fails the case; it never passes unseen.
    [ -x "$need" ] || e2e_die "$need is missing; build it with scripts/build"
  done
  for need in Xvfb xdotool timeout python3; do
    command -v "$need" >/dev/null 2>&1 || e2e_die "'$need' is missing (scripts/setup installs it)"
  done
  E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/mirvane-linux.XXXXXX")
  mkdir -p "$E2E_OUT" || e2e_die "no output folder $E2E_OUT"
  rm -f "$E2E_OUT"/*.out "$E2E_OUT"/*.err "$E2E_OUT"/*.log
  # Started from a folder without pictures, so only -data-dir or the program's path finds them.
  cd "$E2E_WORK" || e2e_die "no work folder"
  e2e_log "case $E2E_CASE: $MIRVANE_RUNNER $MIRVANE_PROGRAM, output in $E2E_OUT"
}

lt_end() {
  local status=$?
  local pid
  for pid in "${LT_PIDS[@]}"; do
    if lt_alive "$pid"; then
      e2e_log "pid $pid still running at the end; killed"
      kill -CONT "$pid" 2>/dev/null
      kill -KILL "$pid" 2>/dev/null
    fi
  done
  for pid in "${LT_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  lt_stop_x
  # A sanitizer or valgrind report fails the case whatever the exit codes said.
  local report
  report=$(grep -l -E 'ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|runtime error:|==[0-9]+== (Invalid|Conditional|Syscall param|Mismatched)|definitely lost in' \
    "$E2E_OUT"/*.err 2>/dev/null)
  [ -n "$report" ] && e2e_fail "memory or undefined-behaviour reports in: $report"
  e2e_verdict "$status" logs
}

# lt_stop_x: ends the case's test windows and window managers, then its X servers.
lt_stop_x() {
  local pid
  for pid in "${LT_WINDOW_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${LT_WINDOW_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  for pid in "${LT_X_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${LT_X_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
}

# --- X servers and windows ------------------------------------------------------------------

# lt_start_x WxH [XVFB-ARGS...]: an X server of this case's own, on the first free display
# (Xvfb picks it and says which); sets LT_DISPLAY (":N") and exports DISPLAY.
lt_start_x() {
  local size=$1 file
  shift
  file=$E2E_WORK/display.${#LT_X_PIDS[@]}
  timeout "$LT_X_LIMIT" Xvfb -displayfd 9 -screen 0 "${size}x24" -nolisten tcp -noreset "$@" \
    9>"$file" >>"$E2E_OUT/xvfb.log" 2>&1 &
  LT_X_PIDS+=("$!")
  lt_wait_display "$file" "Xvfb $size $*" "$E2E_OUT/xvfb.log"
}

# lt_start_xorg CONF: Xorg with that configuration, for what Xvfb cannot be, such as several
# monitors side by side (the dummy driver). Input devices and GPUs are for the configuration to
# leave out; the console is shared, never switched, so Xorg runs beside the others as Xvfb
# does. Sets LT_DISPLAY and DISPLAY as lt_start_x does. Only root may give Xorg a file.
lt_start_xorg() {
  local conf=$1 file conf_dir=$E2E_WORK/xorg.conf.d
  [ "$(id -u)" -eq 0 ] || e2e_die "Xorg reads a configuration of the case's own only as root"
  command -v Xorg >/dev/null 2>&1 || e2e_die "'Xorg' is missing (scripts/setup installs it)"
  # A folder of its own, so nothing in the machine's xorg.conf.d joins in.
  mkdir -p "$conf_dir"
  echo "# nothing: only the case's configuration counts" >"$conf_dir/none.conf"
  file=$E2E_WORK/display.${#LT_X_PIDS[@]}
  timeout "$LT_X_LIMIT" Xorg -displayfd 9 -config "$conf" -configdir "$conf_dir" \
    -logfile "$E2E_OUT/xorg.log" -nolisten tcp -noreset -novtswitch -sharevts -br \
    9>"$file" >>"$E2E_OUT/xorg.out" 2>&1 &
  LT_X_PIDS+=("$!")
  lt_wait_display "$file" "Xorg $conf" "$E2E_OUT/xorg.log"
}

# lt_wait_display FILE WHAT LOG: waits for the display number the X server writes to FILE.
lt_wait_display() {
  local deadline=$((SECONDS + 20))
  until grep -q '^[0-9]' "$1" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_die "$2 did not start (see $3)"
    sleep 0.05
  done
  LT_DISPLAY=":$(head -n 1 "$1")"
  export DISPLAY=$LT_DISPLAY
  e2e_log "$2 on $LT_DISPLAY"
}

# lt_start_wm: openbox on the display, with Debian's configuration as a new user has it (a
# HOME of its own); returns once it manages the screen. It ends with the case.
lt_start_wm() {
  local tool home=$E2E_WORK/wm-home
  for tool in openbox wmctrl; do
    command -v "$tool" >/dev/null 2>&1 || e2e_die "'$tool' is missing (scripts/setup installs it)"
  done
  mkdir -p "$home"
  env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    openbox --sm-disable </dev/null >>"$E2E_OUT/openbox.log" 2>&1 &
  LT_WINDOW_PIDS+=("$!")
  local deadline=$((SECONDS + 20))
  # wmctrl answers once the manager has claimed the screen.
  until wmctrl -m >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] && lt_alive "${LT_WINDOW_PIDS[-1]}" ||
      e2e_die "openbox did not start (see $E2E_OUT/openbox.log)"
    sleep 0.05
  done
  e2e_log "openbox manages $DISPLAY"
}

# lt_tool NAME READY COMMAND...: starts a helper that takes commands a line at a time, from a
# fifo, and answers into a file, and waits until its first answer matches READY (a grep
# pattern); sets TOOL_IN (a descriptor that takes its commands), TOOL_OUT (the answers' file)
# and TOOL_PID. Its errors go to NAME.log; it is ended when the case ends.
lt_tool() {
  local name=$1 ready=$2
  shift 2
  LT_TOOLS=$((LT_TOOLS + 1))
  local fifo=$E2E_WORK/$name$LT_TOOLS.in
  TOOL_OUT=$E2E_WORK/$name$LT_TOOLS.out
  mkfifo "$fifo" || e2e_die "no fifo"
  # Held open both ways here, so neither end waits for the other; the helper gets only the
  # reading end, so that it would see the end of its input.
  exec {TOOL_IN}<>"$fifo"
  "$@" <"$fifo" >"$TOOL_OUT" 2>>"$E2E_OUT/$name.log" {TOOL_IN}>&- &
  TOOL_PID=$!
  LT_WINDOW_PIDS+=("$TOOL_PID")
  local deadline=$((SECONDS + 10))
  until grep -q "$ready" "$TOOL_OUT" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] && lt_alive "$TOOL_PID" || e2e_die "$name did not start (see $E2E_OUT/$name.log)"
    sleep 0.02
  done
}

# lt_wait_said FILE PATTERN SECONDS: waits for a line matching PATTERN (a grep pattern) in a
# helper's answers.
lt_wait_said() {
  local deadline=$((SECONDS + $3))
  until grep -q "$2" "$1" 2>/dev/null; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.02
  done
}

# lt_window W H [--gl|--gl-single]: a window to hand to the program; sets WINDOW (its id, hex),
# WINDOW_PID and WINDOW_IN, a descriptor that takes test_window's commands:
#   echo "resize 480 360" >&"$WINDOW_IN"      echo destroy >&"$WINDOW_IN"
lt_window() {
  lt_tool window '^0x' "$MIRVANE_LINUX_TOOLS/test_window" "$@"
  WINDOW_IN=$TOOL_IN
  WINDOW_PID=$TOOL_PID
  WINDOW=$(head -n 1 "$TOOL_OUT")
  e2e_log "window $WINDOW ($*)"
}

# --- the program ------------------------------------------------------------------------

# lt_wait_own_window SECONDS: waits for the program's own window, titled Mirvane; sets
# OWN_WINDOW (its id, decimal).
lt_wait_own_window() {
  local deadline=$((SECONDS + $1))
  until OWN_WINDOW=$(xdotool search --name '^Mirvane$' 2>/dev/null | head -n 1) && [ -n "$OWN_WINDOW" ]; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_die "no window titled Mirvane within $1 s"
    sleep 0.05
  done
}

# lt_expect_names WHAT WINDOW: the window says what it is, as read with xprop: its class
# (instance mirvane, class Mirvane), the program's pid and the machine it runs on.
lt_expect_names() {
  local names
  names=$(xprop -id "$2" WM_CLASS _NET_WM_PID WM_CLIENT_MACHINE 2>&1)
  e2e_check_eq "$1: WM_CLASS, _NET_WM_PID, WM_CLIENT_MACHINE" "$names" \
    "WM_CLASS(STRING) = \"mirvane\", \"Mirvane\"
_NET_WM_PID(CARDINAL) = $PROGRAM_PID
WM_CLIENT_MACHINE(STRING) = \"$(uname -n)\""
}

# lt_start ARGS...: starts the program in the background with LT_ENV; sets PROGRAM_PID (the
# program's own pid, for signals and /proc), PROGRAM_OUT and PROGRAM_ERR (its output files).
lt_start() {
  LT_STARTS=$((LT_STARTS + 1))
  PROGRAM_OUT=$E2E_OUT/mirvane$LT_STARTS.out
  PROGRAM_ERR=$E2E_OUT/mirvane$LT_STARTS.err
  local preload=${MIRVANE_PRELOAD:-} name
  for name in $LT_PRELOAD; do
    [ -f "$MIRVANE_LINUX_TOOLS/$name" ] || e2e_die "$MIRVANE_LINUX_TOOLS/$name is missing; build it with scripts/build"
    preload="$preload $MIRVANE_LINUX_TOOLS/$name"
  done
  # shellcheck disable=SC2086  # the runner is words
  "${LT_AS[@]}" env "${LT_ENV[@]}" ${preload:+LD_PRELOAD="$preload"} $MIRVANE_RUNNER "$MIRVANE_PROGRAM" "$@" \
    </dev/null >"$PROGRAM_OUT" 2>"$PROGRAM_ERR" &
  PROGRAM_PID=$!
  LT_PIDS+=("$PROGRAM_PID")
  e2e_log "started ${LT_ENV[*]} ${LT_PRELOAD:+(preloading $LT_PRELOAD) }mirvane $* (pid $PROGRAM_PID)"
  LT_ENV=()
  LT_PRELOAD=""
}

# lt_run SECONDS ARGS...: runs the program to its end; EXIT_CODE as lt_wait_exit sets it.
lt_run() {
  local seconds=$1
  shift
  lt_start "$@"
  lt_wait_exit "$PROGRAM_PID" "$seconds"
}

# Whether the process runs (or is stopped): not ended, not a zombie.
lt_alive() {
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# lt_wait_exit PID SECONDS: waits for the process to end; EXIT_CODE becomes its exit code,
# "signal N" (with " core" when it dumped one) or "running" (it is then left running), and
# EXIT_MS how long the wait took, in milliseconds.
lt_wait_exit() {
  local pid=$1 start stat status
  start=$(date +%s%N)
  local deadline=$((start + $2 * 1000000000))
  while lt_alive "$pid"; do
    if [ "$(date +%s%N)" -gt "$deadline" ]; then
      EXIT_CODE=running
      EXIT_MS=$(( ($(date +%s%N) - start) / 1000000 ))
      return 1
    fi
    sleep 0.01
  done
  EXIT_MS=$(( ($(date +%s%N) - start) / 1000000 ))
  # The zombie's wait status tells a signal death (and a core) from an exit code.
  { read -r stat <"/proc/$pid/stat"; } 2>/dev/null
  stat=${stat##*) }
  read -ra fields <<<"$stat"
  status=${fields[49]:-}
  wait "$pid"
  EXIT_CODE=$?
  if [ -n "$status" ] && [ $((status & 0x7f)) -ne 0 ]; then
    EXIT_CODE="signal $((status & 0x7f))"
    [ $((status & 0x80)) -ne 0 ] && EXIT_CODE="$EXIT_CODE core"
  fi
  e2e_log "pid $pid ended after $EXIT_MS ms: $EXIT_CODE"
  return 0
}

# lt_expect_exit WHAT PID SECONDS CODE: the process ends within SECONDS with CODE.
lt_expect_exit() {
  lt_wait_exit "$2" "$3"
  e2e_check_eq "$1 (within $3 s; took $EXIT_MS ms)" "$EXIT_CODE" "$4"
}

# lt_cpu_then_end SECONDS WHAT: the program's CPU time over the next SECONDS (CPU_MS, in
# milliseconds), then, still running, it is ended by SIGTERM with exit 0.
lt_cpu_then_end() {
  local before after
  before=$(lt_cpu_ms "$PROGRAM_PID")
  sleep "$1"
  after=$(lt_cpu_ms "$PROGRAM_PID")
  CPU_MS=$((after - before))
  e2e_check "$2: still running" lt_alive "$PROGRAM_PID"
  kill -TERM "$PROGRAM_PID"
  lt_expect_exit "$2: exit code after SIGTERM" "$PROGRAM_PID" 5 0
}

# lt_signal_ends SIGNAL: the program, a few frames into its run, ends with exit 0 within
# 500 ms of the signal, saying nothing.
lt_signal_ends() {
  # A few frames, so the signal comes in the middle of the run, not its start.
  sleep 0.5
  e2e_check "SIG$1 run: still running before the signal" lt_alive "$PROGRAM_PID"
  kill -"$1" "$PROGRAM_PID"
  lt_wait_exit "$PROGRAM_PID" 5
  e2e_check_eq "SIG$1: exit code" "$EXIT_CODE" 0
  e2e_check "SIG$1: ended within 500 ms (took $EXIT_MS ms)" test "$EXIT_MS" -le 500
  lt_expect_stderr "SIG$1: nothing on stderr" "$PROGRAM_ERR" ""
}

# lt_expect_workers WHAT none|some: the renderer's worker threads in the program, once it
# has drawn (Mesa names llvmpipe's llvmpipe-N in /proc/PID/task): "none" holds when none
# shows over the next second of frames, "some" as soon as one does, within 10 s.
lt_expect_workers() {
  local what=$1 seen=0 deadline
  if [ "$2" = none ]; then
    deadline=$(($(date +%s%N) + 1000000000))
    while [ "$(date +%s%N)" -lt "$deadline" ]; do
      seen=$(lt_workers "$PROGRAM_PID")
      [ "$seen" -eq 0 ] || break
      sleep 0.05
    done
    e2e_check "$what: no renderer workers ($seen llvmpipe threads)" test "$seen" -eq 0
  else
    deadline=$((SECONDS + 10))
    until seen=$(lt_workers "$PROGRAM_PID") && [ "$seen" -gt 0 ] || [ "$SECONDS" -ge "$deadline" ]; do
      sleep 0.05
    done
    e2e_check "$what: renderer workers ($seen llvmpipe threads)" test "$seen" -gt 0
  fi
}

# lt_workers PID: how many llvmpipe worker threads the process runs now.
lt_workers() { cat /proc/"$1"/task/*/comm 2>/dev/null | grep -c '^llvmpipe-'; }

# lt_cpu_ms PID: the CPU time (user and system) the process has used so far, in milliseconds.
lt_cpu_ms() {
  local stat fields
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || { echo 0; return; }
  stat=${stat##*) }
  read -ra fields <<<"$stat"
  echo $(( (fields[11] + fields[12]) * 1000 / $(getconf CLK_TCK) ))
}

# lt_expect_stderr WHAT FILE TEXT: the file holds exactly that one line.
lt_expect_stderr() {
  e2e_check_eq "$1" "$(cat "$2")" "$3"
}

# --- pictures and what is on screen -----------------------------------------------------------

# lt_plain_data DIR BACKDROP OVERLAY WALKER [WALKERS]: a data folder whose pictures are each
# one colour (RRGGBB; 000000 is fully transparent; BACKDROP may be TOP/BOTTOM, two halves), so
# colours on screen are exact. Backdrop and overlay are 64 pixels, walkers 32; WALKERS
# defaults to 0.
lt_plain_data() {
  local dir=$1 n
  mkdir -p "$dir"
  e2e_plain_bmp "$dir/background.bmp" 64 "${2%/*}" "${2#*/}"
  e2e_plain_bmp "$dir/background2.bmp" 64 "$3"
  for n in 1 2 3 4; do e2e_plain_bmp "$dir/MUM$n.bmp" 32 "$4"; done
  e2e_ini "$dir" 800 600 64 64 32 "${5:-0}" 72
}

# lt_mean WINDOW X Y W H [X Y W H...]: each region's mean colour, "R G B" a line, all from
# one frame.
lt_mean() {
  local window=$1
  shift
  "$MIRVANE_LINUX_TOOLS/read_window" "$window" mean "$@" 2>>"$E2E_OUT/read.log"
}

# lt_box WINDOW RRGGBB...: the bounding box "W H X Y" of what is none of those colours.
lt_box() {
  local window=$1
  shift
  "$MIRVANE_LINUX_TOOLS/read_window" "$window" box "$@" 2>>"$E2E_OUT/read.log"
}

# lt_size WINDOW: "W H".
lt_size() { "$MIRVANE_LINUX_TOOLS/read_window" "$1" size 2>>"$E2E_OUT/read.log"; }

# lt_wait_colour WINDOW SECONDS "R G B" X Y W H ["R G B" X Y W H...]: polls until each
# region shows its colour (within 24 a channel), all in one frame; sets DRAWN_NS to when the
# frame that did was read.
lt_wait_colour() {
  local window=$1 seconds=$2 wants=() regions=() colours=() i shown
  shift 2
  while [ $# -ge 5 ]; do
    wants+=("$1")
    regions+=("$2" "$3" "$4" "$5")
    shift 5
  done
  local deadline=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$deadline" ]; do
    DRAWN_NS=$(date +%s%N)
    mapfile -t colours < <(lt_mean "$window" "${regions[@]}")
    shown=1
    for i in "${!wants[@]}"; do
      e2e_near "${colours[i]:-}" "${wants[i]}" 24 || { shown=0; break; }
    done
    if [ "$shown" -eq 1 ]; then
      e2e_log "$window shows ${wants[*]} at ${regions[*]} (after $(e2e_now_since "$E2E_START_NS") s)"
      return 0
    fi
    sleep 0.05
  done
  e2e_log "$window never showed ${wants[*]} at ${regions[*]} (last ${colours[*]})"
  return 1
}

# lt_overlay_box W H: the box "W H X Y" of the overlay over a window of that size, for a plain
# backdrop and overlay in their first seconds. The overlay covers the middle 0.632 of the
# window's height (its half-size 1.2 seen at depth 1.9) and, with its ripple of 0.15 to
# either side, the middle 0.711 of its width: the scene's square view stretched over it.
lt_overlay_box() {
  awk -v W="$1" -v H="$2" 'BEGIN { w = W * 1.35 / 1.9; h = H * 1.2 / 1.9;
    printf "%d %d %d %d\n", w + 0.5, h + 0.5, (W - w) / 2 + 0.5, (H - h) / 2 + 0.5 }'
}

# lt_box_near BOX BOX: two boxes "W H X Y" within 4 pixels on each number.
lt_box_near() {
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, x, " "); split(b, y, " ");
    for (i = 1; i <= 4; i++) { d = x[i] - y[i]; if (d < 0) d = -d; if (d > 4 || x[i] == "") exit 1 } }'
}

# lt_wait_fill WINDOW W H MILLISECONDS: polls until the window's frame fills W by H, with a
# pure blue backdrop (each corner) under a pure red overlay at its place for that size
# (lt_overlay_box). FILLED_MS: how long that took, empty when it never did.
lt_wait_fill() {
  local window=$1 w=$2 h=$3 corners box want start
  want=$(lt_overlay_box "$w" "$h")
  start=$(date +%s%N)
  FILLED_MS=""
  while [ $(( ($(date +%s%N) - start) / 1000000 )) -lt "$4" ]; do
    read -ra corners <<<"$(lt_mean "$window" 0 0 8 8  $((w - 8)) 0 8 8  0 $((h - 8)) 8 8  $((w - 8)) $((h - 8)) 8 8 | tr '\n' ' ')"
    box=$(lt_box "$window" 0000ff)
    if [ "${corners[*]}" = "0 0 255 0 0 255 0 0 255 0 0 255" ] && lt_box_near "$box" "$want"; then
      FILLED_MS=$(( ($(date +%s%N) - start) / 1000000 ))
      break
    fi
    sleep 0.02
  done
  e2e_log "at ${w}x${h}: corners ${corners[*]}, overlay box $box, want $want"
  test -n "$FILLED_MS"
}

# lt_fade WINDOW X Y W H: the overlay's opacity over a plain blue backdrop with a plain red
# overlay, read from the region's red share.
lt_fade() {
  local r g b
  read -r r g b <<<"$(lt_mean "$@")"
  awk -v r="$r" -v b="$b" 'BEGIN { if (r + b > 0) printf "%.3f\n", r / (r + b); else print "nan" }'
}

# lt_timed_read COMMAND...: runs the command that reads a fade; FADE is what it printed,
# FADE_NS when (the middle of the read, a `date +%s%N` reading) and FADE_SPAN how long the
# read took, in seconds.
lt_timed_read() {
  local before after
  before=$(date +%s%N)
  FADE=$("$@")
  after=$(date +%s%N)
  FADE_NS=$(( (before + after) / 2 ))
  FADE_SPAN=$(awk -v d="$((after - before))" 'BEGIN { printf "%.3f", d / 1e9 }')
}

# lt_expect_pause COMMAND...: the pause a locker makes (SIGSTOP, 3 s, SIGCONT) of the program
# drawing a plain blue backdrop under a plain red overlay in its first seconds, whose fade (up
# 1/8 a second) the command reads: nothing is drawn while it is stopped, it goes on from
# where it stopped instead of jumping ahead by the 3 s, and at its pace. Each read is timed,
# and each check allows for the time the reads took.
lt_expect_pause() {
  local deadline stopped still resumed resumed_ns resumed_span elapsed later pace want slack
  # Well into the fade-in, and far from its end.
  deadline=$((SECONDS + 10))
  until lt_timed_read "$@" && lt_within "$FADE" 0.1 1; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_die "the fade never reached 0.1 (last $FADE)"
    sleep 0.05
  done
  kill -STOP "$PROGRAM_PID"
  # The last frame before the stop may still be on its way: it has settled once two reads
  # a tenth of a second apart agree.
  deadline=$((SECONDS + 5))
  lt_timed_read "$@"
  stopped=$FADE
  while :; do
    sleep 0.1
    lt_timed_read "$@"
    lt_within "$FADE" "$(lt_plus "$stopped" -0.005)" "$(lt_plus "$stopped" 0.005)" && break
    [ "$SECONDS" -lt "$deadline" ] || e2e_die "the picture kept changing after SIGSTOP ($stopped, then $FADE)"
    stopped=$FADE
  done
  sleep 3
  lt_timed_read "$@"
  still=$FADE
  e2e_check "nothing drawn while stopped (fade $stopped, 3 s later $still)" \
    lt_within "$still" "$(lt_plus "$stopped" -0.005)" "$(lt_plus "$stopped" 0.005)"
  kill -CONT "$PROGRAM_PID"
  local continued_ns
  continued_ns=$(date +%s%N)
  # Drawing again once the fade has moved on.
  deadline=$((SECONDS + 5))
  until lt_timed_read "$@" && ! lt_within "$FADE" "$(lt_plus "$stopped" -0.01)" "$(lt_plus "$stopped" 0.01)"; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_die "nothing drawn within 5 s of SIGCONT (fade $FADE)"
    sleep 0.02
  done
  resumed=$FADE resumed_ns=$FADE_NS resumed_span=$FADE_SPAN
  elapsed=$(e2e_now_since "$continued_ns")
  # A jump by the paused time would add 3/8 to the fade; the bound below stays under that
  # only while the wait took less than 2 s.
  e2e_check "drawing again soon enough to tell a jump: $elapsed s after SIGCONT" lt_within "$elapsed" 0 2
  e2e_check "fade goes on from $stopped: $resumed within $elapsed s of SIGCONT" \
    lt_within "$resumed" "$stopped" "$(awk -v f="$stopped" -v t="$elapsed" 'BEGIN { print f + t / 8 + 0.05 }')"
  sleep 1
  lt_timed_read "$@"
  later=$FADE
  pace=$(awk -v a="$resumed_ns" -v b="$FADE_NS" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
  want=$(awk -v f="$resumed" -v t="$pace" 'BEGIN { printf "%.3f", f + t / 8 }')
  slack=$(awk -v a="$resumed_span" -v b="$FADE_SPAN" 'BEGIN { printf "%.3f", 0.05 + (a + b) / 16 }')
  e2e_check "and at its pace: $later $pace s after $resumed, want $want +- $slack" \
    lt_within "$later" "$(lt_plus "$want" "-$slack")" "$(lt_plus "$want" "$slack")"
}

# lt_plus A B: A + B, in decimals.
lt_plus() { awk -v a="$1" -v b="$2" 'BEGIN { print a + b }'; }

# lt_within VALUE LOW HIGH: LOW <= VALUE <= HIGH, in decimals.
lt_within() { awk -v v="$1" -v l="$2" -v h="$3" 'BEGIN { exit !(v != "nan" && v >= l && v <= h) }'; }
