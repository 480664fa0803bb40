#!/usr/bin/env bash
# The window destroyed under the program, as a daemon does when a monitor goes or the lock
# ends before the hack does: it exits 0 within 2 s, saying nothing, with no signal death and
# no core. Into a window named by -window-id, into the daemon's window in -root mode, into a
# window destroyed right after a resize, while the program makes its off-screen picture
# anew, and into windows destroyed while the program starts.
source "$(dirname "$0")/linux_lib.sh"
lt_begin destroyed
lt_start_x 320x240
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 ffffff 20

# destroy_under HOW COMMANDS...: the window gets the commands once the program draws there.
destroy_under() {
  local how=$1
  shift
  lt_wait_colour "$WINDOW" 20 "0 0 255" 0 0 16 16 || e2e_die "$how: no frame within 20 s"
  sleep 0.5
  e2e_check "$how: still running before" lt_alive "$PROGRAM_PID"
  printf '%s\n' "$@" >&"$WINDOW_IN"
  lt_wait_exit "$PROGRAM_PID" 5
  e2e_check_eq "$how: exit code" "$EXIT_CODE" 0
  e2e_check "$how: ended within 2 s (took $EXIT_MS ms)" test "$EXIT_MS" -le 2000
  lt_expect_stderr "$how: nothing on stderr" "$PROGRAM_ERR" ""
}

lt_window 160 120 --gl
lt_start -window-id "$WINDOW" -data-dir "$E2E_WORK/data"
destroy_under "-window-id" destroy

lt_window 160 120 --gl
LT_ENV=(XSCREENSAVER_WINDOW="$WINDOW")
lt_start -root -data-dir "$E2E_WORK/data"
destroy_under "-root" destroy

lt_window 160 120 --gl
lt_start -window-id "$WINDOW" -data-dir "$E2E_WORK/data"
destroy_under "destroyed as it is resized" "resize 300 200" destroy

# Destroyed while the program starts: before it looks, the window is one that does not
# exist (exit 1, that line); after, the same quiet exit 0 as in the run; never another end.
for delay in 0.00 0.01 0.02 0.03 0.04 0.05 0.06 0.08 0.10; do
  lt_window 160 120
  lt_start -window-id "$WINDOW" -data-dir "$E2E_WORK/data"
  sleep "$delay"
  echo destroy >&"$WINDOW_IN"
  lt_wait_exit "$PROGRAM_PID" 5
  outcome="$EXIT_CODE $(cat "$PROGRAM_ERR")"
  e2e_check "destroyed $delay s after the start: '$outcome'" \
    test "$outcome" = "0 " -o "$outcome" = "1 mirvane: there is no window $WINDOW on this display"
done
