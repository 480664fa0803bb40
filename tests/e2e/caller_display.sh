#!/usr/bin/env bash
# A run started from a desktop leaves it alone. DISPLAY names a desktop (an Xvfb of this
# case's own, playing the user's) and no X server of ours is handed down, as when
# scripts/test or ctest is started there: the case still runs the saver, drives it with a key
# and reads its screen on an X server the harness started itself, and the desktop never
# gets a window.
desktop_file=$(mktemp "${TMPDIR:-/tmp}/mirvane-desktop.XXXXXX")
timeout 120 Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$desktop_file" >/dev/null 2>&1 &
desktop_pid=$!
deadline=$((SECONDS + 20))
until grep -q '^[0-9]' "$desktop_file" 2>/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "FAIL - the desktop's Xvfb did not start"; kill "$desktop_pid"; exit 1; }
  sleep 0.05
done
desktop=":$(head -n 1 "$desktop_file")"
rm -f "$desktop_file"
export DISPLAY=$desktop
unset MIRVANE_OWN_DISPLAY

source "$(dirname "$0")/e2e_lib.sh"
E2E_PIDS+=("$desktop_pid")
e2e_begin caller_display
e2e_check "the case's X server ($DISPLAY) is not the desktop ($desktop)" test "$DISPLAY" != "$desktop"

# desktop_windows: how many top-level windows the desktop has now.
desktop_windows() { DISPLAY=$desktop xwininfo -root -children 2>/dev/null | sed -n 's/^ *\([0-9]*\) child.*/\1/p'; }
e2e_check_eq "the desktop answers, with no window" "$(desktop_windows)" 0

e2e_plain_install "$E2E_WORK/saver" 0000ff 000000 ffffff 0
e2e_hold_desktop
e2e_start "$E2E_WORK/saver" /s
e2e_wait_drawn 20 "0 0 255" || e2e_die "no frame within 20 s on $DISPLAY"
e2e_check_eq "the desktop, while the saver runs: no window" "$(desktop_windows)" 0
e2e_key space
e2e_expect_exit "the key press reached the saver: exit code" "$SAVER_PID" 15 1
e2e_check_eq "the desktop, at the end: no window" "$(desktop_windows)" 0
