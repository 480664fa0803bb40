#!/usr/bin/env bash
# -fullscreen under KDE's compositor (headless KWin 5.27, with the layer shell), two outputs:
# the scene covers both, the overlay fades in over the first's middle as on sway; the second
# taken away (kscreen-doctor disable), the program goes on drawing on the first; given back,
# the second is covered again; the wheel ends it. Each change is first seen done: KWin lists the output as
# enabled (or no longer does) and a client sees its wl_output come (or go). Backdrop pure
# blue, overlay pure red, no walkers.
source "$(dirname "$0")/kwin_lib.sh"
wl_begin kwin
wl_start_kwin 1280x720 --output-count 2
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0

wl_start -fullscreen -data-dir "$E2E_WORK/data"
wl_wait_output 20 "0 0 255" Virtual-0 1280 720 || e2e_die "the backdrop never covered Virtual-0"
e2e_pass "the backdrop covers Virtual-0"
e2e_check "Virtual-1 covered too" wl_wait_output 5 "0 0 255" Virtual-1 1280 720
# A fifth of the fade in, so the overlay shows.
e2e_sleep_until_drawn_plus 1.8
box=$("$MIRVANE_LINUX_TOOLS/read_window" "$($WL_SHOOTER overlay Virtual-0)" box 0000ff)
e2e_check "overlay box $box, want $(lt_overlay_box 1280 720)" lt_box_near "$box" "$(lt_overlay_box 1280 720)"

# kwin_outputs LIST GLOBALS: KWin's enabled outputs are LIST and a client sees GLOBALS outputs.
kwin_outputs() { [ "$(wl_kwin_outputs)" = "$1" ] && [ "$(wl_output_globals)" = "$2" ]; }
wl_kscreen output.Virtual-1.disable >>"$E2E_OUT/kscreen.log"
wl_until 5000 kwin_outputs "Virtual-0:1280x720@1" 1 || e2e_die "Virtual-1 is still there (KWin lists $(wl_kwin_outputs))"
e2e_check "still running once Virtual-1 went" lt_alive "$PROGRAM_PID"
e2e_check "Virtual-0 goes on: its overlay's fade moves" wl_fade_moves 5 Virtual-0 1280 720
e2e_check "Virtual-0 still covered" wl_wait_output 5 "0 0 255" Virtual-0 1280 720
wl_kscreen output.Virtual-1.enable >>"$E2E_OUT/kscreen.log"
wl_until 5000 kwin_outputs "Virtual-0:1280x720@1 Virtual-1:1280x720@1" 2 ||
  e2e_die "Virtual-1 did not come back (KWin lists $(wl_kwin_outputs))"
e2e_check "Virtual-1, back, covered again within 5 s" wl_wait_output 5 "0 0 255" Virtual-1 1280 720

wl_kwin_input scroll || e2e_die "KWin took no wheel turn"
lt_expect_exit "the wheel through KWin's seat ends it" "$PROGRAM_PID" 5 0
lt_expect_stderr "nothing on stderr" "$PROGRAM_ERR" ""
