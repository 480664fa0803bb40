#!/usr/bin/env bash
# The run survives the cursor straying up to 5 pixels on each axis from where it was when
# the scene started, and ends (exit code 1) when it is 6 away on either axis. The distance
# counts from the start, not from the last position, so each row is relative to the start.
#
# The pointer moves through the X server (xdotool), as a real mouse moves it; the probe
# reads back where Windows sees it. (A SetCursorPos from another Wine process that ends the
# run races the display restore in Wine 8's virtual desktop and often leaves it at 800x600,
# whatever the program does; a move the program sees through X does not.)
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin mouse_slack
e2e_install "$E2E_WORK/saver"
e2e_hold_desktop
start_x=400
start_y=300

# One run per line: the offsets it survives, then the one that ends it.
while read -r ending survived; do
  e2e_probe setcursor $start_x $start_y
  e2e_start "$E2E_WORK/saver" /s
  # Frames on screen: the scene has started and taken the cursor's position.
  e2e_wait_started 40 || e2e_die "the saver did not start: $STARTED_MISSING"
  e2e_probe cursor
  e2e_check_eq "cursor at the start" "$(e2e_get cursor)" "$start_x,$start_y"
  for offset in ${survived//;/ }; do
    dx=${offset%,*}
    dy=${offset#*,}
    xdotool mousemove $((start_x + dx)) $((start_y + dy))
    e2e_probe sleep 500 cursor
    e2e_check_eq "cursor moved to start + ($offset)" "$(e2e_get cursor)" "$((start_x + dx)),$((start_y + dy))"
    e2e_check "still running with the cursor at start + ($offset)" e2e_running "$SAVER_PID"
  done
  dx=${ending%,*}
  dy=${ending#*,}
  xdotool mousemove $((start_x + dx)) $((start_y + dy))
  e2e_expect_exit "exit code with the cursor at start + ($ending)" "$SAVER_PID" 10 1
  e2e_expect_mode "display mode after the run" 1024x768
done <<'RUNS'
6,5 5,5;-5,-5;5,-5;-5,5;0,0;5,5
0,-6 -5,5;0,5
RUNS
