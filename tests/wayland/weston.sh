#!/usr/bin/env bash
# Where there is no layer shell (weston, GNOME), -fullscreen covers the output with an xdg
# toplevel set full screen: under weston's headless backend, read back with its screenshooter,
# the backdrop covers the whole output, over weston's panel. weston has no seat here, so
# SIGTERM ends it. Backdrop pure blue, no overlay, no walkers. weston has no idle protocol
# either, and with no session bus there is no GNOME idle monitor: -idle says so, exit 1.
source "$(dirname "$0")/wl_lib.sh"
wl_begin weston weston weston-screenshooter convert
wl_start_weston 1024x768
WL_SHOOTER=wl_weston_shot
lt_plain_data "$E2E_WORK/data" 0000ff 000000 000000 0
wl_start -fullscreen -data-dir "$E2E_WORK/data"
wl_wait_output 20 "0 0 255" screen 1024 768 || e2e_die "the backdrop never covered weston's output"
e2e_pass "the backdrop covers weston's output"
kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
lt_expect_stderr "nothing on stderr" "$PROGRAM_ERR" ""

wl_start -idle 1 -data-dir "$E2E_WORK/data"
lt_wait_exit "$PROGRAM_PID" 10
e2e_check_eq "-idle with no idle source: exit code" "$EXIT_CODE" 1
e2e_check "-idle with no idle source: says so" grep -q "^mirvane-wayland: no idle source: " "$PROGRAM_ERR"
e2e_log "its message: $(cat "$PROGRAM_ERR")"
