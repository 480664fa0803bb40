#!/usr/bin/env bash
# A size the display cannot take (1234 by 567) is reported in a message box; once it is
# dismissed the program ends with 0, and the display mode never changed.
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin refused_mode
e2e_install "$E2E_WORK/saver"
e2e_ini "$E2E_WORK/saver" 1234 567 256 256 32 20 72
e2e_hold_desktop

e2e_start "$E2E_WORK/saver" /s
e2e_probe box 20000 mode window
e2e_check_eq "message box" "$(e2e_get box)" present
e2e_check_eq "caption" "$(e2e_get box.caption)" Mirvane
e2e_check_eq "text" "$(e2e_get box.text)" "Error switching resolution"
e2e_check_eq "display mode while the box shows" "$(e2e_get mode)" 1024x768
e2e_check_eq "saver window" "$(e2e_get window)" none
e2e_check "still waiting on the box" e2e_running "$SAVER_PID"
e2e_probe box 1000 ok
e2e_check_eq "box dismissed" "$(e2e_get box.dismissed)" 1
e2e_expect_exit "exit code" "$SAVER_PID" 15 0
e2e_expect_mode "display mode after the run" 1024x768
