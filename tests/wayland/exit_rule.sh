#!/usr/bin/env bash
# -fullscreen ends as the Windows saver ends, with exit 0: on a key press, or the pointer
# moving more than 5 pixels on either axis from where it was first seen (5 keeps it running,
# 6 ends it), and here on a button or the wheel too. The pointer is hidden over its
# surfaces. Keys come from wtype, the pointer from our virtual pointer, which places it
# exactly. Two outputs, so a move across their border counts on the whole layout. Backdrop
# pure blue, no overlay, no walkers.
source "$(dirname "$0")/wl_lib.sh"
wl_begin exit_rule sway swaymsg wtype
wl_start_sway 640x480 640x480
lt_plain_data "$E2E_WORK/data" 0000ff 000000 000000 0
wl_pointer_start
layout="1280 480"

# start_at X Y: the pointer there, then the program, until it covers both outputs.
start_at() {
  wl_pointer to "$1" "$2" $layout
  wl_start -fullscreen -data-dir "$E2E_WORK/data"
  wl_wait_output 20 "0 0 255" HEADLESS-1 640 480 || e2e_die "no frame within 20 s"
  wl_wait_output 5 "0 0 255" HEADLESS-2 640 480 || e2e_die "HEADLESS-2 not covered"
}

# moves_keep_it WHAT X Y...: each pointer position in turn, none of which ends the run.
moves_keep_it() {
  local what=$1
  shift
  while [ $# -gt 0 ]; do
    wl_pointer to "$1" "$2" $layout
    sleep 0.3
    e2e_check "$what: the pointer at $1,$2 keeps it running" lt_alive "$PROGRAM_PID"
    shift 2
  done
}

wl_pointer to 300 200 $layout
wl_as grim -c -t ppm - >"$E2E_OUT/cursor-before.ppm" 2>>"$E2E_OUT/grim.log"
e2e_check "the compositor shows the pointer before the program starts" \
  test "$("$MIRVANE_LINUX_TOOLS/read_window" "$E2E_OUT/cursor-before.ppm" box 3f3f3f 000000)" != "0 0 0 0"

start_at 300 200
wl_pointer by 0 0
wl_as grim -c -t ppm - >"$E2E_OUT/cursor.ppm" 2>>"$E2E_OUT/grim.log"
e2e_check_eq "the pointer is hidden over its surface" \
  "$("$MIRVANE_LINUX_TOOLS/read_window" "$E2E_OUT/cursor.ppm" box 0000ff)" "0 0 0 0"
moves_keep_it across 305 200 295 200 305 205 295 195
wl_pointer to 306 200 $layout
lt_expect_exit "across: a 6-pixel move ends it" "$PROGRAM_PID" 2 0

start_at 300 200
moves_keep_it "up and down" 300 205 300 195 295 205
wl_pointer to 300 194 $layout
lt_expect_exit "up and down: a 6-pixel move ends it" "$PROGRAM_PID" 2 0

# From the left output's right edge onto the right output: 5 pixels on the layout keep it.
start_at 637 240
moves_keep_it "over the outputs' border" 642 240
wl_pointer to 643 240 $layout
lt_expect_exit "over the outputs' border: a 6-pixel move ends it" "$PROGRAM_PID" 2 0

for input in "key space" "key a" "key Shift_L" "click" "scroll"; do
  start_at 900 300
  moves_keep_it "$input" 903 302
  case $input in
    key\ *) wl_key "${input#key }" ;;
    *) wl_pointer "$input" ;;
  esac
  lt_expect_exit "$input ends it" "$PROGRAM_PID" 2 0
  lt_expect_stderr "$input: nothing on stderr" "$PROGRAM_ERR" ""
done
