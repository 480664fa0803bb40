#!/usr/bin/env bash
# Pacing: a frame is shown once it is due and once sway has called back for the last, so
# -delay is the period wherever it is longer than the refresh and the refresh where it is
# not. sway's headless output draws every 16 ms, yet -delay 30000 presents every 30 ms, not
# on the refresh (33.3 or 32 ms apart), and -delay 100000 ten frames a second; -delay 0 gives
# one frame per refresh, never more; and at -delay 100000 the program spends well under the
# CPU time it spends at -delay 0, over the same 3 s after start-up. Frames are counted from
# outside by the frame counter (bench/frame_counter.c, preloaded), which times each
# eglSwapBuffers.
#
# On a loaded machine a few frames come late whatever the program does: one late frame makes
# two intervals wrong, and one more than a period late starts the count again from then, so
# the rate and the mean lose time too. The median interval is what such frames leave alone,
# and it is what is judged; the rate, the mean and the spread are logged. It still sees
# every fault that moves the frames off the period: frames on the refresh (32 or 33.3 ms
# apart at -delay 30000), the drawing time added to the wait, or frames never waiting for
# the compositor.
source "$(dirname "$0")/wl_lib.sh"
wl_begin pacing sway python3
[ -r "${MIRVANE_FRAME_COUNTER:-}" ] || e2e_die "the frame counter '${MIRVANE_FRAME_COUNTER:-}' is missing; build it with scripts/build"
wl_start_sway 320x240

# run_at DELAY COLOUR: a run at that delay with a backdrop of its own, for 4 s after its
# first frame; sets CPU_MS, over the 3 s from 1 s after the first frame, and FRAMES, "rate
# mean median spread": the presents a second and the mean, median and spread of their
# intervals in ms, from 1 s to 3.5 s after the first present (the counter's clock is the
# monotonic one).
run_at() {
  local log=$E2E_WORK/runtime/frames.$1
  lt_plain_data "$E2E_WORK/data$1" "$2" 000000 ffffff 20
  LT_ENV=(LD_PRELOAD="$MIRVANE_FRAME_COUNTER" MIRVANE_FRAME_LOG="$log")
  wl_start -fullscreen -delay "$1" -data-dir "$E2E_WORK/data$1"
  wl_wait_output 20 "$(printf '%d %d %d' "0x${2:0:2}" "0x${2:2:2}" "0x${2:4:2}")" HEADLESS-1 320 240 ||
    e2e_die "-delay $1: no frame within 20 s"
  e2e_sleep_until_drawn_plus 1
  lt_cpu_then_end 3 "-delay $1"
  FRAMES=$(python3 - "$log" <<'PY'
import statistics, struct, sys
data = open(sys.argv[1], "rb").read()
count = struct.unpack_from("<Q", data)[0]
times = [ns for ns, call in (struct.unpack_from("<qI", data, 8 + 16 * i) for i in range(count)) if call == 2]
start = times[0] + 10**9
times = [ns for ns in times if start <= ns < start + 25 * 10**8]
gaps = [(b - a) / 1e6 for a, b in zip(times, times[1:])]
print("%.1f %.2f %.2f %.2f" % (len(times) / 2.5, statistics.mean(gaps), statistics.median(gaps), statistics.pstdev(gaps)))
PY
)
  e2e_log "-delay $1: $CPU_MS ms of CPU; presents (a second, mean, median and spread of the intervals in ms): $FRAMES"
}

run_at 30000 00ff00
read -r rate mean median spread <<<"$FRAMES"
e2e_check "-delay 30000: a median interval of $median ms (30 wanted, not 32 or more)" lt_within "$median" 29 31
run_at 100000 0000ff
paced=$CPU_MS
read -r rate mean median spread <<<"$FRAMES"
e2e_check "-delay 100000: a median interval of $median ms (100 wanted)" lt_within "$median" 99 101
run_at 0 ff0000
read -r rate mean median spread <<<"$FRAMES"
# Not waiting for sway would give hundreds a second; every other refresh, 32 ms apart.
e2e_check "-delay 0: one frame per refresh, a median interval of $median ms (16 to 22 wanted)" \
  lt_within "$median" 15.8 22
e2e_log "CPU over 3 s: $paced ms at -delay 100000, $CPU_MS ms at -delay 0"
e2e_check "-delay 100000 uses well under a quarter of the CPU of -delay 0 ($paced ms against $CPU_MS ms)" \
  test $((paced * 4)) -lt "$CPU_MS"
