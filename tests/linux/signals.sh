#!/usr/bin/env bash
# SIGTERM (how the daemons end a hack), SIGINT and SIGHUP: the scene and the GL context are
# released and the program exits 0 within 500 ms, saying nothing. Each run draws its own
# colour into the same handed-over window, so its first frame is told from the last run's.
source "$(dirname "$0")/linux_lib.sh"
lt_begin signals
lt_start_x 320x240
lt_window 160 120 --gl
for run in TERM:0000ff:"0 0 255" INT:00ff00:"0 255 0" HUP:ff0000:"255 0 0"; do
  IFS=: read -r signal picture colour <<<"$run"
  lt_plain_data "$E2E_WORK/$signal" "$picture" 000000 ffffff 20
  lt_start -window-id "$WINDOW" -data-dir "$E2E_WORK/$signal"
  lt_wait_colour "$WINDOW" 20 "$colour" 0 0 16 16 || e2e_die "SIG$signal run: no frame within 20 s"
  lt_signal_ends "$signal"
done
