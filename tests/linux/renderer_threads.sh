#!/usr/bin/env bash
# The renderer's thread count takes effect: llvmpipe reads it once, when GLX first looks at
# the display, so the program must choose it before then. Slow frames in a small window are
# drawn in the program's own thread, with no workers; frames as fast as it can draw get
# some. Both for a window handed over and for a window of its own (1280x720, slow enough
# here). Backdrop pure blue, white walkers.
source "$(dirname "$0")/linux_lib.sh"
lt_begin renderer_threads
lt_start_x 1280x720
lt_plain_data "$E2E_WORK/data" 0000ff 000000 ffffff 20
lt_window 320 240 --gl
xdotool mousemove 640 360

# expect_workers WHAT none|some ARGS...: runs the program with ARGS until its first frame,
# then watches its threads (lt_expect_workers).
expect_workers() {
  local what=$1 want=$2 window
  shift 2
  # The count is the program's to choose only where the user has not.
  LT_ENV=(-u LP_NUM_THREADS)
  lt_start "$@" -data-dir "$E2E_WORK/data"
  if [ "$1" = -window-id ]; then
    window=$WINDOW
  else
    lt_wait_own_window 20
    window=$OWN_WINDOW
  fi
  lt_wait_colour "$window" 20 "0 0 255" 8 8 16 16 || e2e_die "$what: no frame within 20 s"
  lt_expect_workers "$what" "$want"
  e2e_check "$what: still running" lt_alive "$PROGRAM_PID"
  kill -TERM "$PROGRAM_PID"
  lt_expect_exit "$what: exit code after SIGTERM" "$PROGRAM_PID" 5 0
}

expect_workers "a 320x240 window every 0.1 s" none -window-id "$WINDOW" -delay 100000
expect_workers "a 320x240 window at -delay 0" some -window-id "$WINDOW" -delay 0
expect_workers "its own window every 0.2 s" none -window -delay 200000
expect_workers "its own window at -delay 0" some -window -delay 0
