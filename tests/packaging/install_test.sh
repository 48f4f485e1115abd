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
# Offered for CSV tables and workbooks, the file handed over as the argument.
grep -qx "Exec=tarvex %f" "$desktop" || fail "desktop entry: Exec is not \"tarvex %f\""
grep -qx "MimeType=text/csv;application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;" "$desktop" ||
  fail "desktop entry: MimeType is not CSV and the workbook type"
metainfo="$usr/share/metainfo/$app_id.metainfo.xml"
# Pedantic, and clean but for one note: Debian 12's validator (AppStream
# 0.16) predates AppStream 1.0's <developer> and calls it unknown; the
# metainfo carries it beside the older <developer_name>.
if ! out=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) ||
    grep -E '^[EWIP]:' <<<"$out" | grep -qv ': unknown-tag developer$'; then
  fail "appstreamcli validate --pedantic: $out"
fi
# One application id everywhere, lowercase as AppStream wants it.
[[ $app_id == "${app_id,,}" ]] || fail "the application id $app_id has capitals"
grep -q "<id>$app_id</id>" "$metainfo" || fail "metainfo: the id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "metainfo: it does not launch $app_id.desktop"
grep -q '<developer id="[^"]*">' "$metainfo" && grep -q '<name>The Tarvex developers</name>' "$metainfo" ||
  fail "metainfo: no <developer> with a name"
# Every release has its notes.
releases=$(grep -c '<release ' "$metainfo")
described=$(awk '/<release /,/<\/release>/' "$metainfo" | grep -c '<description>')
[[ $releases -ge 1 && $releases -eq $described ]] ||
  fail "metainfo: $releases releases, $described with notes"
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
for section in SYNOPSIS DESCRIPTION OPTIONS COLUMNS 'CSV RULES' 'EXIT STATUS' ENVIRONMENT FILES \
    EXAMPLE; do
  grep -qx "$section" <<<"$calc_page" || fail "man tarvex-calc has no $section section"
done
# OPTIONS names every option --help names, the short ones too, each as the
# tag of its own paragraph.
section() {  # <title>: the body of that section of the formatted page on standard input
  awk -v title="$1" '$0 == title { on = 1; next } /^[A-Z]/ { on = 0 } on'
}
calc_options=$(section OPTIONS <<<"$calc_page")
for option in $("$usr/bin/tarvex-calc" --help | grep -oE -- '(^| )--?[a-z][a-z-]*' | sort -u); do
  grep -qE -- "^ +(.*, )?$option([=,]|\$)" <<<"$calc_options" ||
    fail "OPTIONS of man tarvex-calc does not list $option"
done
# The synopsis fits an 80-column terminal.
synopsis=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$usr/share/man/man1/tarvex-calc.1.gz" 2>/dev/null |
  col -bx | section SYNOPSIS)
if awk 'length($0) > 80 { found = 1 } END { exit !found }' <<<"$synopsis"; then
  fail "the synopsis of man tarvex-calc is wider than 80 columns: $synopsis"
fi
# The examples use the installed table, and FILES names it.
table=/usr/share/doc/tarvex/examples/boxes.csv
section EXAMPLE <<<"$calc_page" | grep -q "^[[:space:]]*$table\$" ||
  fail "the EXAMPLE of man tarvex-calc does not use $table"
section FILES <<<"$calc_page" | grep -q "^[[:space:]]*$table\$" || fail "FILES of man tarvex-calc does not name $table"
section ENVIRONMENT <<<"$calc_page" | grep -q 'LC_NUMERIC, LANG$' ||
  fail "ENVIRONMENT of man tarvex-calc does not name LC_NUMERIC and LANG"
# The window program's page tells of the one file Qt keeps for it.
window_page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$usr/share/man/man1/tarvex.1.gz" 2>/dev/null | col -b)
grep -q 'QtProject.conf' <<<"$window_page" || fail "man tarvex does not name QtProject.conf"
if grep -qi 'no files' <<<"$window_page"; then
  fail "man tarvex claims the program keeps no files"
fi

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

# Without a display the window program says so in one line and ends with
# status 1, Qt's own abort (status 134) and its plugin messages held back:
# with no display named, and with one named that no server answers.
no_display='tarvex: no display; set DISPLAY or WAYLAND_DISPLAY, or run tarvex-calc for tables'
for display in "" "DISPLAY=:$((RANDOM + 20000))"; do
  status=0
  timeout 30 "${bare[@]}" $display "$tmp/copy/tarvex" >"$tmp/out" 2>"$tmp/err" || status=$?
  [[ $status -eq 1 ]] || fail "tarvex without a display${display:+ ($display)}: exit status $status"
  [[ ! -s "$tmp/out" ]] || fail "tarvex without a display wrote to standard output: $(cat "$tmp/out")"
  [[ $(cat "$tmp/err") == "$no_display" ]] ||
    fail "tarvex without a display${display:+ ($display)} said: $(cat "$tmp/err")"
done

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed tree, validators, manual pages and programs: all good"
