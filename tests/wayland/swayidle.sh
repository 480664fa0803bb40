#!/usr/bin/env bash
# The README's way to run it: swayidle runs `mirvane-wayland -fullscreen` once the seat has
# been idle for the timeout (here 1 s), and waits for it (-w). The saver does not start
# before the timeout, covers the output within 5 s of it, and a key press ends it with
# exit 0. Backdrop pure blue, no overlay, no walkers.
source "$(dirname "$0")/wl_lib.sh"
wl_begin swayidle sway swayidle wtype
wl_start_sway 640x480
lt_plain_data "$E2E_WORK/data" 0000ff 000000 000000 0
status=$E2E_WORK/runtime/status
command="$MIRVANE_RUNNER $MIRVANE_PROGRAM -fullscreen -data-dir $E2E_WORK/data 2>$E2E_WORK/runtime/saver.err; echo \$? >$status"

# When a process started, in clock ticks since boot.
started_ticks() {
  local stat fields
  read -r stat <"/proc/$1/stat"
  stat=${stat##*) }
  read -ra fields <<<"$stat"
  echo "${fields[19]}"
}

wl_as swayidle -w timeout 1 "$command" >>"$E2E_OUT/swayidle.log" 2>&1 &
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
wl_key space
deadline=$((SECONDS + 2))
while lt_alive "$saver" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
e2e_check "a key ends the saver within 2 s" eval '! lt_alive "$saver"'
deadline=$((SECONDS + 2))
until [ -s "$status" ] || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.05; done
e2e_check_eq "its exit status" "$(cat "$status" 2>/dev/null)" 0
cp "$E2E_WORK/runtime/saver.err" "$E2E_OUT/saver.err" 2>/dev/null
e2e_check "nothing on its stderr" test ! -s "$E2E_WORK/runtime/saver.err"

# swayidle starts it again after the next idle second: held still, it and whatever it
# started are ended by their ids.
kill -STOP "$swayidle"
for pid in $(wl_descendants "$swayidle" | cut -d' ' -f1); do kill -TERM "$pid" 2>/dev/null; done
kill -TERM "$swayidle"
kill -CONT "$swayidle"
