#!/usr/bin/env bash
# A pause, as lockers make one while their unlock dialog shows: SIGSTOP, 3 s, SIGCONT. The
# animation goes on from where it stopped instead of jumping ahead by the 3 s. Backdrop pure
# blue, overlay pure red, no walkers: the overlay's fade, 1/8 a second, is the clock.
source "$(dirname "$0")/linux_lib.sh"
lt_begin pause
lt_start_x 320x240
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0
lt_window 320 240 --gl
centre="140 100 40 40"

lt_start -window-id "$WINDOW" -data-dir "$E2E_WORK/data"
lt_wait_colour "$WINDOW" 20 "0 0 255" 0 0 20 20 || e2e_die "no frame within 20 s"
e2e_sleep_until_drawn_plus 1.5
kill -STOP "$PROGRAM_PID"
# The last frame before the stop stays in the window.
sleep 0.1
# shellcheck disable=SC2086
stopped=$(lt_fade "$WINDOW" $centre)
sleep 3
# shellcheck disable=SC2086
still=$(lt_fade "$WINDOW" $centre)
e2e_check "nothing drawn while stopped (fade $stopped, 3 s later $still)" \
  lt_within "$still" "$(awk -v f="$stopped" 'BEGIN { print f - 0.005 }')" "$(awk -v f="$stopped" 'BEGIN { print f + 0.005 }')"
kill -CONT "$PROGRAM_PID"
continued_ns=$(date +%s%N)
sleep 0.3
# shellcheck disable=SC2086
resumed=$(lt_fade "$WINDOW" $centre)
resumed_after=$(e2e_now_since "$continued_ns")
# A jump by the paused time would add 3/8 to the fade.
e2e_check "fade goes on from $stopped: $resumed ${resumed_after} s after SIGCONT" \
  lt_within "$resumed" "$stopped" "$(awk -v f="$stopped" -v t="$resumed_after" 'BEGIN { print f + t / 8 + 0.05 }')"
sleep 1
# shellcheck disable=SC2086
later=$(lt_fade "$WINDOW" $centre)
e2e_check "and at its pace: 1 s on, $later (1/8 more than $resumed)" \
  lt_within "$later" "$(awk -v f="$resumed" 'BEGIN { print f + 0.125 - 0.05 }')" "$(awk -v f="$resumed" 'BEGIN { print f + 0.125 + 0.05 }')"

kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
