#!/usr/bin/env bash
# The table window as a user sees it, on a private virtual X server: the real
# program opens examples/boxes.csv (headed in English, seven rows with
# errors), and the pictures are kept in OUT_DIR to be looked at:
#   table.png         the menu bar, the rows, their errors in Russian
#   table-scrolled.png  scrolled to the last column: the name column stays
#   menu-file.png     the "Файл" menu open (the whole screen)
#   new-table.png     "Новая таблица" (Ctrl+N): a table headed in Russian
# It checks what a picture can tell: each window appears under its title and
# is drawn, the name column's pixels stay put while the rest scrolls, and the
# menu opens.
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
# Pixels that differ between two pictures, in a region (WxH+X+Y).
changed() { compare -metric AE "$1[$3]" "$2[$3]" null: 2>&1 | cut -d' ' -f1; }
colours() { convert "$1" -format %k info: 2>/dev/null; }

source "$(dirname "$0")/../../scripts/xvfb.sh"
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
# There is no window manager: the table goes to the top left, above the main window.
xdotool windowmove --sync "$table" 0 0
xdotool windowraise "$table"
xdotool windowfocus --sync "$table" 2>/dev/null
sleep 1

# A click on the length of "Точка вместо запятой" (row 9): the status bar
# names its error.
xdotool mousemove --sync --window "$table" 240 230 click 1
sleep 0.5
import -window "$table" "$out/table.png"
n=$(colours "$out/table.png")
if [[ ${n:-0} -gt 50 ]]; then pass "the table is drawn ($n colours)"; else fail "the table is not drawn ($n colours)"; fi

# End goes to the last column: everything scrolls but the name column.
xdotool key --window "$table" End
sleep 0.5
import -window "$table" "$out/table-scrolled.png"
read -r width height < <(identify -format '%w %h\n' "$out/table.png")
names="60x$((height - 160))+40+80"
rest="$((width - 400))x$((height - 160))+300+80"
kept=$(changed "$out/table.png" "$out/table-scrolled.png" "$names")
moved=$(changed "$out/table.png" "$out/table-scrolled.png" "$rest")
if [[ $kept == 0 ]]; then pass "the name column stays in place"; else fail "the name column moved ($kept pixels)"; fi
if [[ ${moved:-0} -gt 1000 ]]; then pass "the other columns scrolled ($moved pixels)"; else fail "nothing scrolled ($moved pixels)"; fi

# "Файл", the menu bar's first title.
import -window root "$workdir/before-menu.png"
xdotool mousemove --sync --window "$table" 20 10 click 1
sleep 0.5
import -window root "$out/menu-file.png"
opened=$(changed "$workdir/before-menu.png" "$out/menu-file.png" "300x300+0+20")
if [[ ${opened:-0} -gt 1000 ]]; then pass "\"Файл\" opens its menu ($opened pixels)"; else fail "\"Файл\" opened no menu ($opened pixels)"; fi
xdotool key Escape
sleep 0.3

# Ctrl+N: a new table headed in Russian, in a window of its own.
xdotool key --window "$table" ctrl+n
new=$(timeout 15 xdotool search --sync --onlyvisible --name '^Таблица ящиков — новая таблица' 2>/dev/null | head -n1)
if [[ -n $new ]]; then
  pass "Ctrl+N opens \"$(xdotool getwindowname "$new")\""
  xdotool windowmove --sync "$new" 0 0
  xdotool windowraise "$new"
  sleep 1
  import -window "$new" "$out/new-table.png"
else
  fail "Ctrl+N opened no new table within 15 s"
fi

echo "pictures in $out"
[[ $failures -eq 0 ]]
