#!/usr/bin/env bash
# The idle mode under sway 1.7, whose idle source is org_kde_kwin_idle (it offers no
# ext-idle-notify): `-idle 2` stays resident with no surface and no CPU spent, covers the
# output 2 s after the last input, and input (a key from wtype, a pointer move from our
# virtual pointer) takes its surface away within 1 s while the process stays, to show again
# after the next 2 s. SIGTERM, SIGINT and SIGHUP end it with exit 0 within 500 ms, showing
# or not. Backdrop pure blue, no overlay, no walkers.
source "$(dirname "$0")/wl_lib.sh"
wl_begin idle sway wtype
wl_start_sway 640x480
lt_plain_data "$E2E_WORK/data" 0000ff 000000 000000 0
wl_pointer_start

shown() { wl_screen_is "$(wl_shot idle HEADLESS-1)" "0 0 255" 0 0 640 480; }
hidden() { ! shown; }
# Connected to the compositor: a socket among its descriptors.
connected() { ls -l "/proc/$PROGRAM_PID/fd" 2>/dev/null | grep -q 'socket:'; }
# since_ms NS: the milliseconds since then.
since_ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

wl_start -idle 2 -data-dir "$E2E_WORK/data"
started=$(date +%s%N)
wl_until 5000 connected || e2e_die "it never connected to sway"
cpu=$(lt_cpu_ms "$PROGRAM_PID")
sleep 1
e2e_check "resident, no surface a second in" hidden
e2e_check "and no CPU spent while it waits (spent $(($(lt_cpu_ms "$PROGRAM_PID") - cpu)) ms)" \
  test $(($(lt_cpu_ms "$PROGRAM_PID") - cpu)) -le 30
wl_until 10000 shown || e2e_die "never shown within 10 s of the start"
e2e_check "shown once the seat was idle for 2 s ($(since_ms "$started") ms after the start)" \
  lt_within "$(since_ms "$started")" 1900 7000

# each_input NAME COMMAND...: the input hides it within 1 s and it lives on, then it shows
# again after another idle period.
each_input() {
  local name=$1 sent
  shift
  "$@"
  sent=$(date +%s%N)
  e2e_check "$name: the surface gone within 1 s" wl_until 1000 hidden
  e2e_log "$name: hidden after $TOOK_MS ms"
  e2e_check "$name: still running" lt_alive "$PROGRAM_PID"
  wl_until 10000 shown || e2e_die "$name: never shown again"
  e2e_check "$name: shown again once idle for 2 s ($(since_ms "$sent") ms after it)" \
    lt_within "$(since_ms "$sent")" 1900 7000
}
each_input "a key" wl_key space
pointer_moves() { wl_pointer by 0 0 && wl_pointer by 20 0; }
each_input "a pointer move" pointer_moves
each_input "a click" wl_pointer click
e2e_check_eq "nothing on stderr" "$(cat "$PROGRAM_ERR")" ""
kill -TERM "$PROGRAM_PID"
lt_wait_exit "$PROGRAM_PID" 5

# Each signal, while it shows and while it waits.
for signal in TERM INT HUP; do
  wl_start -idle 1 -data-dir "$E2E_WORK/data"
  wl_until 10000 shown || e2e_die "SIG$signal run: never shown"
  lt_signal_ends "$signal"
  e2e_check "SIG$signal while showing: the surface gone" wl_until 1000 hidden
  wl_start -idle 600 -data-dir "$E2E_WORK/data"
  wl_until 5000 connected || e2e_die "SIG$signal run: it never connected"
  lt_signal_ends "$signal"
done
