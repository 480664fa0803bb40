#!/usr/bin/env bash
# -fullscreen: a window of its own over the whole screen, the cursor hidden over it, ended as
# the Windows saver ends: by a key press, or by a mouse move of more than 5 pixels on either
# axis from where the pointer was at start (5 keeps it running). The window says what program
# it is, as -window's does. No window manager here, as
# under a bare X server. Backdrop pure blue, no overlay, no walkers.
source "$(dirname "$0")/linux_lib.sh"
lt_begin fullscreen
lt_start_x 320x240
lt_plain_data "$E2E_WORK/data" 0000ff 000000 000000 0
e2e_check_eq "the X server's own cursor shows before the program starts" \
  "$("$MIRVANE_LINUX_TOOLS/read_window" cursor)" shown

# start_at X Y: the pointer there, then the program, until its first frame covers the screen.
start_at() {
  xdotool mousemove "$1" "$2"
  lt_start -fullscreen -data-dir "$E2E_WORK/data"
  lt_wait_colour root 20 "0 0 255" 150 110 20 20 || e2e_die "no frame within 20 s"
  local colours
  read -ra colours <<<"$(lt_mean root 0 0 16 16  304 0 16 16  0 224 16 16  304 224 16 16 | tr '\n' ' ')"
  e2e_check_eq "the window covers the screen (corners)" "${colours[*]}" "0 0 255 0 0 255 0 0 255 0 0 255"
}

# moves_keep_it AXIS X Y...: each pointer position in turn, none of which ends the run.
moves_keep_it() {
  local axis=$1
  shift
  while [ $# -gt 0 ]; do
    xdotool mousemove "$1" "$2"
    sleep 0.3
    e2e_check "$axis: the pointer at $1,$2 keeps it running" lt_alive "$PROGRAM_PID"
    shift 2
  done
}

start_at 100 100
e2e_check_eq "the cursor is hidden over the window" "$("$MIRVANE_LINUX_TOOLS/read_window" cursor)" blank
lt_wait_own_window 5
lt_expect_names "-fullscreen" "$OWN_WINDOW"
moves_keep_it across 105 100 95 100 105 105 95 95
xdotool mousemove 106 100
lt_expect_exit "across: a 6-pixel move ends it" "$PROGRAM_PID" 2 0

start_at 100 100
moves_keep_it "up and down" 100 105 100 95 95 105
xdotool mousemove 100 94
lt_expect_exit "up and down: a 6-pixel move ends it" "$PROGRAM_PID" 2 0

start_at 200 150
moves_keep_it "a key" 204 146
xdotool key space
lt_expect_exit "a key press ends it" "$PROGRAM_PID" 2 0
lt_expect_stderr "nothing on stderr" "$PROGRAM_ERR" ""
