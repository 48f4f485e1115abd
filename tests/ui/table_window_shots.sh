#!/usr/bin/env bash
# The table window as a user sees it, on a private virtual X server: the real
# program opens examples/boxes.csv as a Russian user, and the steps of
# scripts/table_window_steps.sh look at it (the menu bar, the rows' errors in
# Russian, the frozen name column, a new table), keeping their pictures in
# OUT_DIR.
#   table_window_shots.sh PATH_TO_TARVEX OUT_DIR
set -uo pipefail

program=${1:?usage: table_window_shots.sh <path to tarvex> <folder for the pictures>}
out=${2:?usage: table_window_shots.sh <path to tarvex> <folder for the pictures>}
for tool in Xvfb xdotool import compare convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 1
  fi
done
mkdir -p "$out"

workdir=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  if [[ -n $app_pid ]]; then kill "$app_pid" 2>/dev/null; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null; fi
  wait 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT

failures=0
pass() { echo "PASS: $*"; }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
give_up() {
  fail "$*"
  [[ -s $workdir/program.log ]] && { echo "--- program.log"; cat "$workdir/program.log"; }
  exit 1
}

source "$(dirname "$0")/../../scripts/xvfb.sh"
source "$(dirname "$0")/../../scripts/table_window_steps.sh"
start_xvfb "$workdir" || give_up "the virtual X server did not start"
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/lsan_real_program.supp"
# A Russian user: the comma as the decimal separator (a locale of our own,
# as the machine may have none but C).
mkdir -p "$workdir/locale"
russian=(env)
if localedef -i ru_RU -f UTF-8 "$workdir/locale/ru_RU.UTF-8" >/dev/null 2>&1; then
  russian=(env LOCPATH="$workdir/locale" LC_ALL=ru_RU.UTF-8)
else
  echo "note: localedef cannot build ru_RU.UTF-8; the decimal separator is the C locale's"
fi
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

table_file=$(cd "$(dirname "$0")/../.." && pwd)/examples/boxes.csv
"${russian[@]}" "$program" "$table_file" >"$workdir/program.log" 2>&1 &
app_pid=$!

table=$(timeout 30 xdotool search --sync --onlyvisible --name '^Таблица ящиков — boxes.csv$' 2>/dev/null | head -n1)
[[ -n $table ]] || give_up "the table window \"Таблица ящиков — boxes.csv\" did not appear within 30 s"
pass "the table window \"$(xdotool getwindowname "$table")\""
table_window_steps "$table" "$out"

echo "pictures in $out"
[[ $failures -eq 0 ]]
