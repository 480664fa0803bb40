#!/usr/bin/env bash
# A handed-over window that is resized under the program (a monitor that changes): within a
# second the frame fills the new size, and the scene's square view is stretched over it
# whatever its shape, as the Windows program stretches it over the screen.
# Backdrop pure blue, overlay pure red, no walkers (see lt_overlay_box).
source "$(dirname "$0")/linux_lib.sh"
lt_begin resize
lt_start_x 640x480
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0
lt_window 320 240 --gl

lt_start -window-id "$WINDOW" -data-dir "$E2E_WORK/data"
lt_wait_colour "$WINDOW" 20 "0 0 255" 0 0 20 20 || e2e_die "no frame within 20 s"
# A fifth of the fade in, so the overlay shows.
e2e_sleep_until_drawn_plus 1.6
box=$(lt_box "$WINDOW" 0000ff)
e2e_check "overlay box $box at 320x240, want $(lt_overlay_box 320 240)" lt_box_near "$box" "$(lt_overlay_box 320 240)"

# Larger, smaller, and another shape. A frame of the old size would leave the window's new
# part black, or the overlay off its middle.
for size in "480 360" "200 150" "600 200"; do
  read -r w h <<<"$size"
  echo "resize $w $h" >&"$WINDOW_IN"
  lt_wait_fill "$WINDOW" "$w" "$h" 1000
  e2e_check "${w}x${h} filled, overlay box $(lt_overlay_box "$w" "$h"), within a second (took ${FILLED_MS:-more} ms)" \
    test -n "$FILLED_MS"
done

e2e_check "still running after the resizes" lt_alive "$PROGRAM_PID"
kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
