#!/usr/bin/env bash
# Every output covered under sway: two outputs of different sizes at the start, and an output
# added while the program runs (swaymsg create_output), seen added first (sway lists it at
# its mode and a client sees a third wl_output); the program goes on drawing on the first
# meanwhile. Headless sway cannot take an output away (disable, dpms and unplug do nothing
# to one), so outputs taken away and given back are mutter's and KWin's cases (mutter.sh,
# kwin.sh). Backdrop pure blue, overlay pure red, no walkers.
source "$(dirname "$0")/wl_lib.sh"
wl_begin outputs sway swaymsg weston-info
wl_start_sway 1280x720 640x480
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0

wl_start -fullscreen -data-dir "$E2E_WORK/data"
wl_wait_output 20 "0 0 255" HEADLESS-1 1280 720 || e2e_die "HEADLESS-1 was never covered"
e2e_pass "HEADLESS-1 (1280x720) covered"
e2e_check "HEADLESS-2 (640x480) covered too" wl_wait_output 5 "0 0 255" HEADLESS-2 640 480

# sway_has NAME WxH GLOBALS: sway lists NAME active at that mode and a client sees GLOBALS
# outputs.
sway_has() {
  wl_as swaymsg -t get_outputs -r 2>/dev/null | python3 -c '
import json, sys
name, size = sys.argv[1], sys.argv[2]
found = [o for o in json.load(sys.stdin) if o["name"] == name and o["active"]]
sys.exit(not found or "%dx%d" % (found[0]["current_mode"]["width"], found[0]["current_mode"]["height"]) != size)
' "$1" "$2" && [ "$(wl_output_globals)" = "$3" ]
}
wl_swaymsg create_output
wl_swaymsg output HEADLESS-3 mode 800x600 position 1920 0
wl_until 5000 sway_has HEADLESS-3 800x600 3 || e2e_die "sway shows no HEADLESS-3 at 800x600"
e2e_check "HEADLESS-3, added while running, covered within 5 s" wl_wait_output 5 "0 0 255" HEADLESS-3 800 600
e2e_check "HEADLESS-1 goes on: its overlay's fade moves" wl_fade_moves 5 HEADLESS-1 1280 720
e2e_check "HEADLESS-1 still covered" wl_wait_output 5 "0 0 255" HEADLESS-1 1280 720

kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
lt_expect_stderr "nothing on stderr" "$PROGRAM_ERR" ""
