#!/usr/bin/env bash
# Installed in a folder with a space in its name, the program is started with its path in
# quotes and still finds its pictures there (the working folder holds none): the scene
# starts and draws, where a missing picture would end the run at once.
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin spaced_path
install="$E2E_WORK/My Savers"
e2e_install "$install"
e2e_hold_desktop
e2e_probe setcursor 400 300

e2e_start "$install" /s
e2e_wait_started 40 || e2e_fail "the saver did not start: $STARTED_MISSING"
e2e_probe sleep 1500
e2e_check "still running 1.5 s after the first frame" e2e_running "$SAVER_PID"
# The default backdrop is dark in places but nowhere black: every part of the screen is lit.
e2e_expect_screen "the screen" "$(e2e_shot running)"

e2e_key space
e2e_expect_exit "exit code after a key press" "$SAVER_PID" 15 1
