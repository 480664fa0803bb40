#!/usr/bin/env bash
# Every output covered: two outputs of different sizes at the start, an output added while
# the program runs (swaymsg create_output), one taken away (disabled) and given back. An
# output that goes costs nothing: the program goes on drawing on the others. Backdrop pure
# blue, overlay pure red, no walkers; the overlay's fade, 1/8 a second, shows that frames
# keep coming.
source "$(dirname "$0")/wl_lib.sh"
wl_begin outputs sway swaymsg
wl_start_sway 1280x720 640x480
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0
centre_fade() {
  local shot
  shot=$(wl_shot fade "$1")
  lt_fade "$shot" $(($2 / 2 - 20)) $(($3 / 2 - 20)) 40 40
}

wl_start -fullscreen -data-dir "$E2E_WORK/data"
wl_wait_output 20 "0 0 255" HEADLESS-1 1280 720 || e2e_die "HEADLESS-1 was never covered"
e2e_pass "HEADLESS-1 (1280x720) covered"
e2e_check "HEADLESS-2 (640x480) covered too" wl_wait_output 5 "0 0 255" HEADLESS-2 640 480

wl_swaymsg create_output
wl_swaymsg output HEADLESS-3 mode 800x600 position 1920 0
e2e_check "HEADLESS-3, added while running, covered within 5 s" wl_wait_output 5 "0 0 255" HEADLESS-3 800 600

wl_swaymsg output HEADLESS-2 disable
sleep 0.5
e2e_check "still running once HEADLESS-2 went" lt_alive "$PROGRAM_PID"
early=$(centre_fade HEADLESS-3 800 600)
sleep 1
late=$(centre_fade HEADLESS-3 800 600)
e2e_check "HEADLESS-3 goes on: the overlay's fade from $early to $late in 1 s" \
  lt_within "$late" "$(awk -v f="$early" 'BEGIN { print f + 0.06 }')" "$(awk -v f="$early" 'BEGIN { print f + 0.2 }')"
e2e_check "HEADLESS-1 still covered" wl_wait_output 5 "0 0 255" HEADLESS-1 1280 720
wl_swaymsg output HEADLESS-2 enable
e2e_check "HEADLESS-2, back, covered again within 5 s" wl_wait_output 5 "0 0 255" HEADLESS-2 640 480

kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
lt_expect_stderr "nothing on stderr" "$PROGRAM_ERR" ""
