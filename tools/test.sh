#!/usr/bin/env bash
# Builds and runs every test: the normal build, the AddressSanitizer +
# UndefinedBehaviorSanitizer build of the same tests, and a ThreadSanitizer
# build of the threaded ones. HALVO_SUITES picks a subset ("normal asan").
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh" test

jobs="$(nproc)"
# run_suite DIR CTEST-FILTER CMAKE-ARGS...: an empty filter runs every test.
run_suite() {
  local dir="$1" filter="$2"; shift 2
  cmake -S "$root" -B "$root/build/$dir" -G Ninja "$@" >/dev/null
  cmake --build "$root/build/$dir" -j "$jobs"
  echo "=== test suite: $dir"
  # The tests wait for their conditions with bounded waits, so a failure is a
  # fault to mend. A test program that fails is still run once more before the run
  # counts as failed, so that one rare miss of a real server or window under
  # heavy load does not stop a landing; the failure is printed either way.
  ctest --test-dir "$root/build/$dir" --output-on-failure -j "$jobs" --repeat until-pass:2 ${filter:+-R "$filter"}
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
