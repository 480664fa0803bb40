#!/usr/bin/env bash
# The scene's first frames: the backdrop covers the whole 800x600 screen, and every walker
# stands at the centre; over the next seconds the walkers spread out from there.
# Plain pictures make every pixel's origin certain: backdrop pure blue, walkers pure white,
# overlay black (fully transparent).
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin backdrop_and_walkers
e2e_plain_install "$E2E_WORK/saver" 0000ff 000000 ffffff 200
e2e_hold_desktop
e2e_probe setcursor 400 300

# The walkers' extent on screen: the bounding box "W H X Y" of the non-blue pixels.
walker_box() {
  convert "$1" -crop 800x600+0+0 +repage -channel R -separate +channel -threshold 50% -format '%@' info: | tr 'x+' '  '
}
# shot_box SECONDS: that box in a screenshot taken now.
shot_box() { walker_box "$(e2e_shot "walkers_$1s")"; }

e2e_start "$E2E_WORK/saver" /s
e2e_wait_drawn 20 || e2e_die "no frame within 20 s"
first=$DRAWN_SHOT
e2e_log "walkers at $(e2e_since_drawn) s: $(walker_box "$first")"

# Corners and edges of the screen, in the first frame seen.
for region in 0,0 380,0 760,0 0,280 760,280 0,560 380,560 760,560; do
  colour=$(e2e_colour "$first" 40 40 "${region%,*}" "${region#*,}")
  e2e_check "backdrop at $region in the first frame ($colour)" e2e_near "$colour" "0 0 255" 8
done

e2e_expect_spread 800 600 "$(walker_box "$first")" shot_box

e2e_key space
e2e_expect_exit "exit code after a key press" "$SAVER_PID" 15 1
