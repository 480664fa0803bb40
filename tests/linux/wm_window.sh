#!/usr/bin/env bash
# -window under a window manager (openbox as Debian configures it): resizes by the manager
# are followed, the frame filling each new size with the scene's view stretched over it, and
# the close button (the manager's WM_DELETE_WINDOW, as wmctrl -c asks for it) ends it with
# exit 0. Backdrop pure blue, overlay pure red, no walkers (see lt_overlay_box).
source "$(dirname "$0")/linux_lib.sh"
lt_begin wm_window
lt_start_x 1600x900
lt_start_wm
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0

lt_start -window -data-dir "$E2E_WORK/data"
lt_wait_own_window 20
window=$OWN_WINDOW
lt_wait_colour "$window" 20 "0 0 255" 0 0 8 8 || e2e_die "no frame within 20 s"
# A fifth of the fade in, so the overlay shows.
e2e_sleep_until_drawn_plus 1.6
e2e_check "1280x720 filled at first" lt_wait_fill "$window" 1280 720 1000

# The manager's own resize (_NET_MOVERESIZE_WINDOW), and a client's request it carries out;
# larger, smaller, and other shapes. Two seconds, not the one of a handed-over window: the
# manager's round trip comes on top, on a machine busy with every other case.
for resize in "wmctrl 800 450" "wmctrl 1500 300" "xdotool 480 640" "xdotool 1024 768"; do
  read -r how w h <<<"$resize"
  if [ "$how" = wmctrl ]; then
    wmctrl -i -r "$window" -e "0,40,40,$w,$h"
  else
    xdotool windowsize "$window" "$w" "$h"
  fi
  lt_wait_fill "$window" "$w" "$h" 2000
  e2e_check "$how to ${w}x${h}: filled, overlay box $(lt_overlay_box "$w" "$h"), within 2 s (took ${FILLED_MS:-more} ms)" \
    test -n "$FILLED_MS"
done

wmctrl -c Mirvane
lt_expect_exit "the close button ends it" "$PROGRAM_PID" 3 0
lt_expect_stderr "nothing on stderr" "$PROGRAM_ERR" ""
