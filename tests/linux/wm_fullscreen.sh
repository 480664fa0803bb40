#!/usr/bin/env bash
# -fullscreen under a window manager (openbox as Debian configures it): the window covers
# the whole screen with no frame, the cursor is hidden over it, and a key press ends it with
# exit 0. Backdrop pure blue, no overlay, no walkers.
source "$(dirname "$0")/linux_lib.sh"
lt_begin wm_fullscreen
lt_start_x 640x480
lt_start_wm
lt_plain_data "$E2E_WORK/data" 0000ff 000000 000000 0
xdotool mousemove 320 240

lt_start -fullscreen -data-dir "$E2E_WORK/data"
# Every corner of the screen: a frame round the window, or a window the manager left at its
# own size, shows there.
e2e_check "the window covers the screen, corners and middle" lt_wait_colour root 20 \
  "0 0 255" 0 0 8 8  "0 0 255" 632 0 8 8  "0 0 255" 0 472 8 8  "0 0 255" 632 472 8 8 \
  "0 0 255" 310 230 20 20
e2e_check_eq "the cursor is hidden over the window" "$("$MIRVANE_LINUX_TOOLS/read_window" cursor)" blank
sleep 1
e2e_check "still running a second later, the pointer still" lt_alive "$PROGRAM_PID"
xdotool key space
lt_expect_exit "a key press ends it" "$PROGRAM_PID" 2 0
lt_expect_stderr "nothing on stderr" "$PROGRAM_ERR" ""
