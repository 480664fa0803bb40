#!/usr/bin/env bash
# -fullscreen holds the keyboard: another client makes a window and takes the input focus
# with XSetInputFocus (a dialog, a notification), and a key sent with XTEST still ends the
# run with exit 0, with no window manager and under openbox. A client that holds the
# keyboard when the window maps and lets it go within the second is waited for; one that
# keeps it costs one line on stderr, and the run goes on. Windows handed over, and -window,
# never take the keyboard. Backdrop pure blue, no overlay, no walkers.
source "$(dirname "$0")/linux_lib.sh"
lt_begin keyboard
lt_start_x 320x240
lt_plain_data "$E2E_WORK/data" 0000ff 000000 000000 0
xdotool mousemove 160 120

# said FILE PATTERN: a helper's answers hold a line matching PATTERN within 10 s.
said() { lt_wait_said "$1" "$2" 10; }

# start_fullscreen WHAT: the program, until its first frame covers the screen.
start_fullscreen() {
  lt_start -fullscreen -data-dir "$E2E_WORK/data"
  lt_wait_colour root 20 "0 0 255" 0 0 8 8 "0 0 255" 312 232 8 8 || e2e_die "$1: no frame within 20 s"
}

# focus_taken_then_key WHAT: another client's window takes the focus; a key still ends the run.
focus_taken_then_key() {
  lt_window 64 64
  local window=$WINDOW answers=$TOOL_OUT
  echo focus >&"$WINDOW_IN"
  said "$answers" '^focused' || e2e_die "$1: the other window never took the focus"
  e2e_check_eq "$1: the other window has the focus" "$(xdotool getwindowfocus)" "$((window))"
  sleep 0.3
  e2e_check "$1: the program runs on meanwhile" lt_alive "$PROGRAM_PID"
  xdotool key space
  lt_expect_exit "$1: a key sent with XTEST ends it" "$PROGRAM_PID" 3 0
  lt_expect_stderr "$1: nothing on stderr" "$PROGRAM_ERR" ""
}

start_fullscreen "no window manager"
focus_taken_then_key "no window manager"

# Held when the window maps, let go 300 ms later: the grab comes within the second.
lt_window 32 32
holder_in=$WINDOW_IN holder_out=$TOOL_OUT
echo grab >&"$holder_in"
said "$holder_out" '^grabbed' || e2e_die "the other client could not grab the keyboard"
echo "ungrab-after-map 300" >&"$holder_in"
said "$holder_out" '^watching' || e2e_die "the other client does not watch for the map"
start_fullscreen "held, then let go"
e2e_check "held, then let go: the other client let go" said "$holder_out" '^ungrabbed'
focus_taken_then_key "held, then let go"

# Kept: one line, and the run goes on without the keyboard.
lt_window 32 32
keeper_pid=$TOOL_PID
echo grab >&"$WINDOW_IN"
said "$TOOL_OUT" '^grabbed' || e2e_die "the other client could not grab the keyboard"
start_fullscreen "kept"
lt_expect_stderr "kept: one line on stderr" "$PROGRAM_ERR" \
  "mirvane: cannot grab the keyboard: another client holds it; going on without it"
sleep 0.5
e2e_check "kept: still running" lt_alive "$PROGRAM_PID"
kill -TERM "$PROGRAM_PID"
lt_expect_exit "kept: SIGTERM ends it" "$PROGRAM_PID" 5 0
kill -TERM "$keeper_pid"

# Windows handed over and a window of its own leave the keyboard free for others.
for what in -window-id -root -window; do
  # A new window each time, so the frame waited for is this run's.
  lt_window 160 120 --gl
  given=$WINDOW
  args=$what
  [ "$what" = -window-id ] && args="-window-id $given"
  lt_window 16 16
  grabber_in=$WINDOW_IN grabber_out=$TOOL_OUT grabber_pid=$TOOL_PID
  LT_ENV=(XSCREENSAVER_WINDOW="$given")
  # shellcheck disable=SC2086
  lt_start $args -data-dir "$E2E_WORK/data"
  if [ "$what" = -window ]; then
    # Beside the handed-over window: only the program's own shows there.
    lt_wait_colour root 20 "0 0 255" 200 150 40 40 || e2e_die "$what: no frame within 20 s"
  else
    lt_wait_colour "$given" 20 "0 0 255" 100 80 16 16 || e2e_die "$what: no frame within 20 s"
  fi
  echo grab >&"$grabber_in"
  said "$grabber_out" '^grabbed\|^refused'
  e2e_check_eq "$what: another client grabs the keyboard" "$(tail -n 1 "$grabber_out")" grabbed
  kill -TERM "$PROGRAM_PID"
  lt_expect_exit "$what: SIGTERM ends it" "$PROGRAM_PID" 5 0
  kill -TERM "$grabber_pid"
done

lt_start_wm
start_fullscreen openbox
focus_taken_then_key openbox
