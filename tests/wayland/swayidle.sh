#!/usr/bin/env bash
# The README's way to run it: swayidle runs `mirvane-wayland -fullscreen` once the seat has
# been idle for the timeout (here 1 s), and waits for it (-w). The saver does not start
# before the timeout, covers the output within 5 s of it, and a key press ends it with
# exit 0. A later timeout's command (the README's swaylock, here one that notes its time)
# waits for the saver too, then runs as soon as the saver has ended: away long enough, the
# user who ends the saver finds the lock. Backdrop pure blue, no overlay, no walkers.
source "$(dirname "$0")/wl_lib.sh"
wl_begin swayidle sway swayidle wtype
wl_start_sway 640x480
lt_plain_data "$E2E_WORK/data" 0000ff 000000 000000 0
status=$E2E_WORK/runtime/status
command="$MIRVANE_RUNNER $MIRVANE_PROGRAM -fullscreen -data-dir $E2E_WORK/data 2>$E2E_WORK/runtime/saver.err; echo \$? >$status"
locked=$E2E_WORK/runtime/locked

# When a process started, in clock ticks since boot.
started_ticks() {
  local stat fields
  read -r stat <"/proc/$1/stat"
  stat=${stat##*) }
  read -ra fields <<<"$stat"
  echo "${fields[19]}"
}

"${LT_AS[@]}" env "${WL_ENV[@]}" swayidle -w timeout 1 "$command" timeout 3 "date +%s%N >$locked" \
  >>"$E2E_OUT/swayidle.log" 2>&1 &
swayidle=$!
LT_WINDOW_PIDS+=("$swayidle")
sleep 0.5
e2e_check_eq "no saver half a second in" "$(wl_descendants "$swayidle" mirvane-wayland)" ""
saver=""
deadline=$((SECONDS + 10))
until [ -n "$saver" ]; do
  saver=$(wl_descendants "$swayidle" mirvane-wayland | cut -d' ' -f1)
  [ "$SECONDS" -lt "$deadline" ] || e2e_die "swayidle started no saver within 10 s (see $E2E_OUT/swayidle.log)"
  sleep 0.05
done
e2e_log "the saver is pid $saver: $(tr '\0' ' ' <"/proc/$saver/cmdline")"
after=$(awk -v a="$(started_ticks "$swayidle")" -v b="$(started_ticks "$saver")" -v hz="$(getconf CLK_TCK)" \
  'BEGIN { printf "%.2f\n", (b - a) / hz }')
e2e_check "the saver started after the 1 s timeout ($after s after swayidle)" lt_within "$after" 0.95 5
wl_wait_output 5 "0 0 255" HEADLESS-1 640 480 || e2e_fail "the saver did not cover the output within 5 s"
# Past the later timeout, whose command must wait.
since_swayidle() {
  awk -v a="$(started_ticks "$swayidle")" -v hz="$(getconf CLK_TCK)" '{ printf "%.2f\n", ($1 * hz - a) / hz }' /proc/uptime
}
until lt_within "$(since_swayidle)" 3.5 1000; do sleep 0.1; done
e2e_check "the later timeout's command waits while the saver runs" test ! -e "$locked"
key_ns=$(date +%s%N)
wl_key space
deadline=$((SECONDS + 2))
while lt_alive "$saver" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
e2e_check "a key ends the saver within 2 s" eval '! lt_alive "$saver"'
deadline=$((SECONDS + 2))
until [ -s "$status" ] || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.05; done
e2e_check_eq "its exit status" "$(cat "$status" 2>/dev/null)" 0
cp "$E2E_WORK/runtime/saver.err" "$E2E_OUT/saver.err" 2>/dev/null
e2e_check "nothing on its stderr" test ! -s "$E2E_WORK/runtime/saver.err"
deadline=$((SECONDS + 2))
until [ -s "$locked" ] || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.05; done
e2e_check "then the later timeout's command runs, within 2 s of the key" test -s "$locked"
e2e_check "after the key" test "$(cat "$locked" 2>/dev/null || echo 0)" -gt "$key_ns"

# swayidle starts it again after the next idle second: held still, it and whatever it
# started are ended by their ids.
kill -STOP "$swayidle"
for pid in $(wl_descendants "$swayidle" | cut -d' ' -f1); do kill -TERM "$pid" 2>/dev/null; done
kill -TERM "$swayidle"
kill -CONT "$swayidle"
