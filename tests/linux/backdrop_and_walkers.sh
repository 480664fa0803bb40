#!/usr/bin/env bash
# -window-id into a window the test makes, as xscreensaver-settings' preview hands one over.
# The first frames: the backdrop turned a quarter round over the whole window, and every
# walker at the centre; over the next seconds the walkers spread out from there.
# Plain pictures make every pixel's origin certain. First a backdrop whose upper half is
# blue and lower half green, with no walkers: turned, the picture's upper half lies on the
# window's left and its lower half on the right. Then a blue backdrop with white walkers.
# The overlay is black, fully transparent.
source "$(dirname "$0")/linux_lib.sh"
lt_begin backdrop_and_walkers
lt_start_x 640x480
lt_plain_data "$E2E_WORK/halves" 0000ff/00ff00 000000 ffffff 0
lt_plain_data "$E2E_WORK/walkers" 0000ff 000000 ffffff 200
lt_window 640 480 --gl

lt_start -window-id "$WINDOW" -data-dir "$E2E_WORK/halves"
lt_wait_colour "$WINDOW" 20 "0 0 255" 20 20 40 40 || e2e_die "no frame within 20 s"
# The halves, at the top, middle and bottom, and either side of the middle line.
read -ra colours <<<"$(lt_mean "$WINDOW" 20 20 40 40  20 220 40 40  20 420 40 40  290 20 20 40 \
  580 20 40 40  580 220 40 40  580 420 40 40  330 20 20 40 | tr '\n' ' ')"
for i in 0 1 2 3; do
  colour="${colours[*]:$((i * 3)):3}"
  e2e_check "left half blue, region $i ($colour)" e2e_near "$colour" "0 0 255" 8
  colour="${colours[*]:$((i * 3 + 12)):3}"
  e2e_check "right half green, region $i ($colour)" e2e_near "$colour" "0 255 0" 8
done
kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0

# The walkers' extent: the bounding box "W H X Y" of what is not blue.
lt_start -window-id "$WINDOW" -data-dir "$E2E_WORK/walkers"
# The middle line is still green from the run before until the first frame.
lt_wait_colour "$WINDOW" 20 "0 0 255" 600 20 20 20 || e2e_die "no frame within 20 s"
first_box=$(lt_box "$WINDOW" 0000ff)
e2e_log "walkers in the first frame: $first_box"

# window_box SECONDS: that box in the window now.
window_box() { lt_box "$WINDOW" 0000ff; }
e2e_expect_spread 640 480 "$first_box" window_box

kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
