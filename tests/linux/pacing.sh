#!/usr/bin/env bash
# Pacing: at -delay 100000 (10 frames a second) the program spends well under the CPU time
# it spends at -delay 0 (as fast as it can draw), measured over the same 3 s after start-up.
source "$(dirname "$0")/linux_lib.sh"
lt_begin pacing
lt_start_x 320x240
lt_plain_data "$E2E_WORK/blue" 0000ff ff0000 ffffff 20
lt_plain_data "$E2E_WORK/green" 00ff00 ff0000 ffffff 20
lt_window 320 240 --gl

# cpu_at DELAY DATA "R G B": the CPU time, in ms, from 1 s after the first frame to 3 s
# later. Each run has a backdrop colour of its own, so its first frame is told from the last
# run's.
cpu_at() {
  lt_start -window-id "$WINDOW" -data-dir "$E2E_WORK/$2" -delay "$1"
  lt_wait_colour "$WINDOW" 20 "$3" 0 0 16 16 || e2e_die "-delay $1: no frame within 20 s"
  e2e_sleep_until_drawn_plus 1
  lt_cpu_then_end 3 "-delay $1"
}

cpu_at 100000 blue "0 0 255"
paced=$CPU_MS
cpu_at 0 green "0 255 0"
flat_out=$CPU_MS
e2e_log "CPU over 3 s: $paced ms at -delay 100000, $flat_out ms at -delay 0"
e2e_check "-delay 100000 uses well under a quarter of the CPU of -delay 0 ($paced ms against $flat_out ms)" \
  test $((paced * 4)) -lt "$flat_out"
