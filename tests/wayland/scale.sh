#!/usr/bin/env bash
# Buffers of the output's own pixels. sway's 1280x720 output at scale 2 is 640x360 logical
# pixels: the program's buffers there are 1280x720 at buffer scale 2, not 640x360 ones that
# sway would stretch. Full screen and in a window of its own, started at scale 1 then
# scaled to 2 while running, and started at scale 2 then back to 1. What it commits is read
# from its own trace of its requests (WAYLAND_DEBUG), and the output, read back with grim, is
# covered by the backdrop with the overlay in its middle. Backdrop pure blue, overlay pure
# red, no walkers.
source "$(dirname "$0")/wl_lib.sh"
wl_begin scale sway swaymsg python3
wl_start_sway 1280x720
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0
full="1280 720 1 1280 720"
double="1280 720 2 640 360"

output_scale() {
  wl_as swaymsg -t get_outputs | python3 -c 'import json, sys; print("%g" % json.load(sys.stdin)[0]["scale"])'
}

# scale_to N: sway puts HEADLESS-1 at scale N, and says so.
scale_to() {
  wl_swaymsg output HEADLESS-1 scale "$1"
  wl_until 5000 test_scale "$1" || e2e_die "sway never put HEADLESS-1 at scale $1 (it says $(output_scale))"
}
test_scale() { [ "$(output_scale)" = "$1" ]; }

# drawn_at WHAT WANT: within 5 s the last buffer committed is WANT, and the output shows the
# backdrop over its 1280x720 pixels with the overlay in its middle.
drawn_at() {
  wl_until 5000 wl_committed "$2"
  e2e_check "$1: buffers of '$2' committed within 5 s (the last: '$(wl_commits "$PROGRAM_ERR" last)')" \
    test -n "$TOOK_MS"
  e2e_check "$1: the output covered" wl_wait_output 5 "0 0 255" HEADLESS-1 1280 720
  box=$("$MIRVANE_LINUX_TOOLS/read_window" "$DRAWN_SHOT" box 0000ff)
  e2e_check "$1: overlay box $box, want $(lt_overlay_box 1280 720)" lt_box_near "$box" "$(lt_overlay_box 1280 720)"
}

for mode in -fullscreen -window; do
  scale_to 1
  LT_ENV=(WAYLAND_DEBUG=1)
  wl_start "$mode" -data-dir "$E2E_WORK/data"
  wl_wait_output 20 "0 0 255" HEADLESS-1 1280 720 || e2e_die "$mode: the backdrop never covered the output"
  # A fifth of the fade in, so the overlay shows.
  e2e_sleep_until_drawn_plus 1.8
  drawn_at "$mode at scale 1" "$full"
  scale_to 2
  drawn_at "$mode, scaled to 2 while running" "$double"
  wl_acks_kept "$mode"
  kill -TERM "$PROGRAM_PID"
  lt_expect_exit "$mode: exit code after SIGTERM" "$PROGRAM_PID" 5 0

  LT_ENV=(WAYLAND_DEBUG=1)
  wl_start "$mode" -data-dir "$E2E_WORK/data"
  wl_wait_output 20 "0 0 255" HEADLESS-1 1280 720 || e2e_die "$mode at scale 2: the backdrop never covered the output"
  e2e_sleep_until_drawn_plus 1.8
  drawn_at "$mode, started at scale 2" "$double"
  scale_to 1
  drawn_at "$mode, back to scale 1 while running" "$full"
  wl_acks_kept "$mode, started at scale 2"
  kill -TERM "$PROGRAM_PID"
  lt_expect_exit "$mode, started at scale 2: exit code after SIGTERM" "$PROGRAM_PID" 5 0
done
