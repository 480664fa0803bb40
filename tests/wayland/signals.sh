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
  # A few frames, so the signal comes in the middle of the run, not its start.
  sleep 0.5
  e2e_check "SIG$signal run: still running before the signal" lt_alive "$PROGRAM_PID"
  kill -"$signal" "$PROGRAM_PID"
  lt_wait_exit "$PROGRAM_PID" 5
  e2e_check_eq "SIG$signal: exit code" "$EXIT_CODE" 0
  e2e_check "SIG$signal: ended within 500 ms (took $EXIT_MS ms)" test "$EXIT_MS" -le 500
  lt_expect_stderr "SIG$signal: nothing on stderr" "$PROGRAM_ERR" ""
done
