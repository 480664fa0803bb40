#!/usr/bin/env bash
# A short run for the slow checkers (valgrind): a few seconds of frames into a handed-over
# window, ended by SIGTERM; then another ended by its window's destruction. Each exits 0,
# which under valgrind also means no memory error and no leak. The limits are the checker's,
# not the program's: the timed cases say how fast it ends.
source "$(dirname "$0")/linux_lib.sh"
lt_begin short_run
lt_start_x 160x120
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 ffffff 10

# frames_then WHAT: frames until the overlay has visibly faded in, then WHAT ends the run.
frames_then() {
  lt_wait_colour "$WINDOW" 120 "0 0 255" 0 0 8 8 || e2e_die "no frame within 120 s"
  local deadline=$((SECONDS + 60)) fade
  until fade=$(lt_fade "$WINDOW" 70 50 20 20) && lt_within "$fade" 0.1 1; do
    [ "$SECONDS" -lt "$deadline" ] && lt_alive "$PROGRAM_PID" || break
    sleep 0.2
  done
  e2e_check "frames drawn: the overlay faded in to $fade" lt_within "$fade" 0.1 1
  case $1 in
    SIGTERM) kill -TERM "$PROGRAM_PID" ;;
    destroy) echo destroy >&"$WINDOW_IN" ;;
  esac
  lt_expect_exit "ended by $1: exit code" "$PROGRAM_PID" 120 0
}

lt_window 160 120 --gl
lt_start -window-id "$WINDOW" -data-dir "$E2E_WORK/data"
frames_then SIGTERM

lt_window 160 120 --gl
lt_start -window-id "$WINDOW" -data-dir "$E2E_WORK/data" -delay 0
frames_then destroy
