#!/usr/bin/env bash
# The overlay fades in over eight seconds and out over the next eight, again and again.
# Plain pictures make the fade readable: backdrop pure blue, overlay pure red, no walkers,
# so the screen's centre (inside the overlay) is fade x red + (1 - fade) x blue.
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin overlay_fade
e2e_plain_install "$E2E_WORK/saver" 0000ff ff0000 000000 0
e2e_hold_desktop
e2e_probe setcursor 400 300

# The overlay's opacity, read from the centre's red share.
fade_of() {
  local r g b
  read -r r g b <<<"$(e2e_colour "$1" 100 100 350 250)"
  awk -v r="$r" -v b="$b" 'BEGIN { if (r + b > 0) printf "%.3f\n", r / (r + b); else print "nan" }'
}

e2e_start "$E2E_WORK/saver" /s
e2e_wait_drawn 20 || e2e_die "no frame within 20 s"
# The first frame seen comes a little after the first frame drawn; its fade tells how much.
start_fade=$(fade_of "$DRAWN_SHOT")
e2e_check "overlay invisible at first (fade $start_fade)" awk -v f="$start_fade" 'BEGIN { exit !(f <= 0.1) }'
lag=$(awk -v f="$start_fade" 'BEGIN { printf "%.3f", f * 8 }')

for t in 4 8 12 16; do
  e2e_sleep_until_drawn_plus "$t"
  e2e_timed_shot "fade_${t}s"
  at=$(awk -v s="$SHOT_AT" -v l="$lag" 'BEGIN { printf "%.2f", s + l }')
  fade=$(fade_of "$SHOT")
  # Up 1/8 a second to 1, then down to 0, then up again.
  want=$(awk -v t="$at" 'BEGIN { p = t - 16 * int(t / 16); printf "%.3f", p <= 8 ? p / 8 : 2 - p / 8 }')
  # A slow capture blurs when the frame was taken.
  slack=$(awk -v s="$SHOT_SPAN" 'BEGIN { printf "%.3f", 0.06 + s / 16 }')
  e2e_check "fade $fade at ${at} s, want $want +- $slack" \
    awk -v f="$fade" -v w="$want" -v k="$slack" 'BEGIN { d = f - w; exit !(d <= k && d >= -k) }'
  if [ "$t" = 8 ]; then
    # Outside the overlay the backdrop stays as it is.
    colour=$(e2e_colour "$SHOT" 40 40 0 0)
    e2e_check "backdrop outside the overlay at ${at} s ($colour)" e2e_near "$colour" "0 0 255" 8
  fi
done

e2e_key space
e2e_expect_exit "exit code after a key press" "$SAVER_PID" 15 1
