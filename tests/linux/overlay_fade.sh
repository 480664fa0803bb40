#!/usr/bin/env bash
# The overlay fades in over eight seconds, as in the Windows program, in a window handed over
# with -window-id. Plain pictures make the fade readable: backdrop pure blue, overlay pure
# red, no walkers, so the window's centre (inside the overlay) is fade x red + (1 - fade) x
# blue.
source "$(dirname "$0")/linux_lib.sh"
lt_begin overlay_fade
lt_start_x 320x240
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0
lt_window 320 240 --gl
centre="140 100 40 40"

lt_start -window-id "$WINDOW" -data-dir "$E2E_WORK/data"
lt_wait_colour "$WINDOW" 20 "0 0 255" 0 0 20 20 || e2e_die "no frame within 20 s"
# The first frame read comes a little after the first frame drawn; its fade tells how much.
# shellcheck disable=SC2086
start_fade=$(lt_fade "$WINDOW" $centre)
e2e_check "overlay invisible at first (fade $start_fade)" lt_within "$start_fade" 0 0.1
lag=$(awk -v f="$start_fade" 'BEGIN { printf "%.3f", f * 8 }')

for t in 2 4 6; do
  e2e_sleep_until_drawn_plus "$t"
  before=$(e2e_since_drawn)
  # shellcheck disable=SC2086
  fade=$(lt_fade "$WINDOW" $centre)
  after=$(e2e_since_drawn)
  at=$(awk -v a="$before" -v b="$after" -v l="$lag" 'BEGIN { printf "%.2f", (a + b) / 2 + l }')
  # Up 1/8 a second; a slow read blurs when the frame was taken.
  want=$(awk -v t="$at" 'BEGIN { printf "%.3f", t / 8 }')
  slack=$(awk -v a="$before" -v b="$after" 'BEGIN { printf "%.3f", 0.05 + (b - a) / 8 }')
  e2e_check "fade $fade at ${at} s, want $want +- $slack" \
    lt_within "$fade" "$(awk -v w="$want" -v k="$slack" 'BEGIN { print w - k }')" \
    "$(awk -v w="$want" -v k="$slack" 'BEGIN { print w + k }')"
done
# Outside the overlay the backdrop stays as it is.
colour=$(lt_mean "$WINDOW" 0 0 20 20)
e2e_check "backdrop outside the overlay ($colour)" e2e_near "$colour" "0 0 255" 8

kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
