#!/usr/bin/env bash
# Makes the Debian package halvo_VERSION_ARCH.deb: the programs in /usr/bin,
# the modules in /usr/lib/halvo, the data in /usr/share/halvo, the man pages
# and bash completion, and the system component (desktop entry, MIME package,
# icons, AppStream metadata, the browsers' host manifests). Its dependencies
# are what dpkg-shlibdeps finds the binaries need.
#
# Usage: packaging/make-deb.sh [-B BUILD-DIR] [-o OUT-DIR]
#   Without -B it configures and builds build/deb (Release, the desktop
#   program, no tests) with Debian's hardening flags; with -B it packages that
#   build tree as it stands (the tests package their own). The package goes
#   to OUT-DIR (default build/), and its path is printed last.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="" out="$root/build"
while getopts "B:o:" opt; do
  case "$opt" in
    B) build="$OPTARG" ;;
    o) out="$OPTARG" ;;
    *) echo "usage: $0 [-B BUILD-DIR] [-o OUT-DIR]" >&2; exit 2 ;;
  esac
done
"$root/tools/install-deps.sh" package

if [ -z "$build" ]; then
  build="$root/build/deb"
  # The flags Debian builds its packages with, all hardening on (CMake reads
  # no CPPFLAGS, so they join the compiler's; no effect on a tree configured
  # before).
  eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
  export CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVO_BUILD_UI=ON -DHALVO_BUILD_TESTS=OFF
  cmake --build "$build" -j "${HALVO_JOBS:-$(nproc)}"
fi
if [ ! -x "$build/app/halvo" ]; then
  echo "$build has no desktop program: configure it with -DHALVO_BUILD_UI=ON" >&2
  exit 1
fi
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
arch="$(dpkg --print-architecture)"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

work="$(mktemp -d "${TMPDIR:-/tmp}/halvo-deb.XXXXXX")"
trap 'rm -rf "$work"' EXIT
stage="$work/root"
# Files are the user's to read, programs to run; the builder's umask has no say.
umask 022
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip >"$work/install.log"
DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip --component system >>"$work/install.log"

doc="$stage/usr/share/doc/halvo"
install -d "$doc"
install -m 644 "$root/packaging/debian/copyright" "$doc/copyright"
install -D -m 644 "$root/packaging/debian/lintian-overrides" "$stage/usr/share/lintian/overrides/halvo"
gzip -9n <"$root/packaging/debian/changelog" >"$doc/changelog.gz"
gzip -9n "$stage"/usr/share/man/man1/*.1
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "$stage"/usr/bin/*

# The shared libraries that the programs and modules need, as package names.
elves=()
while IFS= read -r -d '' f; do
  [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ] && elves+=("$f")
done < <(find "$stage/usr/bin" "$stage/usr/lib/halvo" -type f -print0)
# What the install's strip leaves and nobody reads.
for f in "${elves[@]}"; do
  objcopy --remove-section=.comment --remove-section=.note "$f"
done
mkdir -p "$work/shlibs/debian"
printf 'Source: halvo\n\nPackage: halvo\nArchitecture: any\n' >"$work/shlibs/debian/control"
depends="$(cd "$work/shlibs" && dpkg-shlibdeps -O -e"${elves[@]}" 2>"$work/shlibdeps.log" | sed -n 's/^shlibs:Depends=//p')"
if [ -z "$depends" ]; then
  cat "$work/shlibdeps.log" >&2
  echo "dpkg-shlibdeps found no dependencies" >&2
  exit 1
fi

mkdir -p "$stage/DEBIAN"
(cd "$stage" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 md5sum) \
  >"$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/md5sums"
size="$(du -sk --exclude=DEBIAN "$stage" | cut -f1)"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@SIZE@/$size/" -e "s/@DEPENDS@/$depends/" \
  "$root/packaging/debian/control.in" >"$stage/DEBIAN/control"

deb="$out/halvo_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
