#!/usr/bin/env bash
# The idle mode under sway 1.7, whose idle source is org_kde_kwin_idle (it offers no
# ext-idle-notify): `-idle 2` stays resident with no surface and no CPU spent, covers the
# output 2 s after the last input, and input (a key from wtype; a pointer move and a click
# from our virtual pointer) takes its surface away within 1 s while the process stays, to
# show again after the next 2 s. SIGTERM, SIGINT and SIGHUP end it with exit 0 within
# 500 ms, showing or not. GNOME's and KDE's sources: gnome_session and kde_session.
source "$(dirname "$0")/session_lib.sh"
wl_begin idle sway wtype
wl_start_sway 640x480
WL_OUTPUT=HEADLESS-1
sl_data
wl_pointer_start
sway_input() { shift; wl_key "$@"; }
SL_INPUT=sway_input
sl_idle_round 640 480

# The pointer and the buttons end a showing as a key does.
wl_start -idle 2 -data-dir "$SL_DATA"
started=$(date +%s%N)
sl_wait_shown 15 "$started" "the first showing"
pointer_moves() { wl_pointer by 0 0 && wl_pointer by 20 0; }
for input in pointer_moves "wl_pointer click"; do
  $input
  sent=$(date +%s%N)
  e2e_check "$input: the surface gone within 1 s" wl_until 1000 sl_hidden
  e2e_check "$input: still running" lt_alive "$PROGRAM_PID"
  sl_wait_shown 15 "$sent" "after $input"
done
e2e_check_eq "nothing on stderr" "$(cat "$PROGRAM_ERR")" ""
lt_signal_ends TERM

# Each other signal, while it shows and while it waits.
for signal in INT HUP; do
  wl_start -idle 1 -data-dir "$SL_DATA"
  wl_until 10000 sl_shown || e2e_die "SIG$signal run: never shown"
  lt_signal_ends "$signal"
  e2e_check "SIG$signal while showing: the surface gone" wl_until 1000 sl_hidden
  wl_start -idle 600 -data-dir "$SL_DATA"
  wl_until 5000 sl_connected || e2e_die "SIG$signal run: it never connected"
  lt_signal_ends "$signal"
done
