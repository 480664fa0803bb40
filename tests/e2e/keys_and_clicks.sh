#!/usr/bin/env bash
# System keys (Alt alone, F10, an Alt combination: WM_SYSKEYDOWN, not WM_KEYDOWN) and mouse
# clicks that do not move the pointer leave the saver running; an ordinary key then ends it
# with 1. Alt+F4 ends a second run with 1 too, and the saver's window outlives its shutdown.
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin keys_and_clicks
e2e_install "$E2E_WORK/saver"
e2e_hold_desktop
e2e_probe setcursor 400 300

e2e_start "$E2E_WORK/saver" /s
e2e_wait_started 40 || e2e_die "the saver did not start: $STARTED_MISSING"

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

# Alt+F4 reaches the window as the system command SC_CLOSE, whose default handling would
# destroy the window, its device context with it, before the saver's shutdown released it.
# Wine's trace of its window calls shows which window took SC_CLOSE, that nothing destroyed
# that window, and that its device context was released on the live window.
WINEDEBUG=-all,trace+win e2e_start "$E2E_WORK/saver" /s
e2e_wait_started 40 || e2e_die "the saver did not start for Alt+F4: $STARTED_MISSING"
e2e_key alt+F4
e2e_expect_exit "exit code after Alt+F4" "$SAVER_PID" 15 1
e2e_expect_mode "display mode after Alt+F4" 1024x768
trace=$E2E_OUT/saver$E2E_STARTS.log
closed=$(sed -n 's/.*:trace:win:handle_sys_command hwnd \(0x[0-9a-f]*\) WM_SYSCOMMAND f060 .*/\1/p' "$trace" | head -n 1)
if [ -z "$closed" ]; then
  e2e_fail "Alt+F4: no SC_CLOSE in Wine's trace $trace"
else
  e2e_check "Alt+F4: window $closed not destroyed" bash -c "! grep -q ':trace:win:NtUserDestroyWindow ($closed)' '$trace'"
  e2e_check "Alt+F4: the device context of window $closed released" grep -q ":trace:win:release_dc $closed " "$trace"
fi
