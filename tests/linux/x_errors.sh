#!/usr/bin/env bash
# An X error that does not mean the window is gone is named once on standard error, and the
# program runs on: under -fullscreen, XSetInputFocus answers BadMatch three times (the
# preloaded unviewable_focus unmaps the window around the call). The scene still covers the
# screen, the run goes on, and SIGTERM ends it with exit 0; stderr holds that one line.
# Backdrop pure blue, no overlay, no walkers.
source "$(dirname "$0")/linux_lib.sh"
lt_begin x_errors
lt_start_x 320x240
lt_plain_data "$E2E_WORK/data" 0000ff 000000 000000 0

LT_PRELOAD=libunviewable_focus.so
lt_start -fullscreen -data-dir "$E2E_WORK/data"
lt_wait_colour root 20 "0 0 255" 150 110 20 20
e2e_check "the scene covers the screen" test $? -eq 0
window=$(xdotool search --name '^Mirvane$' 2>/dev/null | head -n 1)
sleep 1
e2e_check "still running a second on" lt_alive "$PROGRAM_PID"
e2e_check_eq "and still drawing" "$(lt_mean root 0 0 16 16  304 224 16 16 | tr '\n' ' ')" "0 0 255 0 0 255 "
kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
lt_expect_stderr "the error named once" "$PROGRAM_ERR" \
  "mirvane: X error BadMatch (invalid parameter attributes) from X_SetInputFocus on $(printf '0x%x' "$window"); going on"
