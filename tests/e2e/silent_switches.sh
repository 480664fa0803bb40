#!/usr/bin/env bash
# Every switch but /s and /c (the host's preview and password switches among them) ends the
# program at once with 0, showing nothing.
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin silent_switches
e2e_install "$E2E_WORK/saver"

for switch in "/p 1234" "/a"; do
  e2e_start "$E2E_WORK/saver" $switch
  # Watching while it runs: a box or a window would show within this time.
  e2e_probe box 1500 window
  e2e_check_eq "$switch: message box" "$(e2e_get box)" none
  e2e_check_eq "$switch: saver window" "$(e2e_get window)" none
  # Already over by the end of that watch, give or take Wine's start-up.
  e2e_expect_exit "$switch: exit code" "$SAVER_PID" 3 0
done
