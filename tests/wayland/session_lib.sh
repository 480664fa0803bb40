# Sourced by the cases of how the Wayland program lives in a desktop session (idle, and the
# GNOME and KDE sessions): the idle mode's round of showings, judged the same way on every
# compositor. The case has started its compositor (WL_OUTPUT and WL_SHOOTER set) and names
# how input is given in SL_INPUT (a command: its first word, then "key NAME").
#
# The data folder: backdrop pure blue, overlay pure red (whose fade in the middle shows that
# frames come), no walkers, so "shown" is the output all blue at its edges and "hidden"
# anything else.
declare -F wl_begin >/dev/null || source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wl_lib.sh"

# sl_data: the case's plain data folder, SL_DATA.
sl_data() {
  SL_DATA=$E2E_WORK/data
  lt_plain_data "$SL_DATA" 0000ff ff0000 000000 0
}

sl_shown() { wl_screen_is "$($WL_SHOOTER idle "$WL_OUTPUT")" "0 0 255" 0 0 "$SL_W" "$SL_H"; }
sl_hidden() { ! sl_shown; }
# Connected to the compositor: a socket among the program's descriptors.
sl_connected() { ls -l "/proc/$PROGRAM_PID/fd" 2>/dev/null | grep -q 'socket:'; }
sl_since_ms() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

# sl_wait_shown SECONDS FROM_NS WHAT: waits for the showing; checks that it came no sooner
# than the 2 s idle time after FROM_NS (a little less: the compositor's clock starts first).
sl_wait_shown() {
  local took
  wl_until $(($1 * 1000)) sl_shown || e2e_die "$3: never shown within $1 s"
  took=$(sl_since_ms "$2")
  e2e_check "$3: shown once the seat was idle for 2 s ($took ms after)" lt_within "$took" 1900 $(($1 * 1000))
}

# sl_idle_round W H: `-idle 2` on the output of W x H, just after input: resident and
# hidden at first, shown after 2 s, a key hides it within 1 s (the process stays), shown
# again, then SIGTERM while shown ends it with exit 0 within 500 ms; and one waiting (for
# 600 s), with no CPU spent meanwhile, too.
sl_idle_round() {
  SL_W=$1 SL_H=$2
  local started cpu sent
  # Input first: a compositor that has been idle since it started would show it at once.
  $SL_INPUT key Shift_L
  wl_start -idle 2 -data-dir "$SL_DATA"
  started=$(date +%s%N)
  wl_until 5000 sl_connected || e2e_die "it never connected to the compositor"
  sleep 1
  e2e_check "resident, no surface a second in" sl_hidden
  sl_wait_shown 15 "$started" "the first showing"
  $SL_INPUT key space
  sent=$(date +%s%N)
  e2e_check "a key: the surface gone within 1 s" wl_until 1000 sl_hidden
  e2e_log "a key: hidden after $TOOK_MS ms"
  e2e_check "a key: still running" lt_alive "$PROGRAM_PID"
  sl_wait_shown 15 "$sent" "after the key"
  lt_signal_ends TERM
  e2e_check "SIGTERM while shown: the surface gone" wl_until 1000 sl_hidden
  # Once started (which under load takes a while), a second of waiting costs no CPU.
  wl_start -idle 600 -data-dir "$SL_DATA"
  wl_until 5000 sl_connected || e2e_die "the second run never connected"
  e2e_check "no CPU spent while it waits" wl_until 8000 sl_quiet_second
  e2e_log "a second of waiting cost $SL_CPU ms of CPU"
  lt_signal_ends TERM
}

sl_quiet_second() {
  local before
  before=$(lt_cpu_ms "$PROGRAM_PID")
  sleep 1
  SL_CPU=$(($(lt_cpu_ms "$PROGRAM_PID") - before))
  [ "$SL_CPU" -le 30 ]
}

# sl_later_window_ends_it: a window of another client's (later_window) opened over the
# showing saver; once the compositor has given it the keyboard, the saver ends with exit 0
# within the half second and a little, saying nothing.
sl_later_window_ends_it() {
  local given took
  lt_tool later_window '' "${LT_AS[@]}" env "${WL_ENV[@]}" "$MIRVANE_WL_TOOLS/later_window"
  wl_until 10000 grep -q '^keyboard enter' "$TOOL_OUT" || e2e_die "the later window never got the keyboard"
  given=$(date +%s%N)
  lt_wait_exit "$PROGRAM_PID" 5
  took=$(sl_since_ms "$given")
  e2e_check_eq "a later window with the keyboard: exit code" "$EXIT_CODE" 0
  e2e_check "it ended within 2 s of the window's keyboard ($took ms)" test "$took" -le 2000
  lt_expect_stderr "a later window: nothing on stderr" "$PROGRAM_ERR" ""
  kill -TERM "$TOOL_PID"
}
