#!/usr/bin/env bash
# -fullscreen waits for its window to be mapped, under a window manager of the case's own
# (slow_wm) that answers the map request its own way. One that resizes the window before it
# maps it gets a picture fitted to the size it chose: the backdrop in every corner, the
# overlay where that size puts it. One that never maps it leaves the program waiting, and
# SIGTERM then ends it with exit 0 within 500 ms, saying nothing. Backdrop pure blue,
# overlay pure red, no walkers.
source "$(dirname "$0")/linux_lib.sh"
lt_begin map_wait
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0

# manage HOW...: a new X server with slow_wm on it, answering map requests HOW.
manage() {
  lt_start_x 320x240
  lt_tool slow_wm '^managing' "$MIRVANE_LINUX_TOOLS/slow_wm" "$@"
  WM_OUT=$TOOL_OUT
}

# answered PATTERN: slow_wm says within 20 s that it answered a map request.
answered() { lt_wait_said "$WM_OUT" "$1" 20; }

manage resize 200 150
lt_start -fullscreen -data-dir "$E2E_WORK/data"
answered '^mapped 0x' || e2e_die "resized first: the window manager never mapped the window"
window=$(sed -n 's/^mapped //p' "$WM_OUT" | head -n 1)
e2e_check_eq "resized first: the window's size" "$(lt_size "$window")" "200 150"
e2e_check "resized first: the picture fits 200x150" lt_wait_fill "$window" 200 150 20000
xdotool key space
lt_expect_exit "resized first: a key press ends it" "$PROGRAM_PID" 3 0
lt_expect_stderr "resized first: nothing on stderr" "$PROGRAM_ERR" ""

manage hold
lt_start -fullscreen -data-dir "$E2E_WORK/data"
answered '^held 0x' || e2e_die "never mapped: no map request came"
sleep 0.5
e2e_check "never mapped: still waiting" lt_alive "$PROGRAM_PID"
kill -TERM "$PROGRAM_PID"
lt_wait_exit "$PROGRAM_PID" 5
e2e_check_eq "never mapped: SIGTERM, exit code" "$EXIT_CODE" 0
e2e_check "never mapped: ended within 500 ms (took $EXIT_MS ms)" test "$EXIT_MS" -le 500
lt_expect_stderr "never mapped: nothing on stderr" "$PROGRAM_ERR" ""
