#!/usr/bin/env bash
# The settings pane's way of running a hack: `mirvane --window-id 0x...` into a small window
# (320x240, the screen's default visual, as a toolkit's preview widget has) while the mouse
# moves over it. It keeps running, since only the daemon ends it on input, and fills that
# window, and only that window; SIGTERM, as the pane sends when another hack is picked, ends
# it with 0.
source "$(dirname "$0")/install_lib.sh"
li_begin preview_pane
lt_plain_data pictures 30a050 000000 ffffff
backdrop="48 160 80"

lt_start_x 640x480
lt_window 320 240
"$MIRVANE_PROGRAM" --window-id "$WINDOW" --data-dir pictures >"$E2E_OUT/mirvane.log" 2>&1 &
saver=$!
li_record "$saver"
e2e_log "mirvane --window-id $WINDOW is pid $saver"
E2E_SCREEN_W=320 E2E_SCREEN_H=240
li_wait_screen 10 "$backdrop" || e2e_fail "the window is not filled with the backdrop within 10 s; see $E2E_OUT/drawn.png"

# Over the window and across its edges, for about two seconds.
for step in $(seq 0 39); do
  xdotool mousemove $((10 + step * 9)) $((10 + (step * 37) % 260))
  sleep 0.05
done
e2e_check "still running after the mouse moved over it" lt_alive "$saver"
shot=$(e2e_shot after_mouse)
e2e_expect_screen "the 320x240 window after the mouse moved" "$shot" "$backdrop"
outside=$(e2e_colour "$shot" 40 40 480 360)
if e2e_near "$outside" "$backdrop" 40; then
  e2e_fail "the backdrop's colour outside the window, at 480,360 ($outside)"
else
  e2e_pass "outside the window is not drawn ($outside)"
fi

kill -TERM "$saver"
status=running
for _ in $(seq 1 40); do
  lt_alive "$saver" || { wait "$saver"; status=$?; break; }
  sleep 0.05
done
e2e_check_eq "exit status after SIGTERM" "$status" 0
e2e_check_eq "its messages" "$(cat "$E2E_OUT/mirvane.log")" ""
