#!/usr/bin/env bash
# -fullscreen under GNOME's compositor (headless mutter 43, no layer shell: an xdg full-screen
# toplevel per output): the scene covers the monitor, the overlay fades in over its middle as
# on sway; a monitor added while it runs is covered; taken away, the program goes on drawing
# on the other; added again, covered again; a click ends it. Each change is first seen done: mutter lists the
# monitor (or no longer does) and a client sees its wl_output come (or go). Backdrop pure
# blue, overlay pure red, no walkers.
source "$(dirname "$0")/mutter_lib.sh"
wl_begin mutter
wl_start_mutter 1280x720
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0

wl_start -fullscreen -data-dir "$E2E_WORK/data"
wl_wait_output 20 "0 0 255" "$WL_OUTPUT" 1280 720 || e2e_die "the backdrop never covered $WL_OUTPUT"
e2e_pass "the backdrop covers $WL_OUTPUT"
# A fifth of the fade in, so the overlay shows.
e2e_sleep_until_drawn_plus 1.8
box=$("$MIRVANE_LINUX_TOOLS/read_window" "$($WL_SHOOTER overlay "$WL_OUTPUT")" box 0000ff)
e2e_check "overlay box $box, want $(lt_overlay_box 1280 720)" lt_box_near "$box" "$(lt_overlay_box 1280 720)"

# mutter_outputs LIST GLOBALS: mutter's monitors are LIST and a client sees GLOBALS outputs.
mutter_outputs() { wl_ask "$MUTTER_IN" "$MUTTER_OUT" outputs && [ "$ANSWER" = "$1" ] && [ "$(wl_output_globals)" = "$2" ]; }
for round in added "added again"; do
  wl_mutter add 800x600 || e2e_die "mutter added no monitor"
  added=$ANSWER
  wl_until 5000 mutter_outputs "$WL_OUTPUT:1280x720@1 $added:800x600@1" 2 ||
    e2e_die "mutter does not show $added beside $WL_OUTPUT (it lists $ANSWER)"
  e2e_check "$added, $round while running, covered within 5 s" wl_wait_output 5 "0 0 255" "$added" 800 600
  [ "$round" = added ] || break
  wl_mutter remove "$added" || e2e_die "mutter did not take $added away"
  wl_until 5000 mutter_outputs "$WL_OUTPUT:1280x720@1" 1 || e2e_die "$added is still there (mutter lists $ANSWER)"
  e2e_check "still running once $added went" lt_alive "$PROGRAM_PID"
  e2e_check "$WL_OUTPUT goes on: its overlay's fade moves" wl_fade_moves 5 "$WL_OUTPUT" 1280 720
  e2e_check "$WL_OUTPUT still covered" wl_wait_output 5 "0 0 255" "$WL_OUTPUT" 1280 720
done
# mutter gives a window mapped under a still pointer the pointer only on the pointer's next
# event, which it does not pass on: a move of a pixel first, which the ending rule allows.
wl_mutter by 1 0 || e2e_die "mutter took no pointer move"
e2e_check "a pixel's move keeps it running" wl_stays 500
wl_mutter click || e2e_die "mutter took no click"
lt_expect_exit "a click through mutter's seat ends it" "$PROGRAM_PID" 5 0
lt_expect_stderr "nothing on stderr" "$PROGRAM_ERR" ""
