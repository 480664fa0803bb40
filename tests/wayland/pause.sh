#!/usr/bin/env bash
# A pause, as a locker may make one: SIGSTOP, 3 s, SIGCONT. The animation goes on from where
# it stopped instead of jumping ahead by the 3 s, and the compositor keeps the last frame
# meanwhile. Backdrop pure blue, overlay pure red, no walkers: the overlay's fade, 1/8 a
# second, is the clock.
source "$(dirname "$0")/wl_lib.sh"
wl_begin pause sway
wl_start_sway 320x240
lt_plain_data "$E2E_WORK/data" 0000ff ff0000 000000 0
fade() { lt_fade "$(wl_shot fade HEADLESS-1)" 140 100 40 40; }
plus() { awk -v f="$1" -v d="$2" 'BEGIN { print f + d }'; }

wl_start -fullscreen -data-dir "$E2E_WORK/data"
wl_wait_output 20 "0 0 255" HEADLESS-1 320 240 || e2e_die "no frame within 20 s"
e2e_sleep_until_drawn_plus 1.5
kill -STOP "$PROGRAM_PID"
sleep 0.1
stopped=$(fade)
sleep 3
still=$(fade)
e2e_check "nothing drawn while stopped (fade $stopped, 3 s later $still)" \
  lt_within "$still" "$(plus "$stopped" -0.005)" "$(plus "$stopped" 0.005)"
kill -CONT "$PROGRAM_PID"
continued_ns=$(date +%s%N)
sleep 0.3
resumed=$(fade)
resumed_after=$(e2e_now_since "$continued_ns")
# A jump by the paused time would add 3/8 to the fade.
e2e_check "fade goes on from $stopped: $resumed ${resumed_after} s after SIGCONT" \
  lt_within "$resumed" "$stopped" "$(awk -v f="$stopped" -v t="$resumed_after" 'BEGIN { print f + t / 8 + 0.05 }')"
sleep 1
later=$(fade)
e2e_check "and at its pace: 1 s on, $later (1/8 more than $resumed)" \
  lt_within "$later" "$(plus "$resumed" 0.075)" "$(plus "$resumed" 0.175)"
kill -TERM "$PROGRAM_PID"
lt_expect_exit "exit code after SIGTERM" "$PROGRAM_PID" 5 0
