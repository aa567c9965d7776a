#!/usr/bin/env bash
# Installs the Debian packages that a build (and optionally the tests) needs,
# only when some are missing. Usage: tools/install-deps.sh [build|test|all]
set -euo pipefail
what="${1:-build}"

build_pkgs=(g++ cmake ninja-build pkg-config libsodium-dev libcanberra-dev libwxgtk3.2-dev libgtk-3-dev)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev nginx-light tinyproxy python3-pyftpdlib
           ftp-proxy squid)

pkgs=("${build_pkgs[@]}")
case "$what" in
  build) ;;
  test|all) pkgs+=("${test_pkgs[@]}") ;;
  *) echo "usage: $0 [build|test|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing Debian packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# The tests start their own servers on loopback; keep the packages' system
# services (squid on every address, nginx) from starting on install.
held_back=""
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee /usr/sbin/policy-rc.d >/dev/null
  $sudo chmod 755 /usr/sbin/policy-rc.d
  held_back=1
fi
cleanup() { [ -n "$held_back" ] && $sudo rm -f /usr/sbin/policy-rc.d; }
trap cleanup EXIT
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
