#!/usr/bin/env bash
# -window, the default: a window of its own, 1280x720, titled "Mirvane" and saying what
# program it is, that q, Q or Esc end with exit 0. Other keys and mouse moves do not end it (it is not the saver there) and
# the cursor stays. No window manager here, so the keys go to the window under the pointer.
# Backdrop pure blue, no overlay, no walkers.
source "$(dirname "$0")/linux_lib.sh"
lt_begin own_window
lt_start_x 1280x720
lt_plain_data "$E2E_WORK/data" 0000ff 000000 000000 0
xdotool mousemove 640 360

for key in q Q Escape; do
  if [ "$key" = q ]; then lt_start -data-dir "$E2E_WORK/data"; else lt_start -window -data-dir "$E2E_WORK/data"; fi
  lt_wait_own_window 20
  window=$OWN_WINDOW
  lt_wait_colour "$window" 20 "0 0 255" 600 340 40 40 || e2e_die "no frame within 20 s"
  if [ "$key" = q ]; then
    e2e_check_eq "window size" "$(lt_size "$window")" "1280 720"
    e2e_check_eq "the cursor stays over it" "$("$MIRVANE_LINUX_TOOLS/read_window" cursor)" shown
    lt_expect_names "-window" "$window"
    xdotool key a key space key Return mousemove 700 400 mousemove 640 360
    sleep 0.5
    e2e_check "other keys and mouse moves leave it running" lt_alive "$PROGRAM_PID"
  fi
  xdotool key "$key"
  lt_expect_exit "$key ends it" "$PROGRAM_PID" 3 0
  lt_expect_stderr "$key: nothing on stderr" "$PROGRAM_ERR" ""
done
