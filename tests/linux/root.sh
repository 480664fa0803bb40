#!/usr/bin/env bash
# -root as the daemons run it: into the window XSCREENSAVER_WINDOW names, in hex as
# xscreensaver and MATE write it and in decimal as xsecurelock does, never on the root
# window behind it; with no XSCREENSAVER_WINDOW, on the root window itself, of the display
# --display names.
# Each run draws a plain backdrop of its own colour (no overlay, no walkers), so what a
# window shows tells which run drew it.
source "$(dirname "$0")/linux_lib.sh"
lt_begin root
lt_start_x 320x240
lt_plain_data "$E2E_WORK/blue" 0000ff 000000 000000 0
lt_plain_data "$E2E_WORK/green" 00ff00 000000 000000 0
lt_plain_data "$E2E_WORK/red" ff0000 000000 000000 0
# Root-window regions outside the 160x120 window the daemon makes at 0,0.
outside="200 20 100 80  20 150 100 80  200 150 100 80"

not_near() { ! e2e_near "$1" "$2" 40; }

# into_window HOW ID OPTION DATA "R G B": the daemon's window shows the colour, the root
# around it does not.
into_window() {
  local how=$1 id=$2 option=$3 dir=$4 want=$5 colour
  LT_ENV=(XSCREENSAVER_WINDOW="$id")
  lt_start "$option" -data-dir "$E2E_WORK/$dir"
  lt_wait_colour "$WINDOW" 20 "$want" 0 0 160 120
  e2e_check "XSCREENSAVER_WINDOW in $how ($id): its window shows $want" test $? -eq 0
  # Root and window are read from the screen in one go: the window's area, then the root's.
  # shellcheck disable=SC2086
  while read -r colour; do
    e2e_check "XSCREENSAVER_WINDOW in $how: the root around the window is not drawn ($colour)" \
      not_near "$colour" "$want"
  done < <(lt_mean root $outside)
  e2e_check "still running" lt_alive "$PROGRAM_PID"
  kill -TERM "$PROGRAM_PID"
  lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
  lt_expect_stderr "nothing on stderr" "$PROGRAM_ERR" ""
}

lt_window 160 120 --gl
into_window hex "$WINDOW" -root blue "0 0 255"
into_window decimal "$((WINDOW))" --root green "0 255 0"

# No daemon: the root window, all of it, once the daemon's window is gone. The display is
# named by --display alone, as a hack is started by hand on another display.
echo destroy >&"$WINDOW_IN"
LT_ENV=(-u XSCREENSAVER_WINDOW -u DISPLAY)
lt_start -root --display "$DISPLAY" -data-dir "$E2E_WORK/red"
lt_wait_colour root 20 "255 0 0" 200 150 100 80
e2e_check "no XSCREENSAVER_WINDOW, no DISPLAY, --display: the root window shows red" test $? -eq 0
read -ra colours <<<"$(lt_mean root 0 0 16 16  304 0 16 16  0 224 16 16  304 224 16 16  150 110 20 20 | tr '\n' ' ')"
e2e_check_eq "no XSCREENSAVER_WINDOW: corners and middle of the screen" "${colours[*]}" \
  "255 0 0 255 0 0 255 0 0 255 0 0 255 0 0"
kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
