#!/usr/bin/env bash
# mirvane-wayland in a KDE Plasma session (headless KWin 5.27, with the layer shell and
# ext-idle-notify-v1, which the program takes before org_kde_kwin_idle): the idle mode, its
# input from KWin's fake input; a window opened over the saver, which stays under its layer
# surface but takes the keyboard, ends it (exit 0), and in the idle mode ends that showing,
# the next waiting for the user to come back; a touch ends it; with two outputs, the
# keyboard moving between its layer surfaces is no loss; and an output taken away
# (kscreen-doctor) closes that output's surface for good while the other goes on.
source "$(dirname "$0")/session_lib.sh"
source "$(dirname "$0")/kwin_lib.sh"
wl_begin kde_session
wl_start_kwin 1280x720 --output-count 2
sl_data
SL_INPUT=wl_kwin_input
sl_idle_round 1280 720
e2e_check_eq "idle mode: nothing on stderr" "$(cat "$PROGRAM_ERR")" ""

# In the idle mode, a window that takes the keyboard ends the showing but not the program,
# and with the seat idle all along the next showing waits for the user to come back.
$SL_INPUT key Shift_L
wl_start -idle 2 -data-dir "$SL_DATA"
wl_until 15000 sl_shown || e2e_die "idle mode: never shown"
lt_tool later_window '' "${LT_AS[@]}" env "${WL_ENV[@]}" "$MIRVANE_WL_TOOLS/later_window"
wl_until 10000 grep -q '^keyboard enter' "$TOOL_OUT" || e2e_die "the later window never got the keyboard"
e2e_check "idle mode, a later window: the showing ends within 2 s" wl_until 2000 sl_hidden
sleep 4
e2e_check "not shown again while nobody came back (4 s, two idle times)" sl_hidden
e2e_check "still running" lt_alive "$PROGRAM_PID"
$SL_INPUT key Shift_L
sent=$(date +%s%N)
sl_wait_shown 15 "$sent" "the user back and gone again"
kill -TERM "$TOOL_PID"
lt_signal_ends TERM

# full_screen_shown: -fullscreen, until both outputs are covered, then 1.5 s more: the
# keyboard goes to one layer surface of ours, then may move to the other.
full_screen_shown() {
  SL_W=1280 SL_H=720
  wl_start -fullscreen -data-dir "$SL_DATA"
  WL_OUTPUT=Virtual-0 wl_until 20000 sl_shown || e2e_die "-fullscreen never covered Virtual-0"
  WL_OUTPUT=Virtual-1 wl_until 10000 sl_shown || e2e_die "-fullscreen never covered Virtual-1"
}

full_screen_shown
sleep 1.5
e2e_check "two outputs covered: still running 1.5 s on" lt_alive "$PROGRAM_PID"
sl_later_window_ends_it

full_screen_shown
wl_kwin_input touch 640 360
lt_expect_exit "a touch ends it" "$PROGRAM_PID" 2 0

# An output taken away: its layer surface is closed with it and not made again; the saver
# goes on over the output left.
full_screen_shown
wl_kscreen output.Virtual-1.disable
wl_until 10000 test "$(wl_output_globals)" -eq 1 || e2e_die "KWin kept both outputs"
e2e_log "KWin has one output left: $(wl_kwin_outputs)"
e2e_check "one output taken away: still running" lt_alive "$PROGRAM_PID"
WL_OUTPUT=Virtual-0
e2e_check "frames still come on Virtual-0" wl_fade_moves 5 Virtual-0 1280 720
lt_signal_ends TERM
