#!/usr/bin/env bash
# Installs the Debian packages that a build (and optionally the tests) needs,
# only when some are missing. Usage: tools/install-deps.sh [build|test|all]
set -euo pipefail
what="${1:-build}"

build_pkgs=(g++ cmake ninja-build pkg-config libsodium-dev libcanberra-dev)
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev nginx-light tinyproxy python3-pyftpdlib)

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
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
