#!/usr/bin/env bash
# Builds and runs every test: the normal build, the AddressSanitizer +
# UndefinedBehaviorSanitizer build of the same tests, and a ThreadSanitizer
# build of the threaded ones. HALVO_SUITES picks a subset ("normal asan").
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh" test

# HALVO_JOBS: parallel builds and test programs (default: every core).
jobs="${HALVO_JOBS:-$(nproc)}"
# run_suite DIR CTEST-FILTER CMAKE-ARGS...: an empty filter runs every test.
run_suite() {
  local dir="$1" filter="$2"; shift 2
  cmake -S "$root" -B "$root/build/$dir" -G Ninja "$@" >/dev/null
  cmake --build "$root/build/$dir" -j "$jobs"
  echo "=== test suite: $dir"
  # The tests wait for their conditions with bounded waits: a test that fails
  # once is a fault to mend, never run again to pass.
  ctest --test-dir "$root/build/$dir" --output-on-failure -j "$jobs" ${filter:+-R "$filter"}
}

suites="${HALVO_SUITES:-normal asan tsan}"
for s in $suites; do
  case "$s" in
    normal) run_suite normal "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHALVO_BUILD_UI=ON ;;
    asan)   ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
              run_suite asan "" -DCMAKE_BUILD_TYPE=Debug -DHALVO_SANITIZE=ON -DHALVO_BUILD_UI=ON ;;
    tsan)   # ThreadSanitizer where threads meet: sessions, logs, the engine, the queue and the hand-off.
            TSAN_OPTIONS=halt_on_error=1 run_suite tsan "^(net|log|engine|queue|handoff)$" -DCMAKE_BUILD_TYPE=Debug -DHALVO_TSAN=ON ;;
    *) echo "unknown suite $s" >&2; exit 2 ;;
  esac
done
case " $suites " in *" normal "*) "$root/tools/check-install.sh" ;; esac  # the README's install, as written
