#!/usr/bin/env bash
# Installs the Debian packages that a build (and optionally the tests) needs,
# only when some are missing, and for the tests Firefox's extension checker
# (web-ext, from the npm registry) into packaging/web-ext/.
# Usage: tools/install-deps.sh [build|test|package|fuzz|all]
set -euo pipefail
what="${1:-build}"

build_pkgs=(g++ cmake ninja-build pkg-config python3 libsodium-dev libcanberra-dev libssl-dev nlohmann-json3-dev libc-ares-dev libexpat1-dev
            libwxgtk3.2-dev libgtk-3-dev wx3.2-i18n adwaita-icon-theme)
# The desktop tests: a display, a window manager and a tray of their own,
# input, clipboard and screenshots; the browser and the desktop databases for
# the browser host and the setup module.
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev nginx-light tinyproxy python3-pyftpdlib
           ftp-proxy squid xvfb openbox trayer xdotool xclip imagemagick x11-utils
           chromium shared-mime-info desktop-file-utils
           firefox-esr lintian appstream libxml2-utils groff-base)
# packaging/make-deb.sh: the shared-library dependencies of the binaries.
package_pkgs=(dpkg-dev)
# tools/fuzz.sh: clang with libFuzzer and the sanitizer runtimes, the symbolizer for reports.
fuzz_pkgs=(clang-14 libclang-rt-14-dev llvm-14)

pkgs=("${build_pkgs[@]}")
case "$what" in
  build) ;;
  test) pkgs+=("${test_pkgs[@]}" "${package_pkgs[@]}") ;;
  package) pkgs+=("${package_pkgs[@]}") ;;
  fuzz) pkgs+=("${fuzz_pkgs[@]}") ;;
  all) pkgs+=("${test_pkgs[@]}" "${package_pkgs[@]}" "${fuzz_pkgs[@]}") ;;
  *) echo "usage: $0 [build|test|package|fuzz|all]" >&2; exit 2 ;;
esac

# web-ext at the version of packaging/web-ext/package-lock.json, with the
# machine's Node.js and npm, into that folder only.
node_tools() {
  case "$what" in test|all) ;; *) return 0 ;; esac
  local folder
  folder="$(cd "$(dirname "$0")/.." && pwd)/packaging/web-ext"
  [ -x "$folder/node_modules/.bin/web-ext" ] && return 0
  echo "Installing web-ext into $folder"
  npm ci --prefix "$folder" --no-audit --no-fund --loglevel=error
}

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  node_tools
  exit 0
fi

echo "Installing Debian packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# The tests start their own servers on loopback; keep the packages' system
# services (squid on every address, nginx) from starting on install.
# (HALVO_POLICY_RC_D lets the test of this script use a file of its own.)
policy="${HALVO_POLICY_RC_D:-/usr/sbin/policy-rc.d}"
held_back=""
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null
  $sudo chmod 755 "$policy"
  held_back=1
fi
# An if, not "[ ... ] &&": the status of an EXIT trap's last command becomes
# the script's, so a false test here would fail a successful install.
cleanup() {
  if [ -n "$held_back" ]; then $sudo rm -f "$policy"; fi
}
trap cleanup EXIT
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "Installed: ${missing[*]}"
node_tools
