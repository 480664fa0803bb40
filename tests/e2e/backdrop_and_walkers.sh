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

# The walkers' extent on screen: the bounding box "WxH+X+Y" of the non-blue pixels.
walker_box() {
  convert "$1" -crop 800x600+0+0 +repage -channel R -separate +channel -threshold 50% -format '%@' info:
}

e2e_start "$E2E_WORK/saver" /s
e2e_wait_drawn 20 || e2e_die "no frame within 20 s"
first=$DRAWN_SHOT
e2e_log "walkers at $(e2e_since_drawn) s: $(walker_box "$first")"

# Corners and edges of the screen, in the first frame seen.
for region in 0,0 380,0 760,0 0,280 760,280 0,560 380,560 760,560; do
  colour=$(e2e_colour "$first" 40 40 "${region%,*}" "${region#*,}")
  e2e_check "backdrop at $region in the first frame ($colour)" e2e_near "$colour" "0 0 255" 8
done

# A walker is 32 by 48 pixels at this size; at first all of them stand on one another.
# The box may be a little larger: the first frame seen can be a few tenths of a second late.
read -r w h x y <<<"$(walker_box "$first" | tr 'x+' '  ')"
e2e_check "walkers at the centre in the first frame (box ${w}x${h}+$x+$y)" \
  test "$x" -ge 320 -a "$((x + w))" -le 480 -a "$y" -ge 230 -a "$((y + h))" -le 370

# They walk about 50 pixels a second across and 37 up or down, turning now and then.
previous_w=$w
previous_h=$h
for t in 2 4; do
  e2e_sleep_until_drawn_plus "$t"
  shot=$(e2e_shot "walkers_${t}s")
  read -r w h x y <<<"$(walker_box "$shot" | tr 'x+' '  ')"
  e2e_log "walkers at $(e2e_since_drawn) s: ${w}x${h}+$x+$y"
  e2e_check "walkers spread wider after ${t} s (${previous_w}x${previous_h} to ${w}x${h})" \
    test "$w" -gt $((previous_w + 60)) -a "$h" -gt $((previous_h + 40))
  # Spreading from the centre: the box stays around it.
  e2e_check "spread centred on the screen's middle after ${t} s (box ${w}x${h}+$x+$y)" \
    test "$(( (x + w / 2 - 400) ** 2 ))" -le 6400 -a "$(( (y + h / 2 - 300) ** 2 ))" -le 6400
  previous_w=$w
  previous_h=$h
done
e2e_check "walkers reach at least 150 pixels from the centre across, 100 up or down" \
  test "$w" -ge 300 -a "$h" -ge 200

e2e_key space
e2e_expect_exit "exit code after a key press" "$SAVER_PID" 15 1
