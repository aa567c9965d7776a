#!/usr/bin/env bash
# The Debian package from a build tree: made by packaging/make-deb.sh, checked
# by lintian (no error), installed, run (halvo-get --version, halvo /Setup in
# a home of the test's own), and removed without a file left behind.
#
# Usage: package_test.sh BUILD-DIR
# As root in CI (CI set) it installs with apt-get on the machine itself, as a
# user would; elsewhere (or with halvo installed already) into a throwaway
# root with dpkg --root, so that a developer's machine is never changed. A
# package this test installed on the machine is removed whatever happens.
set -uo pipefail
root="${HALVO_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
build="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/halvo-package-test.XXXXXX")"
installed_here=""
apt=(apt-get -y -qq -o DPkg::Lock::Timeout=300 --no-install-recommends)

cleanup() {
  if [ -n "$installed_here" ]; then
    echo "removing the package this test installed"
    DEBIAN_FRONTEND=noninteractive timeout 600 "${apt[@]}" remove halvo >/dev/null 2>&1 ||
      timeout 300 dpkg --remove halvo >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

passed=0 failed=0
check() {  # check WHAT COMMAND...: one named check, its output shown when it fails
  local what="$1"; shift
  if "$@" >"$work/check.log" 2>&1; then
    echo "ok   $what"; passed=$((passed + 1))
  else
    echo "FAIL $what"; failed=$((failed + 1))
    sed 's/^/    /' "$work/check.log"
  fi
}
# The file at an installed path; a link's absolute target is in the same root.
installed_file() {
  local path="$prefix$1"
  [ -L "$path" ] && path="$prefix$(readlink "$path")"
  printf '%s' "$path"
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

deb="$("$root/packaging/make-deb.sh" -B "$build" -o "$work" | tail -n 1)"
if [ ! -f "$deb" ]; then
  echo "FAIL make-deb.sh made no package"; failed=1; finish
fi
echo "package: $(basename "$deb")"

depends="$(dpkg-deb -f "$deb" Depends)"
check "dependencies from the binaries ($depends)" \
  bash -c '[[ "$1" == *libc6* && "$1" == *libwxgtk3.2* && "$1" == *libssl3* && "$1" == *libsodium* && "$1" == *libexpat1* ]]' _ "$depends"
lintian_out="$work/lintian.txt"
timeout 300 lintian --fail-on error "$deb" >"$lintian_out" 2>&1
lintian_status=$?
grep -v '^running with root' "$lintian_out" | sed 's/^/    /'
check "lintian reports no error" test "$lintian_status" -eq 0

# A home, configuration and data folder of the test's own, no display.
home="$work/home"
mkdir -p "$home/config" "$home/data" "$home/run"
chmod 700 "$home/run"
user_env=(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/config"
          XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" HALVO_HOME="$home/halvo" NO_AT_BRIDGE=1)

if [ "$(id -u)" -eq 0 ] && [ -n "${CI:-}" ] && ! dpkg-query -W -f='${Status}' halvo 2>/dev/null | grep -q installed; then
  mode=machine
  prefix=""
else
  mode="throwaway root"
  prefix="$work/root"
  mkdir -p "$prefix/var/lib/dpkg/info" "$prefix/var/lib/dpkg/updates"
  touch "$prefix/var/lib/dpkg/status"
  dpkg=(dpkg --root="$prefix" --force-depends --force-script-chrootless)
  [ "$(id -u)" -ne 0 ] && dpkg=(fakeroot "${dpkg[@]}" --force-not-root)
fi
echo "install: $mode"

if [ "$mode" = machine ]; then
  installed_here=1
  check "apt-get install ./$(basename "$deb")" \
    env DEBIAN_FRONTEND=noninteractive timeout 600 "${apt[@]}" install "$deb"
else
  check "dpkg --root install" timeout 300 "${dpkg[@]}" --install "$deb"
fi
listing() {
  if [ "$mode" = machine ]; then dpkg-query -L halvo; else "${dpkg[@]}" --listfiles halvo; fi
}
listing >"$work/files" 2>/dev/null
check "the package lists its files" grep -qx /usr/bin/halvo "$work/files"
for manual in index.html index.ru.html index.de.html manual.css; do
  check "the package lists the manual $manual" grep -qx "/usr/share/halvo/help/$manual" "$work/files"
done

version="$(timeout 30 "$prefix/usr/bin/halvo-get" --version 2>&1)"
check "halvo-get --version ($version)" bash -c '[[ "$1" == "Halvo version "* ]]' _ "$version"
for f in /etc/chromium/native-messaging-hosts/com.korvel.halvo.json \
         /etc/opt/chrome/native-messaging-hosts/com.korvel.halvo.json \
         /usr/lib/mozilla/native-messaging-hosts/com.korvel.halvo.json; do
  check "$f names /usr/bin/ihalvo" grep -q '"path": "/usr/bin/ihalvo"' "$(installed_file "$f")"
done
# Each part where the system, its desktops and browsers look for it.
missing=()
for f in /usr/bin/halvo /usr/bin/halvo-get /usr/bin/ihalvo \
         /usr/lib/halvo/Service.so /usr/lib/halvo/HalvoRu.so /usr/lib/halvo/DozevIr.so \
         /usr/share/halvo/sounds /usr/share/halvo/help/index.html \
         /usr/share/halvo/extension/manifest.json /usr/share/halvo/extension-firefox/manifest.json \
         /usr/share/applications/halvo.desktop /usr/share/mime/packages/halvo.xml \
         /usr/share/metainfo/com.korvel.halvo.metainfo.xml \
         /usr/share/man/man1/halvo.1.gz /usr/share/man/man1/halvo-get.1.gz /usr/share/man/man1/ihalvo.1.gz \
         /usr/share/bash-completion/completions/halvo-get; do
  [ -e "$prefix$f" ] || missing+=("$f")
done
check "every part in its system folder${missing:+ (missing ${missing[*]})}" test "${#missing[@]}" -eq 0
check "desktop-file-validate accepts the installed entry" \
  desktop-file-validate "$prefix/usr/share/applications/halvo.desktop"
missing_icons=()
for art in "$root"/resources/art/icon-128-*.png "$root"/resources/art/icon-129-*.png; do
  name="$(basename "$art" .png)"
  size="${name##*-}" folder=""
  [[ "$size" == *@2x ]] && size="${size%@2x}" folder="@2"
  context=apps icon=halvo
  [[ "$name" == icon-129-* ]] && context=mimetypes icon=application-x-halvo-queue
  f="/usr/share/icons/hicolor/${size}x${size}$folder/$context/$icon.png"
  [ -f "$prefix$f" ] || missing_icons+=("$f")
done
for f in apps/halvo.svg mimetypes/application-x-halvo-queue.svg; do
  [ -f "$prefix/usr/share/icons/hicolor/scalable/$f" ] || missing_icons+=("$f")
done
check "an icon of every size the art has, and the drawings${missing_icons:+ (missing ${missing_icons[*]})}" \
  test "${#missing_icons[@]}" -eq 0

# The first start registers only what is the user's: the sound events. The
# desktop entry, MIME type, icons and browsers' host are the system's.
timeout 60 "${user_env[@]}" "$prefix/usr/bin/halvo" /Setup >"$work/setup.log" 2>&1
setup_status=$?
sed 's/^/    /' "$work/setup.log"
check "halvo /Setup without a display ends with 0" test "$setup_status" -eq 0
check "/Setup registered the sound events" grep -q "Queue Completed" "$home/config/Halvo/registry.reg"
check "/Setup wrote no user desktop entry" test ! -e "$home/data/applications/halvo.desktop"
check "/Setup wrote no user MIME package" test ! -e "$home/data/mime/packages/halvo.xml"
check "/Setup wrote no user host manifest" test ! -e "$home/config/chromium/NativeMessagingHosts/com.korvel.halvo.json"
check "/Setup wrote no Firefox host manifest" test ! -e "$home/.mozilla/native-messaging-hosts/com.korvel.halvo.json"
if [ "$mode" = machine ]; then
  # The desktop's databases took the package in (their packages' triggers).
  check "the system's MIME database knows *.dlq" grep -q 'application/x-halvo-queue:\*\.dlq' /usr/share/mime/globs2
  if command -v update-desktop-database >/dev/null; then
    check "the system's desktop database opens .dlq files with halvo" \
      grep -q 'application/x-halvo-queue=.*halvo.desktop' /usr/share/applications/mimeinfo.cache
  fi
fi

if [ "$mode" = machine ]; then
  check "apt-get remove halvo" env DEBIAN_FRONTEND=noninteractive timeout 600 "${apt[@]}" remove halvo
  installed_here=""
  status="$(dpkg-query -W -f='${db:Status-Status}' halvo 2>/dev/null)"
else
  check "dpkg --root remove" timeout 300 "${dpkg[@]}" --remove halvo
  status="$("${dpkg[@]}" --status halvo 2>/dev/null | sed -n 's/^Status: //p')"
fi
check "nothing of the package is kept (status '${status:-none}')" \
  bash -c '[ -z "$1" ] || [ "$1" = not-installed ] || [[ "$1" == *not-installed ]]' _ "$status"
left=()
while IFS= read -r path; do
  [ -n "$path" ] && [ "$path" != "/." ] || continue
  target="$prefix$path"
  if [ -L "$target" ] || [ -f "$target" ]; then
    left+=("$path")
  elif [ -d "$target" ] && [ "$mode" = machine ] && ! dpkg-query -S "$path" >/dev/null 2>&1; then
    # A folder no other package owns goes with the package.
    left+=("$path/")
  elif [ -d "$target" ] && [ "$mode" != machine ] && [[ /var/lib/dpkg != "$path"* ]]; then
    # Nothing else is installed in the throwaway root.
    left+=("$path/")
  fi
done <"$work/files"
check "the removal left no file behind${left:+: ${left[*]}}" test "${#left[@]}" -eq 0
finish
