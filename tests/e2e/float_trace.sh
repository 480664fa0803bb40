#!/usr/bin/env bash
# The Windows build computes the scene's floats as the native build does: scene_float_trace,
# built both ways from the same sources, prints the same lines bit for bit (ripple sheets,
# walkers stepping onto the edges, ticks carrying the phase and the fade). The same code
# built for the x87 unit, GCC's default for i686, does not: a walker that lands on the edge
# at 2.5 only after rounding is wrapped, and the sheets' middle edge is -1.7e-16, not 0.
source "$(dirname "$0")/e2e_lib.sh"
e2e_begin float_trace
native=${MIRVANE_NATIVE_DIR:-$MIRVANE_ROOT/build/native}/tests/scene_float_trace
windows=$MIRVANE_WIN32_DIR/tests/e2e/scene_float_trace.exe
x87=$MIRVANE_WIN32_DIR/tests/e2e/scene_float_trace_x87.exe
for program in "$native" "$windows" "$x87"; do
  [ -f "$program" ] || e2e_die "missing $program (scripts/build builds it)"
done

"$native" >"$E2E_OUT/native.txt" 2>"$E2E_OUT/native.log" || e2e_die "the native trace failed; see $E2E_OUT/native.log"
# trace NAME EXE: runs the Windows trace in the prefix; the lines it printed go to NAME.txt.
trace() {
  timeout "$E2E_RUN_LIMIT" wine "$2" 2>"$E2E_OUT/$1.log" | tr -d '\r' >"$E2E_OUT/$1.txt"
  local status=${PIPESTATUS[0]}
  e2e_check_eq "$1 trace's exit code" "$status" 0
}
trace sse2 "$windows"
trace x87 "$x87"

lines=$(wc -l <"$E2E_OUT/native.txt")
e2e_check "the trace has lines of each kind ($lines)" \
  test "$(cut -d' ' -f1 "$E2E_OUT/native.txt" | sort -u | tr '\n' ' ')" = "move sheets tick "
# differing NAME: the native lines NAME.txt has otherwise, counted by kind.
differing() {
  diff "$E2E_OUT/native.txt" "$E2E_OUT/$1.txt" | sed -n 's/^< \([a-z]*\) .*/\1/p' | sort | uniq -c | tr -s ' \n' ' '
}
if cmp -s "$E2E_OUT/native.txt" "$E2E_OUT/sse2.txt"; then
  e2e_pass "the Windows build's $lines lines are the native build's"
else
  e2e_fail "the Windows build differs from the native build:$(differing sse2); first lines:"
  diff "$E2E_OUT/native.txt" "$E2E_OUT/sse2.txt" | head -n 12
fi

# What SSE2 changes. Move lines: heading, steps, start, x, y (float bits). At 2.49 a walker
# two steps from the right edge lands on 2.5 once the sum is rounded; the x87 unit compares
# the sum before rounding, finds it past the edge and wraps it to -2.5.
e2e_log "the x87 build differs from the native build in:$(differing x87)"
wrap=$(grep -m1 '^move 1 2 401f5c29 ' "$E2E_OUT/native.txt")
e2e_check_eq "native: 2.49 + 2 steps right stays at 2.5" "$(cut -d' ' -f5 <<<"$wrap")" 40200000
e2e_check_eq "x87: the same move wraps to -2.5" \
  "$(grep -m1 '^move 1 2 401f5c29 ' "$E2E_OUT/x87.txt" | cut -d' ' -f5)" c0200000
sheets72() { grep '^sheets 72 ' "$E2E_OUT/$1.txt"; }
e2e_check "x87: the sheets of 72 strips differ" test "$(sheets72 native)" != "$(sheets72 x87)"
