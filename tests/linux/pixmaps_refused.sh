#!/usr/bin/env bash
# A driver that cannot draw into GLX pixmaps with a direct context (played by the preloaded
# refuse_glx_pixmaps): a handed-over window is then drawn on directly instead of the program
# ending, swapped in on a double-buffered visual and drawn in place on a single-buffered one.
# The scene shows in the window and follows a resize, and the program runs until SIGTERM
# ends it with exit 0, saying nothing. Backdrop pure blue, no overlay, no walkers.
source "$(dirname "$0")/linux_lib.sh"
lt_begin pixmaps_refused
lt_start_x 640x480
lt_plain_data "$E2E_WORK/data" 0000ff 000000 000000 0

for visual in --gl --gl-single; do
  lt_window 160 120 "$visual"
  refusals=$E2E_WORK/refused$visual
  LT_ENV=(REFUSED_GLX_PIXMAPS_LOG="$refusals")
  LT_PRELOAD=librefuse_glx_pixmaps.so
  lt_start -window-id "$WINDOW" -data-dir "$E2E_WORK/data"
  lt_wait_colour "$WINDOW" 20 "0 0 255" 0 0 160 120
  e2e_check "$visual: the scene is drawn in the window" test $? -eq 0
  e2e_check "$visual: the off-screen picture was refused" grep -q '^refused 0x' "$refusals"
  echo "resize 300 200" >&"$WINDOW_IN"
  lt_wait_colour "$WINDOW" 5 "0 0 255" 284 184 16 16
  e2e_check "$visual: the new part of a larger window is drawn" test $? -eq 0
  sleep 0.5
  e2e_check "$visual: still running" lt_alive "$PROGRAM_PID"
  kill -TERM "$PROGRAM_PID"
  lt_expect_exit "$visual: exit code after SIGTERM" "$PROGRAM_PID" 5 0
  lt_expect_stderr "$visual: nothing on stderr" "$PROGRAM_ERR" ""
done
