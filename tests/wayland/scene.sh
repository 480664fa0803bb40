#!/usr/bin/env bash
# -fullscreen under sway: the scene covers the output from its first frame (read back with
# grim), and the overlay fades in over its middle, the scene's square view stretched over the
# output's shape as the Windows program stretches it over the screen; -fps draws its figures
# there too. Plain pictures first (backdrop pure blue, overlay pure red, no walkers), then
# the build's own, which move.
source "$(dirname "$0")/wl_lib.sh"
wl_begin scene sway
wl_start_sway 1280x720
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0

wl_start -fullscreen -data-dir "$E2E_WORK/data"
wl_wait_output 20 "0 0 255" HEADLESS-1 1280 720 || e2e_die "the backdrop never covered the output"
e2e_pass "the backdrop covers the output"
# A fifth of the fade in, so the overlay shows.
e2e_sleep_until_drawn_plus 1.8
box=$("$MIRVANE_LINUX_TOOLS/read_window" "$(wl_shot overlay HEADLESS-1)" box 0000ff)
e2e_check "overlay box $box, want $(lt_overlay_box 1280 720)" lt_box_near "$box" "$(lt_overlay_box 1280 720)"
kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
lt_expect_stderr "nothing on stderr" "$PROGRAM_ERR" ""

# -fps: the figures' dark box in the lower-left corner, 8 pixels in at 720 lines; its left
# padding, 4 pixels wide, is all black.
# The backdrop above it and the box.
fps_box_shown() {
  local above box
  { read -r above; read -r box; } < <("$MIRVANE_LINUX_TOOLS/read_window" "$(wl_shot fps HEADLESS-1)" mean 8 600 4 24 8 687 4 24)
  e2e_near "$above" "0 0 255" 24 && e2e_near "$box" "0 0 0" 24
}
wl_start -fullscreen -fps -data-dir "$E2E_WORK/data"
e2e_check "-fps: the figures' box in the lower-left corner within 20 s" wl_until 20000 fps_box_shown
kill -TERM "$PROGRAM_PID"
lt_expect_exit "-fps: exit code after SIGTERM" "$PROGRAM_PID" 5 0

# The pictures beside the program, found without -data-dir: the screen is sway's grey no
# more, and two frames half a second apart differ.
grid=()
for y in 40 340 640; do for x in 40 620 1200; do grid+=("$x" "$y" 40 40); done; done
before=$("$MIRVANE_LINUX_TOOLS/read_window" "$(wl_shot empty HEADLESS-1)" mean "${grid[@]}" | tr '\n' ' ')
wl_start -fullscreen
deadline=$((SECONDS + 20))
while :; do
  first=$("$MIRVANE_LINUX_TOOLS/read_window" "$(wl_shot first HEADLESS-1)" mean "${grid[@]}" | tr '\n' ' ')
  [ -n "$first" ] && [ "$first" != "$before" ] && break
  [ "$SECONDS" -lt "$deadline" ] || e2e_die "the pictures never showed (the output still shows $before)"
  sleep 0.1
done
sleep 0.5
second=$("$MIRVANE_LINUX_TOOLS/read_window" "$(wl_shot second HEADLESS-1)" mean "${grid[@]}" | tr '\n' ' ')
e2e_log "before: $before; then $first; then $second"
e2e_check "the pictures move (two frames 0.5 s apart differ)" test "$first" != "$second"
kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
