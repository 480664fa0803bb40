#!/usr/bin/env bash
# Without MUM3.bmp the run ends right after start, quietly: no message box, exit code 1,
# the display mode put back.
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin missing_picture
e2e_install "$E2E_WORK/saver"
rm "$E2E_WORK/saver/MUM3.bmp"
e2e_hold_desktop

e2e_start "$E2E_WORK/saver" /s
# A box would hold the program up (it is system-modal), so the probe would find it here.
e2e_probe box 3000
e2e_check_eq "message box" "$(e2e_get box)" none
e2e_expect_exit "exit code" "$SAVER_PID" 20 1
e2e_expect_mode "display mode after the run" 1024x768
