#!/usr/bin/env bash
# One reliability check, as CTest runs it:
#   reliability.sh sanitize BINARY [ARGS]   the binary under ASan, UBSan and LeakSanitizer
#   reliability.sh valgrind BINARY [ARGS]   the binary under memcheck: no error, no leak
#   reliability.sh fuzz BINARY FUZZDIR TARGET WORKDIR SECONDS
#                                           libFuzzer from the saved inputs for SECONDS
#   reliability.sh replay BINARY FUZZDIR TARGET
#                                           every saved input once
# A missing binary is a failure, never a pass.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=${1:?mode}
binary=${2:?binary}
shift 2

if [ ! -x "$binary" ]; then
  echo "reliability: $binary is missing; build it with scripts/build" >&2
  exit 1
fi

# The sanitizer options are built into the binaries (sanitizer_defaults.cpp).
# Mesa's shader cache thread can leave LeakSanitizer (LLVM 14) a bogus dynamic TLS range that
# it crashes on at exit ("Tracer caught signal 11"), depending only on how the run's memory
# falls; the cache means nothing to what these runs check.
export MESA_SHADER_CACHE_DISABLE=true
[ -x /usr/lib/llvm-14/bin/llvm-symbolizer ] && export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

# The saved inputs of one target: the seeds and the inputs that once found a fault.
saved_inputs() {
  local fuzzdir=$1 target=$2 kind
  for kind in corpus regressions; do
    [ -d "$fuzzdir/$kind/$target" ] && echo "$fuzzdir/$kind/$target"
  done
}

case "$mode" in
  sanitize)
    exec "$binary" "$@"
    ;;
  valgrind)
    # Debug information kept for libraries unloaded before the end (the GL driver goes when
    # the X display closes), so suppressions can still name them.
    exec valgrind --quiet --error-exitcode=99 --exit-on-first-error=no --keep-debuginfo=yes \
      --leak-check=full --show-leak-kinds=definite,indirect,possible \
      --errors-for-leak-kinds=definite,indirect,possible \
      --suppressions="$here/valgrind.supp" --num-callers=40 "$binary" "$@"
    ;;
  fuzz)
    fuzzdir=$1 target=$2 work=$3 seconds=$4
    # New inputs go to the work corpus in the build tree, never into the repository.
    mkdir -p "$work/corpus" "$work/artifacts"
    mapfile -t seeds < <(saved_inputs "$fuzzdir" "$target")
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" "${seeds[@]}" &
    fuzzer=$!
    wait "$fuzzer"
    status=$?
    # A crash skips the fuzzer's own clean-up of its scratch files.
    rm -rf /dev/shm/mirvane-fuzz-"$fuzzer"-* /tmp/mirvane-fuzz-"$fuzzer"-*
    if [ "$status" -ne 0 ]; then
      echo "reliability: fuzz.$target found a fault; the input is in $work/artifacts/." >&2
      echo "Keep it as a regression: copy it into $fuzzdir/regressions/$target/." >&2
    fi
    exit "$status"
    ;;
  replay)
    fuzzdir=$1 target=$2
    # Files, not directories: libFuzzer then runs each once and stops.
    mapfile -t inputs < <(saved_inputs "$fuzzdir" "$target" | xargs -r -I{} find {} -type f | sort)
    if [ ${#inputs[@]} -eq 0 ]; then
      echo "reliability: no saved inputs for $target under $fuzzdir" >&2
      exit 1
    fi
    exec "$binary" "${inputs[@]}"
    ;;
  *)
    echo "usage: reliability.sh sanitize|valgrind|fuzz|replay BINARY ..." >&2
    exit 2
    ;;
esac
