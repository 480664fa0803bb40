#!/usr/bin/env bash
# A pause, as a locker may make one: SIGSTOP, 3 s, SIGCONT. The animation goes on from where
# it stopped instead of jumping ahead by the 3 s, and the compositor keeps the last frame
# meanwhile. Backdrop pure blue, overlay pure red, no walkers: the overlay's fade, 1/8 a
# second, is the clock.
source "$(dirname "$0")/wl_lib.sh"
wl_begin pause sway
wl_start_sway 320x240
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0
fade() { lt_fade "$(wl_shot fade HEADLESS-1)" 140 100 40 40; }

wl_start -fullscreen -data-dir "$E2E_WORK/data"
wl_wait_output 20 "0 0 255" HEADLESS-1 320 240 || e2e_die "no frame within 20 s"
lt_expect_pause fade
kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
