#!/usr/bin/env bash
# The renderer's thread count takes effect: llvmpipe reads it once, when EGL first looks at
# the display, so the program must choose it before then. A window of its own (1280x720)
# every 0.2 s is drawn in the program's own thread, with no workers; at -delay 0 it gets
# some. Backdrop pure blue, no overlay, no walkers.
source "$(dirname "$0")/wl_lib.sh"
wl_begin renderer_threads sway
wl_start_sway 1280x720
lt_plain_data "$E2E_WORK/data" 0000ff 000000 000000 0

# Run with only the compositor's environment: no LP_NUM_THREADS of the user's.
for run in "every 0.2 s:none:200000" "at -delay 0:some:0"; do
  IFS=: read -r what want delay <<<"$run"
  wl_start -window -delay "$delay" -data-dir "$E2E_WORK/data"
  wl_wait_output 20 "0 0 255" HEADLESS-1 1280 720 || e2e_die "$what: no frame within 20 s"
  lt_expect_workers "its own window $what" "$want"
  e2e_check "$what: still running" lt_alive "$PROGRAM_PID"
  kill -TERM "$PROGRAM_PID"
  lt_expect_exit "$what: exit code after SIGTERM" "$PROGRAM_PID" 5 0
done
