#!/usr/bin/env bash
# The install path of tools/install-deps.sh, run against stand-ins for
# dpkg-query and apt-get: a first run that installs must end with status 0,
# whether or not a policy-rc.d was there before, and keep or remove that file
# as it found it.
set -uo pipefail
root="${HALVO_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"

# dpkg-query: every package named in $work/installed is installed ("ALL": all).
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
pkg="$(eval echo \${$#})"
grep -qx -e "$pkg" -e ALL "$STUB_DIR/installed" 2>/dev/null && printf 'install ok installed'
exit 0
STUB
# apt-get: records its arguments; fails when $work/apt-fails exists.
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$STUB_DIR/apt.log"
[ -e "$STUB_DIR/apt-fails" ] && exit 100
exit 0
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/bin/sh
exec "$@"
STUB
chmod +x "$work/bin/"*

failures=0
# check NAME WANT-STATUS POLICY-BEFORE(yes|no) INSTALLED-LIST APT-FAILS(yes|no)
check() {
  local name="$1" want="$2" policy_before="$3" installed="$4" apt_fails="$5"
  rm -f "$work/apt.log" "$work/apt-fails" "$work/policy-rc.d"
  printf '%s\n' $installed >"$work/installed"
  [ "$apt_fails" = yes ] && touch "$work/apt-fails"
  [ "$policy_before" = yes ] && printf 'kept\n' >"$work/policy-rc.d"
  local out status
  out="$(PATH="$work/bin:$PATH" STUB_DIR="$work" HALVO_POLICY_RC_D="$work/policy-rc.d" \
         "$root/tools/install-deps.sh" build 2>&1)"
  status=$?
  local bad=""
  [ "$status" -eq "$want" ] || bad="status $status, wanted $want"
  if [ "$policy_before" = yes ]; then
    [ "$(cat "$work/policy-rc.d" 2>/dev/null)" = kept ] || bad="$bad; policy-rc.d not kept"
  else
    [ ! -e "$work/policy-rc.d" ] || bad="$bad; policy-rc.d left behind"
  fi
  if [ "$want" -eq 0 ] && [ "$installed" = ALL ]; then
    [ ! -e "$work/apt.log" ] || bad="$bad; apt-get ran with nothing missing"
  elif [ "$want" -eq 0 ]; then
    grep -q -- "install -y -qq --no-install-recommends .*libsodium-dev" "$work/apt.log" 2>/dev/null \
      || bad="$bad; the missing packages were not installed"
  fi
  if [ -n "$bad" ]; then
    echo "FAIL $name: $bad"; echo "$out" | sed 's/^/    /'
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

check "installs with policy-rc.d already present"  0 yes "g++ cmake"  no
check "installs and removes its own policy-rc.d"    0 no  "g++ cmake"  no
check "nothing missing installs nothing"            0 yes ALL          no
check "a failed install fails the script"           100 no "g++"       yes
check "a failed install keeps a present policy-rc.d" 100 yes "g++"     yes
exit $((failures != 0))
