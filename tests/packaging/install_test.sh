#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR as a user would and checks the
# result: the exact file tree, the desktop entry and metainfo by their
# validators, the manual pages, and both programs working from the installed
# files alone.
#   install_test.sh <build folder> <source folder> <version> <application id>
set -euo pipefail
build=$1 source=$2 version=$3 app_id=$4
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

DESTDIR="$tmp/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$tmp/root/usr"

# The tree holds exactly the expected files, nothing outside the prefix.
if ! diff -u "$here/expected_files.txt" \
    <(cd "$usr" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$tmp/tree.diff"; then
  cat "$tmp/tree.diff" >&2
  fail "installed files differ from expected_files.txt"
fi
if [[ $(cd "$tmp/root" && ls -A) != usr ]]; then
  fail "files installed outside the prefix: $(cd "$tmp/root" && ls -A | tr '\n' ' ')"
fi

# The validators print nothing for a good desktop entry and report neither
# errors nor warnings for good metainfo.
desktop="$usr/share/applications/$app_id.desktop"
if ! out=$(desktop-file-validate "$desktop" 2>&1) || [[ -n "$out" ]]; then
  fail "desktop-file-validate: $out"
fi
grep -qx "Icon=$app_id" "$desktop" || fail "desktop entry: Icon is not $app_id"
grep -qx "StartupWMClass=$app_id" "$desktop" || fail "desktop entry: StartupWMClass is not $app_id"
metainfo="$usr/share/metainfo/$app_id.metainfo.xml"
if ! out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || grep -qE '^[EW]:' <<<"$out"; then
  fail "appstreamcli validate: $out"
fi
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo: no release entry for $version"

# The 32-pixel theme icon is the very image inside the window's icon (its one
# PNG entry starts after the 22-byte ICO header), so both show one drawing.
tail -c +23 "$source/assets/tarvex.ico" | cmp -s - "$usr/share/icons/hicolor/32x32/apps/$app_id.png" ||
  fail "the 32 px theme icon differs from the window's icon"

# Each theme size holds a picture of that size (PNG width and height are the
# big-endian words at bytes 16 and 20).
for png in "$usr"/share/icons/hicolor/*x*/apps/"$app_id".png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  actual=$(od -An -tu1 -j16 -N8 "$png" |
    awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }')  # below 65536 px
  [[ $actual == "$size" ]] || fail "icon in $size is $actual"
done

# Manual pages: man formats them without a warning, and the page of
# tarvex-calc names every option its --help names.
for page in tarvex tarvex-calc; do
  file="$usr/share/man/man1/$page.1.gz"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "man $page: $warnings"
done
calc_page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$usr/share/man/man1/tarvex-calc.1.gz" 2>/dev/null | col -b)
for option in $("$usr/bin/tarvex-calc" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u); do
  grep -qF -- "$option" <<<"$calc_page" || fail "man tarvex-calc does not mention $option"
done
for section in SYNOPSIS DESCRIPTION COLUMNS 'CSV RULES' 'EXIT STATUS' EXAMPLE; do
  grep -qx "$section" <<<"$calc_page" || fail "man tarvex-calc has no $section section"
done

# The programs run from a copy, away from the build folder: no run path into
# it, and the example table of the installed documentation gives the known
# output.
mkdir "$tmp/copy"
cp "$usr/bin/tarvex" "$usr/bin/tarvex-calc" "$tmp/copy/"
for program in tarvex tarvex-calc; do
  if readelf -d "$tmp/copy/$program" | grep -qE 'RPATH|RUNPATH'; then
    fail "$program has a run path: $(readelf -d "$tmp/copy/$program" | grep -E 'RPATH|RUNPATH')"
  fi
done
(cd "$tmp" && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 ./copy/tarvex-calc --decimal-separator=, \
    root/usr/share/doc/tarvex/examples/boxes.csv >"$tmp/boxes.out" 2>"$tmp/boxes.err") ||
  fail "installed tarvex-calc exited with $?"
cmp -s "$tmp/boxes.out" "$source/tests/cli/data/boxes_expected.csv" ||
  fail "installed tarvex-calc: $(diff "$tmp/boxes.out" "$source/tests/cli/data/boxes_expected.csv" | head -5)"

# --version and --help need no display: a bare environment, no X, no Wayland,
# no platform named.
bare=(env -i PATH=/usr/bin:/bin HOME="$tmp")
check_output() {  # <what> <expected stdout pattern (grep -E, first line)> <command...>
  local what=$1 pattern=$2
  shift 2
  local status=0
  "$@" >"$tmp/out" 2>"$tmp/err" || status=$?
  [[ $status -eq 0 ]] || fail "$what: exit status $status, $(cat "$tmp/err")"
  [[ ! -s "$tmp/err" ]] || fail "$what wrote to standard error: $(cat "$tmp/err")"
  head -n 1 "$tmp/out" | grep -qE "$pattern" || fail "$what printed: $(head -n 3 "$tmp/out")"
}
check_output "tarvex --version" "^tarvex ${version//./\\.}\$" "${bare[@]}" "$tmp/copy/tarvex" --version
check_output "tarvex --help" '^Usage: tarvex ' "${bare[@]}" "$tmp/copy/tarvex" --help
check_output "tarvex with another argument and --version" "^tarvex ${version//./\\.}\$" \
  "${bare[@]}" "$tmp/copy/tarvex" -platform xcb --version
[[ $(wc -l <"$tmp/out") -eq 1 ]] || fail "tarvex --version printed more than one line"
check_output "tarvex-calc --version" "^tarvex-calc ${version//./\\.}\$" \
  "${bare[@]}" "$tmp/copy/tarvex-calc" --version

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed tree, validators, manual pages and programs: all good"
