#!/usr/bin/env bash
# /c, /C and no switch at all only say where the options live, in a message box, and the
# program ends with 0 once the box is dismissed.
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin options_box
e2e_install "$E2E_WORK/saver"

# label | switch (empty: none)
while IFS='|' read -r label switch; do
  e2e_start "$E2E_WORK/saver" $switch
  e2e_probe box 20000 ok
  e2e_check_eq "$label: message box" "$(e2e_get box)" present
  e2e_check_eq "$label: caption" "$(e2e_get box.caption)" "Mirvane"
  e2e_check_eq "$label: text" "$(e2e_get box.text)" "Edit Mirvane.ini to change options."
  e2e_check_eq "$label: dismissed" "$(e2e_get box.dismissed)" 1
  e2e_probe window
  e2e_check_eq "$label: saver window" "$(e2e_get window)" none
  e2e_expect_exit "$label: exit code after the box" "$SAVER_PID" 15 0
done <<'CASES'
/c|/c
/C|/C
no switch|
CASES
