#!/usr/bin/env bash
# While a saver runs, a second start ends at once with 0 whatever its switch, showing
# nothing and leaving the first one running.
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin single_instance
e2e_install "$E2E_WORK/saver"
e2e_hold_desktop

e2e_start "$E2E_WORK/saver" /s
first=$SAVER_PID
e2e_wait_started 40 || e2e_die "the saver did not start: $STARTED_MISSING"

for switch in /c /s; do
  e2e_start "$E2E_WORK/saver" $switch
  # Watching while it runs: the /c box would show within this time.
  e2e_probe box 1500
  e2e_check_eq "second start $switch: message box" "$(e2e_get box)" none
  e2e_expect_exit "second start $switch: exit code" "$SAVER_PID" 5 0
  e2e_check "first saver still running after a second start $switch" e2e_running "$first"
  e2e_expect_mode "display mode after a second start $switch" 800x600
done

e2e_key space
e2e_expect_exit "first saver: exit code after a key press" "$first" 15 1
