#!/usr/bin/env bash
# Builds the release configuration with the benchmarks and prints their tables:
# the queue text micro benchmarks, then halvo-get against curl, wget and
# aria2c on a loopback nginx. Usage: tools/bench.sh [--runs N] [more options of bench/compare.py]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh" test

missing=()
for p in curl wget aria2 time openssl; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_BUILD_TESTS=OFF \
  -DHALVO_BUILD_BENCH=ON -DHALVO_BUILD_UI=ON >/dev/null
cmake --build "$build" -j 8 --target halvo-get halvo bench_queue_text bench_queue_import

echo "=== queue text of 10000 downloads"
"$build/bench/bench_queue_text" --benchmark_min_time=0.2
echo
echo "=== a URL list of 10000 and of 20000 addresses added to the queue"
"$build/bench/bench_queue_import"
echo
echo "=== downloads from nginx on 127.0.0.1 (medians)"
/usr/bin/python3 "$root/bench/compare.py" --halvo-get "$build/app/halvo-get" "$@"
echo
echo "=== several connections per file (farm-bench, medians)"
/usr/bin/python3 "$root/bench/pieces_bench.py" --halvo-get "$build/app/halvo-get"
echo
echo "=== the desktop program with 10000 downloads (a display of its own)"
/usr/bin/python3 "$root/bench/desktop_bench.py" --halvo "$build/app/halvo"
echo
echo "=== the desktop program with 100000 downloads: the idle CPU stays as low"
/usr/bin/python3 "$root/bench/desktop_bench.py" --halvo "$build/app/halvo" --downloads 100000
