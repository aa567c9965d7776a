#!/usr/bin/env bash
# Proves the README's "Install for one user": runs its commands as written,
# with a temporary home (so "~/.local" is a temporary prefix) and no display,
# then checks that what they installed works: halvo-get --version, the
# desktop entry that "halvo /Setup" wrote, and ihalvo --register.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
readme="$root/README.md"

# The first block of indented lines after the heading.
commands="$(awk '
  /^#+ Install for one user/ { inside = 1; next }
  inside && /^#/ { exit }
  inside && /^    / { sub(/^    /, ""); print; seen = 1; next }
  inside && seen && !/^[[:space:]]*$/ { exit }
' "$readme")"
if [ -z "$commands" ]; then
  echo "check-install: no commands under \"Install for one user\" in README.md" >&2
  exit 1
fi

home="$(mktemp -d /tmp/halvo-install-check.XXXXXX)"
trap 'rm -rf "$home"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

# A user's environment: nothing of the caller's XDG folders or display.
run_as_user() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME \
      -u XDG_RUNTIME_DIR -u HALVO_HOME HOME="$home" CMAKE_BUILD_PARALLEL_LEVEL="${HALVO_INSTALL_JOBS:-${HALVO_JOBS:-8}}" "$@"
}

echo "=== install check: the README's commands"
printf '%s\n' "$commands" | sed 's/^/    /'
(cd "$root" && run_as_user bash -euo pipefail -c "$commands") || fail "the README's install commands failed"

bin="$home/.local/bin"
for program in halvo halvo-get ihalvo; do
  [ -x "$bin/$program" ] || fail "$bin/$program was not installed"
done
version="$(run_as_user "$bin/halvo-get" --version)" || fail "halvo-get --version failed"
echo "$version"

entry="$home/.local/share/applications/halvo.desktop"
[ -f "$entry" ] || fail "halvo /Setup wrote no desktop entry"
grep -q "^Exec=$bin/halvo %U$" "$entry" || fail "the desktop entry does not start $bin/halvo: $(grep ^Exec= "$entry")"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
else
  fail "desktop-file-validate is missing (Debian's desktop-file-utils)"
fi

# Again from a clean registration: the host's manifests name the installed host.
rm -rf "$home/.config/chromium" "$home/.mozilla"
run_as_user "$bin/ihalvo" --register || fail "ihalvo --register failed"
for manifest in "$home/.config/chromium/NativeMessagingHosts/com.korvel.halvo.json" \
                "$home/.mozilla/native-messaging-hosts/com.korvel.halvo.json"; do
  grep -q "\"$bin/ihalvo\"" "$manifest" 2>/dev/null || fail "ihalvo --register wrote no $manifest naming $bin/ihalvo"
done
echo "=== install check: passed"
