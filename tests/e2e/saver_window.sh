#!/usr/bin/env bash
# /s switches the display to Mirvane.ini's size (the default 800x600), covers it with a
# borderless topmost window of exactly that size at 0,0 with the cursor hidden; a key press
# ends the run with 1 and the display is back at the desktop's 1024x768. All of it is read
# once start-up is done: drawn, and the window raised above all others.
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin saver_window
e2e_install "$E2E_WORK/saver"
e2e_hold_desktop
e2e_expect_mode "display mode before the run" 1024x768

e2e_start "$E2E_WORK/saver" /s
e2e_wait_started 40 || e2e_die "the saver did not start: $STARTED_MISSING"
e2e_check_eq "window title" "$(e2e_get window.title)" Mirvane
e2e_check_eq "window origin" "$(e2e_get window.origin)" 0,0
e2e_check_eq "window size" "$(e2e_get window.size)" 800x600
e2e_check_eq "WS_POPUP" "$(e2e_get window.popup)" 1
e2e_check_eq "caption, border or frame ($(e2e_get window.style))" "$(e2e_get window.frame)" 0
e2e_check_eq "WS_EX_TOPMOST ($(e2e_get window.exstyle))" "$(e2e_get window.topmost)" 1
e2e_expect_mode "display mode while it runs" 800x600
e2e_probe cursor
e2e_check_eq "cursor shown over the saver" "$(e2e_get cursor.shown)" 0

e2e_check "still running before the key press" e2e_running "$SAVER_PID"
e2e_key space
e2e_expect_exit "exit code after a key press" "$SAVER_PID" 15 1
e2e_expect_mode "display mode after the run" 1024x768
