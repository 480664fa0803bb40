#!/usr/bin/env bash
# An output whose mode changes under the program: within moments its full-screen surface,
# and a window of its own tiled over the output, fill the new size, the scene's square view
# stretched over it whatever its shape (the overlay's box, lt_overlay_box); and once it has
# acknowledged a configure of a new size, every buffer it commits has that size (its own
# trace of its requests, WAYLAND_DEBUG, says what it committed): a frame drawn at the old
# size is dropped. Backdrop pure blue, overlay pure red, no walkers.
source "$(dirname "$0")/wl_lib.sh"
wl_begin resize sway swaymsg python3
wl_start_sway 1280x720
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0

# follows SIZE...: each output mode in turn, filled with the overlay in its middle within 3 s
# (a screenshot of a large output alone can take a second on a busy machine). A frame of the
# old size would leave part of the output sway's grey, or the overlay off its middle.
follows() {
  local size
  for size in "$@"; do
    w=${size%x*} h=${size#*x}
    want=$(lt_overlay_box "$w" "$h")
    wl_swaymsg output HEADLESS-1 mode "$size"
    wl_until 3000 filled
    e2e_log "at $size: overlay box $box"
    e2e_check "$mode: $size filled, overlay box $want, within 3 s (took ${TOOK_MS:-more} ms)" test -n "$TOOK_MS"
  done
}

# Whether the output shows the whole frame at its new size W x H; sets box.
filled() {
  local shot
  shot=$(wl_shot "${w}x$h" HEADLESS-1)
  box=$("$MIRVANE_LINUX_TOOLS/read_window" "$shot" box 0000ff 2>/dev/null)
  [ "$("$MIRVANE_LINUX_TOOLS/read_window" "$shot" size)" = "$w $h" ] &&
    wl_screen_is "$shot" "0 0 255" 0 0 "$w" "$h" && lt_box_near "$box" "$want"
}

for mode in -fullscreen -window; do
  wl_swaymsg output HEADLESS-1 mode 1280x720
  LT_ENV=(WAYLAND_DEBUG=1)
  wl_start "$mode" -data-dir "$E2E_WORK/data"
  wl_wait_output 20 "0 0 255" HEADLESS-1 1280 720 || e2e_die "$mode: the backdrop never covered the output"
  # A fifth of the fade in, so the overlay shows.
  e2e_sleep_until_drawn_plus 1.8
  follows 1024x768 800x600 1920x1080 640x480
  e2e_check "$mode: still running after the resizes" lt_alive "$PROGRAM_PID"
  wl_acks_kept "$mode"
  kill -TERM "$PROGRAM_PID"
  lt_expect_exit "$mode: exit code after SIGTERM" "$PROGRAM_PID" 5 0
done
