#!/usr/bin/env bash
# In -root mode the daemon handles input: keys (the ending keys of a window of its own among
# them), mouse moves and clicks never end the program, and it leaves the cursor alone. Run on
# the root window and in a daemon's window, each with the pointer over it.
# Backdrop pure blue, overlay pure red, no walkers: the overlay's fade shows the scene still
# moving after the input.
source "$(dirname "$0")/linux_lib.sh"
lt_begin input_ignored
lt_start_x 320x240
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0

# under_input HOW WINDOW: the program drawing into WINDOW takes keys, moves and clicks there.
under_input() {
  local how=$1 window=$2 before after
  lt_wait_colour "$window" 20 "0 0 255" 0 0 8 8 || e2e_die "$how: no frame within 20 s"
  e2e_check_eq "$how: the cursor is left as it was" "$("$MIRVANE_LINUX_TOOLS/read_window" cursor)" shown
  before=$(lt_fade "$window" 60 40 40 40)
  xdotool mousemove 70 50 key q key Q key Escape key space key a key Return mousemove 120 90 \
    click 1 click 3 mousemove_relative 40 30 mousemove 70 50
  sleep 1
  after=$(lt_fade "$window" 60 40 40 40)
  e2e_check "$how: still running after keys, moves and clicks" lt_alive "$PROGRAM_PID"
  e2e_check "$how: still drawing (fade $before, then $after)" \
    awk -v a="$before" -v b="$after" 'BEGIN { exit !(b > a + 0.05) }'
  kill -TERM "$PROGRAM_PID"
  lt_expect_exit "$how: exit code after SIGTERM" "$PROGRAM_PID" 5 0
}

xdotool mousemove 70 50
LT_ENV=(-u XSCREENSAVER_WINDOW)
lt_start -root -data-dir "$E2E_WORK/data"
under_input "root window" root

lt_window 160 120 --gl
LT_ENV=(XSCREENSAVER_WINDOW="$WINDOW")
lt_start -root -data-dir "$E2E_WORK/data"
under_input "daemon's window" "$WINDOW"
