#!/usr/bin/env bash
# Makes the Debian package from the build's CPack configuration into a
# temporary folder and checks it: its name, the same files as a plain
# install, dependencies worked out from the binaries, stripped binaries
# without .comment, and no lintian error. A build made with Debian's
# hardening flags (the package preset) must also give lintian no hardening
# tag, pedantic and informational ones included.
#   package_test.sh <build folder> <version>
set -euo pipefail
build=$1 version=$2
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cpack -G DEB -B "$tmp" --config "$build/CPackConfig.cmake" >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; exit 1; }
deb="$tmp/tarvex_${version}_$(dpkg --print-architecture).deb"
[[ -f "$deb" ]] || { ls "$tmp" >&2; fail "no package named $(basename "$deb")"; exit 1; }

if ! diff -u "$here/expected_files.txt" \
    <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | LC_ALL=C sort) \
    >"$tmp/list.diff"; then
  cat "$tmp/list.diff" >&2
  fail "dpkg-deb -c lists other files than expected_files.txt"
fi

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libqt6widgets6 libjpeg62-turbo; do
  grep -qE "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[[ $(dpkg-deb -f "$deb" Package) == tarvex ]] || fail "package name: $(dpkg-deb -f "$deb" Package)"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "version: $(dpkg-deb -f "$deb" Version)"
# xdg-open opens the saved report; Qt's Wayland platform spares a Wayland
# desktop the X server.
recommends=$(dpkg-deb -f "$deb" Recommends)
for package in xdg-utils qt6-wayland; do
  grep -qE "(^|, )$package( |,|$)" <<<"$recommends" || fail "Recommends lacks $package: $recommends"
done

dpkg-deb -x "$deb" "$tmp/root"
for program in tarvex tarvex-calc; do
  sections=$(readelf -SW "$tmp/root/usr/bin/$program")
  grep -qE ' \.comment ' <<<"$sections" && fail "$program keeps its .comment section"
  grep -qE ' \.(symtab|debug_info) ' <<<"$sections" && fail "$program is not stripped"
done

# lintian's whole report, pedantic and informational tags included, goes to
# the log; an error fails the test, and so does a hardening tag of a build
# made with Debian's flags.
lintian --pedantic -I "$deb" >"$tmp/lintian.log" 2>/dev/null || true
cat "$tmp/lintian.log"
if grep -q '^E:' "$tmp/lintian.log"; then
  fail "lintian reports errors"
fi
if grep -qx 'TARVEX_DEBIAN_BUILD_FLAGS:BOOL=ON' "$build/CMakeCache.txt" &&
    grep -qE ' hardening-' "$tmp/lintian.log"; then
  fail "lintian finds the hardening incomplete: $(grep ' hardening-' "$tmp/lintian.log")"
fi
grep -q 'binary-has-unneeded-section' "$tmp/lintian.log" && fail "lintian finds unneeded sections"

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package $(basename "$deb"): files, dependencies and lintian all good"
