#!/usr/bin/env bash
# A pause, as lockers make one while their unlock dialog shows: SIGSTOP, 3 s, SIGCONT. The
# animation goes on from where it stopped instead of jumping ahead by the 3 s. Backdrop pure
# blue, overlay pure red, no walkers: the overlay's fade, 1/8 a second, is the clock.
source "$(dirname "$0")/linux_lib.sh"
lt_begin pause
lt_start_x 320x240
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0
lt_window 320 240 --gl

lt_start -window-id "$WINDOW" -data-dir "$E2E_WORK/data"
lt_wait_colour "$WINDOW" 20 "0 0 255" 0 0 20 20 || e2e_die "no frame within 20 s"
lt_expect_pause lt_fade "$WINDOW" 140 100 40 40

kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
