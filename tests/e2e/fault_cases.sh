#!/usr/bin/env bash
# Unusable settings and broken pictures: whatever Mirvane.ini and the pictures hold, the
# program never crashes, ends with the exit code the README's rules give (1 after a run or
# a quiet end, 0 after "Error switching resolution"), and leaves the display at 1024x768
# with the cursor shown. Alt+F4 ends a run the same way as a key.
# Several runs share one desktop holder, so it must outlive them all.
E2E_RUN_LIMIT=${E2E_RUN_LIMIT:-180}
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin fault_cases

# Set-ups, run inside a fresh install folder.
ini() { e2e_ini . "$@"; }
# A line of 300 digits is read as two pieces, 255 and 45 digits; leading zeros make each
# piece a usable number: 640 and 480 for the width and height, 20 walkers and 72 strips.
# Read whole, the first line would saturate and the mode be refused. A line of 300 nines
# after the seventh is ignored, where it would saturate to INT_MAX.
digits_ini() {
  local nines
  nines=$(printf '9%.0s' $(seq 1 300))
  ini "$(printf '%0255d%045d' 640 480)" 256 256 32 "$(printf '%0255d%045d' 20 72)" "$nines"
}
# 300 nines as line 1: both pieces saturate, the width and the height become INT_MAX.
nines_ini() { ini "$(printf '9%.0s' $(seq 1 300))" 256 256 32 20 72; }
# Seed 1533's bytes reach all seven fields (no Ctrl-Z, which ends a text-mode file, before
# them); the first starts with a 4: a width of 4, which no display takes.
random_ini() {
  python3 -c 'import random, sys; sys.stdout.buffer.write(random.Random(int(sys.argv[1])).randbytes(4096))' \
    "$1" >Mirvane.ini
}
# Ten bytes end before the pixels: each picture is read as all white.
truncate_pictures() {
  local f
  for f in background.bmp background2.bmp MUM1.bmp MUM2.bmp MUM3.bmp MUM4.bmp; do
    head -c 10 "$MIRVANE_WIN32_DIR/$f" >"$f"
  done
}
# One-colour pictures: a blue backdrop, a transparent overlay, white walkers.
plain_pictures() {
  e2e_plain_bmp background.bmp 64 0000ff
  e2e_plain_bmp background2.bmp 64 000000
  local n
  for n in 1 2 3 4; do e2e_plain_bmp "MUM$n.bmp" 32 ffffff; done
}
# fopen of a folder fails, on Windows and under Wine alike (STATUS_FILE_IS_A_DIRECTORY).
folder_picture() { rm "$1" && mkdir "$1"; }

# After a failed expectation the program may still run or have left the mode switched:
# start the prefix afresh so the next row is judged on its own.
reset_prefix() {
  e2e_log "resetting the prefix after a failed row"
  e2e_running "$SAVER_PID" && kill -TERM "$SAVER_PID" 2>/dev/null
  wait "$SAVER_PID" 2>/dev/null
  wineserver -k >/dev/null 2>&1
  timeout 30 wineserver -w
  e2e_hold_desktop
}

# A run that gets going: something is drawn (of the colour given, or just lit), its window
# covers the mode, it still runs 1.5 s later, and the input given ends it with 1.
expect_run() {
  local label=$1 mode=$2 ending=$3 colour=$4
  E2E_SCREEN_W=${mode%x*}
  E2E_SCREEN_H=${mode#*x}
  local want=""
  [ "$colour" != - ] && want=${colour//,/ }
  e2e_wait_started 40 "$want" || e2e_fail "$label: the saver did not start: $STARTED_MISSING"
  e2e_check_eq "$label: window size" "$(e2e_get window.size)" "$mode"
  e2e_expect_mode "$label: mode while it runs" "$mode"
  sleep 1.5
  e2e_check "$label: still running 1.5 s after the first frame" e2e_running "$SAVER_PID"
  e2e_expect_screen "$label" "$(e2e_shot "row$row")" "$want"
  e2e_key "$ending"
  e2e_expect_exit "$label: exit code after $ending" "$SAVER_PID" 20 1
}

# A refused mode: the box, the display unchanged while it shows, 0 once it is dismissed.
expect_refused() {
  local label=$1
  e2e_probe box 20000 mode window
  e2e_check_eq "$label: message box" "$(e2e_get box) $(e2e_get box.text)" "present Error switching resolution"
  e2e_check_eq "$label: mode while the box shows" "$(e2e_get mode)" 1024x768
  e2e_check_eq "$label: saver window" "$(e2e_get window)" none
  e2e_probe box 1000 ok
  e2e_check_eq "$label: box dismissed" "$(e2e_get box.dismissed)" 1
  e2e_expect_exit "$label: exit code" "$SAVER_PID" 15 0
}

e2e_hold_desktop
row=0
# label | set-up in the install folder | outcome: run MODE ENDING COLOUR, quiet, refused
while IFS='|' read -r label setup outcome <&3; do
  row=$((row + 1))
  dir=$E2E_WORK/row$row
  e2e_install "$dir"
  (cd "$dir" && eval "$setup") || e2e_die "$label: set-up failed"
  e2e_check "$label: desktop still held" e2e_running "$E2E_HOLDER"
  failures=$E2E_FAILURES
  e2e_start "$dir" /s
  read -r kind mode ending colour <<<"$outcome"
  case $kind in
    run) expect_run "$label" "$mode" "$ending" "$colour" ;;
    quiet) e2e_expect_exit "$label: exit code of the quiet end" "$SAVER_PID" 20 1 ;;
    refused) expect_refused "$label" ;;
  esac
  # However it ended: no box or crash dialog left, the desktop's mode, the cursor shown.
  e2e_probe box 0 mode cursor
  e2e_check_eq "$label: box or dialog after the end" "$(e2e_get box)" none
  e2e_check_eq "$label: mode after the end" "$(e2e_get mode) $(e2e_get screen)" "1024x768 1024x768"
  e2e_check_eq "$label: cursor shown after the end" "$(e2e_get cursor.shown)" 1
  log=$E2E_OUT/saver$E2E_STARTS.log
  if grep -Eq 'Unhandled (exception|page fault)|Backtrace' "$log"; then
    e2e_fail "$label: crash report in $log"
  else
    e2e_pass "$label: no crash report"
  fi
  [ "$E2E_FAILURES" -eq "$failures" ] || reset_prefix
done 3<<'ROWS'
stripCount 0|ini 800 600 256 256 32 20 0|run 800x600 space -
stripCount -5|ini 800 600 256 256 32 20 -5|run 800x600 space -
walkerCount -3: no walkers over the blue|plain_pictures; ini 800 600 64 64 32 -3 72|run 800x600 space 0,0,255
walkerCount 50,000|ini 800 600 256 256 32 50000 72|run 800x600 space -
backdrop size 0|ini 800 600 0 256 32 20 72|quiet
overlay size -1|ini 800 600 256 -1 32 20 72|quiet
walker size 100,000|ini 800 600 256 256 100000 20 72|quiet
empty Mirvane.ini|: >Mirvane.ini|run 800x600 space -
lines of 300 digits read in pieces|digits_ini|run 640x480 space -
300 nines as the width|nines_ini|refused
width and height 0|ini 0 0 256 256 32 20 72|refused
4 KiB of random bytes|random_ini 1533|refused
no background2.bmp|rm background2.bmp|quiet
every picture 10 bytes long|truncate_pictures|run 800x600 space 255,255,255
a folder for MUM2.bmp|folder_picture MUM2.bmp|quiet
Alt+F4|:|run 800x600 alt+F4 -
ROWS
