#!/usr/bin/env bash
# SIGTERM (how swayidle and its peers end a command), SIGINT and SIGHUP: the scene, the EGL
# context and the surfaces are released and the program exits 0 within 500 ms, saying
# nothing. Each run has a backdrop colour of its own, so its first frame is told from the
# last run's.
source "$(dirname "$0")/wl_lib.sh"
wl_begin signals sway
wl_start_sway 640x480
for run in TERM:0000ff:"0 0 255" INT:00ff00:"0 255 0" HUP:ff0000:"255 0 0"; do
  IFS=: read -r signal picture colour <<<"$run"
  lt_plain_data "$E2E_WORK/$signal" "$picture" 000000 ffffff 20
  wl_start -fullscreen -data-dir "$E2E_WORK/$signal"
  wl_wait_output 20 "$colour" HEADLESS-1 640 480 || e2e_die "SIG$signal run: no frame within 20 s"
  lt_signal_ends "$signal"
done
