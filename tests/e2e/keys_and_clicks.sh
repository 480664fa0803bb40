#!/usr/bin/env bash
# System keys (Alt alone, F10, an Alt combination: WM_SYSKEYDOWN, not WM_KEYDOWN) and mouse
# clicks that do not move the pointer leave the saver running; an ordinary key then ends it
# with 1.
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin keys_and_clicks
e2e_install "$E2E_WORK/saver"
e2e_hold_desktop
e2e_probe setcursor 400 300

e2e_start "$E2E_WORK/saver" /s
e2e_wait_window 30 || e2e_die "no visible window of class Mirvane"
e2e_wait_drawn 20 || e2e_die "nothing drawn within 20 s"

# label | xdotool arguments
while IFS='|' read -r label input; do
  xdotool $input
  e2e_probe sleep 1000 window cursor
  e2e_check "still running after $label" e2e_running "$SAVER_PID"
  e2e_check_eq "window still shown after $label" "$(e2e_get window.visible)" 1
  e2e_check_eq "cursor where it was after $label" "$(e2e_get cursor)" 400,300
done <<'INPUTS'
Alt alone|key alt
F10|key F10
Alt+A|key alt+a
a left click|click 1
a right click|click 3
INPUTS

e2e_key Return
e2e_expect_exit "exit code after Return" "$SAVER_PID" 15 1
e2e_expect_mode "display mode after the run" 1024x768
