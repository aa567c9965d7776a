#!/usr/bin/env bash
# Builds Halvo and runs it with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh" build
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/release" -j "$(nproc)"
if [ -x "$root/build/release/app/halvo-get" ]; then
  exec "$root/build/release/app/halvo-get" "$@"
fi
echo "Halvo's core libraries are built in build/release; the program itself is not there yet."
