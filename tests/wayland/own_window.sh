#!/usr/bin/env bash
# -window, the default: an xdg toplevel titled "Mirvane" with app_id mirvane, which sway
# tiles over the output and the scene fills. Other keys, pointer moves and clicks leave it
# running, with the pointer shown over it; q, Q and Escape end it with exit 0, and so does
# the compositor's close request (swaymsg kill). Backdrop pure blue, no overlay, no walkers.
source "$(dirname "$0")/wl_lib.sh"
wl_begin own_window sway swaymsg wtype
wl_start_sway 1280x720
lt_plain_data "$E2E_WORK/data" 0000ff 000000 000000 0
wl_pointer_start
wl_pointer to 640 360 1280 720

for ending in q Q Escape close; do
  if [ "$ending" = q ]; then wl_start -data-dir "$E2E_WORK/data"; else wl_start -window -data-dir "$E2E_WORK/data"; fi
  wl_wait_output 20 "0 0 255" HEADLESS-1 1280 720 || e2e_die "no frame within 20 s"
  if [ "$ending" = q ]; then
    tree=$(wl_as swaymsg -t get_tree)
    e2e_check "a toplevel titled Mirvane" grep -q '"name": "Mirvane"' <<<"$tree"
    e2e_check "with app_id mirvane" grep -q '"app_id": "mirvane"' <<<"$tree"
    wl_key a space Return
    wl_pointer by 50 30
    wl_pointer click
    wl_pointer scroll
    sleep 0.5
    e2e_check "other keys, pointer moves, clicks and the wheel leave it running" lt_alive "$PROGRAM_PID"
    wl_as grim -c -t ppm - >"$E2E_OUT/cursor.ppm" 2>>"$E2E_OUT/grim.log"
    read -r _ _ x y <<<"$("$MIRVANE_LINUX_TOOLS/read_window" "$E2E_OUT/cursor.ppm" box 0000ff)"
    e2e_check "the pointer is shown over it, at 690,390 (drawn from $x,$y)" \
      test "$x" -ge 685 -a "$x" -le 690 -a "$y" -ge 385 -a "$y" -le 390
  fi
  if [ "$ending" = close ]; then wl_swaymsg '[app_id=mirvane]' kill; else wl_key "$ending"; fi
  lt_expect_exit "$ending ends it" "$PROGRAM_PID" 3 0
  lt_expect_stderr "$ending: nothing on stderr" "$PROGRAM_ERR" ""
done
