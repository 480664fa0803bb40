#!/usr/bin/env bash
# An output or window that shows nothing gets no frames: -window's toplevel on a workspace
# sway does not show gets no frame callbacks, and the program presents nothing there until
# the workspace shows again, when frames come at once. Frames are counted in the program's
# own trace of its requests (WAYLAND_DEBUG): the buffers attached to its surface. Backdrop
# pure blue, no overlay, no walkers.
source "$(dirname "$0")/wl_lib.sh"
wl_begin hidden sway swaymsg python3
wl_start_sway 640x480
lt_plain_data "$E2E_WORK/data" 0000ff 000000 000000 0

# What sway says of the program's window: "visible" or "hidden".
window_shown() {
  wl_as swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("app_id") == "mirvane":
        print("visible" if node.get("visible") else "hidden")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))'
}
is_shown() { [ "$(window_shown)" = "$1" ]; }
frames() { grep -c 'wl_surface@[0-9]*\.attach(wl_buffer' "$PROGRAM_ERR"; }

LT_ENV=(WAYLAND_DEBUG=1)
wl_start -window -delay 10000 -data-dir "$E2E_WORK/data"
wl_wait_output 20 "0 0 255" HEADLESS-1 640 480 || e2e_die "no frame within 20 s"
e2e_check "sway shows the window" is_shown visible

wl_swaymsg workspace 2
wl_until 5000 is_shown hidden || e2e_die "sway never hid the window on workspace 1 (it says: $(window_shown))"
e2e_pass "sway hides the window once workspace 2 shows"
# A frame committed as the workspace went may still be called back; none after it.
sleep 0.3
hidden=$(frames)
sleep 2
e2e_check "hidden for 2 s: no frames presented ($hidden, then $(frames))" test "$(frames)" -eq "$hidden"
e2e_check "still running while hidden" lt_alive "$PROGRAM_PID"

wl_swaymsg workspace 1
wl_until 5000 is_shown visible || e2e_die "sway never showed the window again (it says: $(window_shown))"
shown=$(frames)
more() { [ "$(frames)" -ge $((shown + 10)) ]; }
wl_until 2000 more
e2e_check "shown again: frames come again, 10 within 2 s (took ${TOOK_MS:-more} ms)" test -n "$TOOK_MS"
e2e_check "the output shows the window again" wl_wait_output 5 "0 0 255" HEADLESS-1 640 480
kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
