#!/usr/bin/env bash
# Builds Halvo and runs it with the given arguments: the desktop program when
# a display is there, the console front end halvo-get otherwise.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-deps.sh" build
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_BUILD_TESTS=OFF \
  -DHALVO_BUILD_UI=ON >/dev/null
cmake --build "$root/build/release" -j "$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/release/app/halvo" "$@"
fi
exec "$root/build/release/app/halvo-get" "$@"
