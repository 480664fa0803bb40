#!/usr/bin/env bash
# mirvane-wayland in a GNOME session (headless mutter 43, which has no layer shell and no idle
# protocol): the idle mode through GNOME's idle monitor on the session bus, its input from
# RemoteDesktop; two full-screen toplevels, the second of which takes "activated" from the
# first, keep it running; a window opened over the saver that takes the keyboard ends it
# (exit 0); a touch ends it; and the keyboard going away with its input device is no loss.
source "$(dirname "$0")/session_lib.sh"
source "$(dirname "$0")/mutter_lib.sh"
wl_begin gnome_session
wl_start_mutter 1280x720
mutter_control=$TOOL_PID
sl_data
SL_INPUT=wl_mutter
sl_idle_round 1280 720
e2e_check_eq "idle mode: nothing on stderr" "$(cat "$PROGRAM_ERR")" ""

# full_screen_shown W H: -fullscreen, until the output is covered.
full_screen_shown() {
  SL_W=$1 SL_H=$2
  wl_start -fullscreen -data-dir "$SL_DATA"
  wl_until 20000 sl_shown || e2e_die "-fullscreen never covered $WL_OUTPUT"
}

# A window of another's, opened over the saver: once mutter has given it the keyboard, the
# saver ends with exit 0 within the half second and a little.
full_screen_shown 1280 720
sl_later_window_ends_it

full_screen_shown 1280 720
wl_mutter touch 640 360
lt_expect_exit "a touch ends it" "$PROGRAM_PID" 2 0

# Two monitors: two toplevels, and mutter takes "activated" from the first as it maps the
# second; that is no loss.
wl_mutter add 800x600 || e2e_die "mutter added no monitor"
second=$ANSWER
full_screen_shown 1280 720
SL_W=800 SL_H=600 WL_OUTPUT=$second wl_until 10000 sl_shown || e2e_fail "the second monitor never covered"
sleep 1.5
e2e_check "two monitors covered: still running 1.5 s on" lt_alive "$PROGRAM_PID"
kill -TERM "$PROGRAM_PID"
lt_wait_exit "$PROGRAM_PID" 5
wl_mutter remove "$second"

# The keyboard unplugged: ending the RemoteDesktop session takes its devices away, and mutter
# sends the saver a leave and then a seat without a keyboard.
full_screen_shown 1280 720
kill -TERM "$mutter_control"
has_keyboard() { wl_as weston-info 2>/dev/null | grep 'capabilities:' | grep -q keyboard; }
wl_until 10000 eval '! has_keyboard' || e2e_die "the seat kept its keyboard"
e2e_log "the seat has no keyboard"
sleep 1.5
e2e_check "the keyboard gone with its device: still running 1.5 s on" lt_alive "$PROGRAM_PID"
lt_signal_ends TERM
