#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 60). Fails on a
# crash, a sanitizer report, a broken round trip, an input slower than 1 s or
# memory above 2 GiB; the input that did it is kept in build/fuzz/findings/.
# The corpus grows in build/fuzz/corpus/, so later runs start from it.
#   HALVO_FUZZ_JOBS     targets run at once (default: the cores, at most 6)
#   HALVO_FUZZ_TARGETS  a subset of the targets ("url base64")
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
case "$seconds" in ''|*[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;; esac
"$root/tools/install-deps.sh" fuzz

build="$root/build/fuzz"
cores="$(nproc)"
jobs="${HALVO_FUZZ_JOBS:-$(( cores < 6 ? cores : 6 ))}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DHALVO_FUZZ=ON -DHALVO_BUILD_TESTS=OFF >/dev/null
src="$root/tests/fuzz"
targets="${HALVO_FUZZ_TARGETS:-$(cd "$src" && ls *_fuzz.cpp | sed 's/_fuzz\.cpp$//')}"
# Only the targets and what they link, not the programs.
cmake --build "$build" -j "$cores" --target $(for t in $targets; do printf 'fuzz_%s ' "$t"; done)
mkdir -p "$build/findings" "$build/logs"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
symbolizer="$(command -v llvm-symbolizer-14 || true)"
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"

# run_target NAME: one libFuzzer run; its log in build/fuzz/logs/NAME.log.
run_target() {
  local name="$1" corpus="$build/corpus/$1" dict=()
  mkdir -p "$corpus"
  [ -f "$src/dict/$name.dict" ] && dict=(-dict="$src/dict/$name.dict")
  "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
    -malloc_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/$name-" \
    "${dict[@]}" "$corpus" "$src/corpus/$name" >"$build/logs/$name.log" 2>&1
}

echo "=== fuzzing $(echo $targets | wc -w) targets for ${seconds} s each, $jobs at once"
declare -A pid_of=()
failed=()
reap() {  # waits for one finished run and records its result
  local done_pid status=0 name
  wait -n -p done_pid || status=$?
  for name in "${!pid_of[@]}"; do
    if [ "${pid_of[$name]}" = "$done_pid" ]; then
      unset "pid_of[$name]"
      local stats
      stats="$(grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$build/logs/$name.log" \
               | sed 's/^stat:://' | tr -s ' \n' '  ')"
      if [ "$status" -eq 0 ]; then
        echo "ok      $name  $stats"
      else
        echo "FAILED  $name (exit $status)  $stats"
        failed+=("$name")
      fi
    fi
  done
}
for name in $targets; do
  [ -x "$build/tests/fuzz/fuzz_$name" ] || { echo "no fuzz target $name" >&2; exit 2; }
  while [ "${#pid_of[@]}" -ge "$jobs" ]; do reap; done
  run_target "$name" &
  pid_of[$name]=$!
done
while [ "${#pid_of[@]}" -gt 0 ]; do reap; done

if [ "${#failed[@]}" -gt 0 ]; then
  for name in "${failed[@]}"; do
    echo "--- $name: last lines of build/fuzz/logs/$name.log"
    tail -n 40 "$build/logs/$name.log"
  done
  echo "findings kept in $build/findings/" >&2
  exit 1
fi
echo "=== no finding"
