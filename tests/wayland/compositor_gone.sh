#!/usr/bin/env bash
# The compositor goes away under the program, killed outright or ended in order: within
# 2 s the program ends by itself, neither hanging nor killed by a signal, with exit 1 and
# one line saying so, as the X11 program does when its X server goes. Two outputs, so
# there are surfaces on both when the connection goes.
source "$(dirname "$0")/wl_lib.sh"
wl_begin compositor_gone sway
lt_plain_data "$E2E_WORK/data" 0000ff 000000 ffffff 20
for signal in KILL TERM; do
  wl_start_sway 640x480 320x240
  wl_start -fullscreen -data-dir "$E2E_WORK/data"
  wl_wait_output 20 "0 0 255" HEADLESS-2 320 240 || e2e_die "SIG$signal run: no frame within 20 s"
  sleep 0.5
  # Its timeout wrapper ends with it, which bash reports: into sway's log.
  {
    kill -"$signal" "$WL_COMPOSITOR"
    lt_wait_exit "$PROGRAM_PID" 2
    wait "${LT_X_PIDS[-1]}"
  } 2>>"$E2E_OUT/sway.log"
  e2e_check_eq "sway killed with SIG$signal: the program's exit within 2 s" "$EXIT_CODE" 1
  lt_expect_stderr "sway killed with SIG$signal: stderr" "$PROGRAM_ERR" \
    "mirvane-wayland: lost the connection to the Wayland compositor"
  rm -rf "$E2E_WORK/runtime"/*
done
