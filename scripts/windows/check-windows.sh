#!/usr/bin/env bash
# Checks the Windows setup under wine, in a fresh wine prefix:
#   - a silent install (/S) puts the programs into Program Files, the
#     Start-menu entry "Тарвекс" and the uninstaller's entry in Apps & Features,
#     and offers tarvex.exe in "Open with" for .csv and .xlsx files without
#     changing their default program;
#   - the installed tarvex-calc.exe writes byte for byte what the Linux build
#     writes, on examples/boxes.csv in UTF-8, Windows-1251 and UTF-16;
#   - under a Russian user's regional setting: the comma is the default
#     separator; --report-dir writes the reports into a folder with a Cyrillic
#     name (the first page is kept as report.png), and --note-dir the notes
#     with the Linux build's text; tarvex.exe on a virtual X
#     server: its main window appears, "Расчет" fills the results, "Закрыть"
#     ends it with exit code 0 (the screenshot is kept as tarvex.png);
#   - the installed tarvex-calc.exe writes the Linux build's CSV, byte for
#     byte, from workbooks written by three programs;
#   - tarvex.exe given a workbook, as "Open with" starts it, shows the table
#     window with the workbook's sheet (the screenshot is kept as
#     table-window.png) and ends with exit code 0 on "Закрыть";
#   - tarvex.exe given examples/boxes.csv (headed in English) shows its row
#     errors in Russian; the steps of scripts/table_window_steps.sh check the
#     frozen name column, the "Файл" menu and Ctrl+N's new table and keep
#     their pictures in shots/;
#   - the portable zip runs from a folder with a Cyrillic name;
#   - a silent uninstall leaves nothing behind: the types' keys keep what
#     other programs put there.
#   check-windows.sh SETUP.exe
set -uo pipefail

setup=$(realpath "${1:?usage: check-windows.sh Tarvex-<version>-setup.exe}")
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
work=$ROOT/build/windows/check
export WINEPREFIX=$work/wine
export TARVEX_WINE_RUNTIME=none
RUN=$ROOT/scripts/windows/wine-run.sh
WINESERVER=/usr/lib/wine/wineserver
linux_calc=$ROOT/build/default/cli/tarvex-calc
failures=0
passes=0

xvfb_pid=""
app_pid=""
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  "$WINESERVER" -k 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

pass() { echo "ok: $*"; passes=$((passes + 1)); }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# A Linux path as wine names it (drive Z: is the root).
winpath() { echo "Z:${1//\//\\}"; }
# expect_exit_after_close WHAT: "Закрыть" was clicked; the program $app_pid
# must end within 30 s with exit code 0.
expect_exit_after_close() {
  local status
  for _ in $(seq 300); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    fail "$1 still runs 30 s after \"Закрыть\""
  else
    wait "$app_pid"
    status=$?
    check "$1 ends with exit code 0 after \"Закрыть\" (got $status)" test "$status" = 0
  fi
}
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

rm -rf "$work"
mkdir -p "$work"
# A virtual X server for the whole check: the installer and wine want a display.
source "$ROOT/scripts/xvfb.sh"
source "$ROOT/scripts/table_window_steps.sh"
start_xvfb "$work" || { echo "check-windows.sh: the virtual X server did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

program_files=$WINEPREFIX/drive_c/Program\ Files/Tarvex
start_menu=$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarvex'
version=$(sed -n 's/^project(tarvex VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")

# A Russian user: wine takes the user's regional setting, and the code page
# of the names it passes on, from the Unix locale. It is built here, so the
# machine's own locales stay as they are.
mkdir -p "$work/locale"
localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" >/dev/null 2>&1 ||
  fail "localedef cannot build ru_RU.UTF-8 (the locales package)"
russian=(env LOCPATH="$work/locale" LC_ALL=ru_RU.UTF-8)

# A registry key as text: exported, since reg query prints in the console's
# code page; the file is UTF-16. Empty when the key does not exist.
reg_text() {
  rm -f "$work/key.reg"
  "$RUN" reg export "$1" "$(winpath "$work/key.reg")" /y >/dev/null 2>&1
  iconv -f UTF-16 -t UTF-8 "$work/key.reg" 2>/dev/null | tr -d '\r'
}
classes='HKLM\Software\Classes'
# The default program of a type, the key's own default value (its first
# section): .csv has one from another program, .xlsx none.
default_of() { reg_text "$classes\\$1" | awk '/^\[/ { n++ } n == 1 && /^@=/'; }
"$RUN" reg add "$classes\.csv" /ve /d Other.Table /f >/dev/null 2>&1
"$RUN" reg delete "$classes\.xlsx" /f >/dev/null 2>&1
csv_default=$(default_of .csv)

# ---- install --------------------------------------------------------------
"$RUN" "$(winpath "$setup")" /S
"$WINESERVER" -w
check "the setup installs tarvex.exe and tarvex-calc.exe into Program Files" \
  test -f "$program_files/tarvex.exe" -a -f "$program_files/tarvex-calc.exe"
check "the Qt platform plugin lies beside the programs" test -f "$program_files/platforms/qwindows.dll"
check "LICENSES.txt holds the notices of the libraries linked in and of Qt" \
  bash -c 'for name in libjpeg-turbo zlib expat libzip minizip libxlsxwriter qt6-base; do
             grep -q "^$name-" "$1" || exit 1; done' _ "$program_files/LICENSES.txt"
check "the Start-menu entry \"Тарвекс\" exists" test -f "$start_menu/Тарвекс.lnk"
registry=$(reg_text "$key")
for value in '"DisplayName"="Тарвекс"' "\"DisplayVersion\"=\"$version\"" '"Publisher"="The Tarvex developers"' \
             '"DisplayIcon"=.*tarvex.exe' '"UninstallString"=.*uninstall.exe'; do
  check "Apps & Features: $value" grep -q "$value" <<<"$registry"
done
# "Open with": the program's entry, our ProgID, and each type naming it.
open_command='@="\"C:\\Program Files\\Tarvex\\tarvex.exe\" \"%1\""'
application=$(reg_text "$classes\Applications\tarvex.exe")
check "Open with: Applications\tarvex.exe is \"Тарвекс\", opens .csv and .xlsx with \"%1\"" \
  bash -c 'grep -qx "\"FriendlyAppName\"=\"Тарвекс\"" <<<"$1" && grep -qx "\".csv\"=\"\"" <<<"$1" &&
           grep -qx "\".xlsx\"=\"\"" <<<"$1" && grep -qxF "$2" <<<"$1"' _ "$application" "$open_command"
check "Open with: the ProgID Tarvex.Table opens tarvex.exe \"%1\"" \
  grep -qxF "$open_command" <<<"$(reg_text "$classes\Tarvex.Table\shell\open\command")"
for type in .csv .xlsx; do
  check "Open with: $type lists Tarvex.Table" \
    grep -qx '"Tarvex.Table"=hex(0):' <<<"$(reg_text "$classes\\$type\OpenWithProgids")"
done
check "the default program of .csv stays \"Other.Table\", .xlsx gains none" \
  test "$(default_of .csv)" = "$csv_default" -a -z "$(default_of .xlsx)"

# ---- tarvex-calc: the same bytes as the Linux build -------------------------
calc='C:\Program Files\Tarvex\tarvex-calc.exe'
cp "$ROOT/examples/boxes.csv" "$work/boxes-utf-8.csv"
iconv -f UTF-8 -t WINDOWS-1251 "$ROOT/examples/boxes.csv" >"$work/boxes-windows-1251.csv"
iconv -f UTF-8 -t UTF-16 "$ROOT/examples/boxes.csv" >"$work/boxes-utf-16.csv"
for encoding in utf-8 windows-1251 utf-16; do
  input=$work/boxes-$encoding.csv
  "$linux_calc" --decimal-separator=, "$input" >"$work/linux-$encoding.out" 2>"$work/linux-$encoding.err"
  linux_status=$?
  "$RUN" "$calc" --decimal-separator=, "$(winpath "$input")" \
    >"$work/windows-$encoding.out" 2>"$work/windows-$encoding.err"
  windows_status=$?
  if cmp -s "$work/linux-$encoding.out" "$work/windows-$encoding.out" &&
     cmp -s "$work/linux-$encoding.err" "$work/windows-$encoding.err" &&
     [[ $linux_status == "$windows_status" ]]; then
    pass "tarvex-calc on boxes.csv in $encoding: $(stat -c %s "$work/windows-$encoding.out") bytes, identical to Linux (status $windows_status)"
  else
    fail "tarvex-calc on boxes.csv in $encoding differs from Linux (status $windows_status against $linux_status)"
    cmp "$work/linux-$encoding.out" "$work/windows-$encoding.out" | head -3
    diff "$work/linux-$encoding.err" "$work/windows-$encoding.err" | head -5
  fi
done
# ---- tarvex-calc on workbooks: the same CSV as the Linux build ---------------
# The workbooks of the table layer's tests, as three programs write them, with
# the margin columns; the CSV of one also through --output.
for book in "$ROOT"/tests/table/data/*.xlsx; do
  name=$(basename "$book" .xlsx)
  "$linux_calc" --decimal-separator=, --margins "$book" >"$work/linux-$name.csv" 2>"$work/linux-$name.err"
  linux_status=$?
  "$RUN" "$calc" --decimal-separator=, --margins "$(winpath "$book")" \
    >"$work/windows-$name.csv" 2>"$work/windows-$name.err"
  windows_status=$?
  if [[ -s $work/linux-$name.csv ]] && cmp -s "$work/linux-$name.csv" "$work/windows-$name.csv" &&
     cmp -s "$work/linux-$name.err" "$work/windows-$name.err" && [[ $linux_status == "$windows_status" ]]; then
    pass "tarvex-calc --margins on $name.xlsx: $(stat -c %s "$work/windows-$name.csv") bytes of CSV, identical to Linux (status $windows_status)"
  else
    fail "tarvex-calc --margins on $name.xlsx differs from Linux (status $windows_status against $linux_status)"
    cmp "$work/linux-$name.csv" "$work/windows-$name.csv" | head -3
    diff "$work/linux-$name.err" "$work/windows-$name.err" | head -5
  fi
done
book=$ROOT/tests/table/data/libreoffice.xlsx
"$linux_calc" --decimal-separator=, --output="$work/linux-output.csv" "$book" 2>/dev/null
"$RUN" "$calc" --decimal-separator=, --output="$(winpath "$work/книга.csv")" "$(winpath "$book")" 2>/dev/null
check "tarvex-calc --output=книга.csv from libreoffice.xlsx: identical to Linux" \
  cmp -s "$work/linux-output.csv" "$work/книга.csv"

# ---- a Russian user ---------------------------------------------------------
# The decimal separator of the regional setting: a comma; the table's name
# in Cyrillic.
cp "$work/boxes-utf-8.csv" "$work/ящики.csv"
"${russian[@]}" "$RUN" "$calc" "$(winpath "$work/ящики.csv")" >"$work/windows-russian.out" 2>/dev/null
check "under a Russian regional setting the comma is the default separator" \
  cmp -s "$work/linux-utf-8.out" "$work/windows-russian.out"

reports="$work/Отчёты по ящикам"
"${russian[@]}" "$RUN" "$calc" --report-dir "$(winpath "$reports")" \
  "$(winpath "$work/ящики.csv")" >/dev/null 2>"$work/reports.err"
status=$?
count=$(find "$reports" -name '*.pdf' 2>/dev/null | wc -l)
check "--report-dir into \"Отчёты по ящикам\": status $status, $count reports (8 rows without error)" \
  test "$status" = 0 -a "$count" = 8
first="$reports/Стартовые_значения_окна.pdf"
if qpdf --check "$first" >/dev/null 2>&1; then
  pass "the report \"$(basename "$first")\" passes qpdf --check"
else
  fail "the report \"$(basename "$first")\" fails qpdf --check"
fi
# The page is a picture: whether its Cyrillic text is drawn is seen here.
pdftoppm -r 100 -png -singlefile "$first" "$work/report"
# The notes beside the reports: the same names, and the text of the first
# the Linux build's, its date line aside (the clocks differ).
"${russian[@]}" "$RUN" "$calc" --note-dir "$(winpath "$reports")" \
  "$(winpath "$work/ящики.csv")" >/dev/null 2>"$work/notes.err"
status=$?
count=$(find "$reports" -name '*.note.pdf' 2>/dev/null | wc -l)
check "--note-dir into \"Отчёты по ящикам\": status $status, $count notes" test "$status" = 0 -a "$count" = 8
"$linux_calc" --decimal-separator=, --note-dir="$work/linux-notes" "$work/ящики.csv" >/dev/null 2>&1
undated() { pdftotext -enc UTF-8 "$1" - 2>/dev/null | grep -v '^Дата формирования:'; }
note=Стартовые_значения_окна.note.pdf
if [[ -n $(undated "$reports/$note") ]] &&
   cmp -s <(undated "$reports/$note") <(undated "$work/linux-notes/$note"); then
  pass "the note \"$note\" has the Linux build's text"
else
  fail "the note \"$note\" differs in its text from the Linux build's"
  diff <(undated "$reports/$note") <(undated "$work/linux-notes/$note") | head -5
fi

# ---- tarvex.exe: the window, "Расчет", "Закрыть" ---------------------------
title='Определение характеристик гофрокартона по ГОСТ 9142-2014'
"${russian[@]}" "$RUN" 'C:\Program Files\Tarvex\tarvex.exe' >"$work/tarvex.log" 2>&1 &
app_pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
if [[ -n $window ]]; then
  pass "tarvex.exe shows its main window \"$(xdotool getwindowname "$window")\""
  sleep 1
  # The results' column, 740..900 x 300..410 of the client area, is empty
  # until "Расчет" (740..815 x 122..147) fills it; "Закрыть" is 818..893.
  results=160x110+740+300
  import -window "$window" "$work/tarvex-before.png" 2>/dev/null
  xdotool mousemove --sync --window "$window" 777 134 click 1
  sleep 2
  import -window "$window" "$work/tarvex.png" 2>/dev/null
  changed=$(compare -metric AE "$work/tarvex-before.png[$results]" "$work/tarvex.png[$results]" null: 2>&1)
  check "\"Расчет\" fills the results ($changed pixels changed)" test "${changed%% *}" -gt 100 2>/dev/null
  xdotool mousemove --sync --window "$window" 855 134 click 1
  expect_exit_after_close "tarvex.exe"
else
  fail "tarvex.exe showed no main window \"$title\" within 60 s"
  import -window root "$work/tarvex.png" 2>/dev/null
fi
app_pid=""

# ---- tarvex.exe with a workbook: the table window ------------------------------
# As "Open with" starts it: the workbook's path as the argument. The table
# window's title names the file and its sheet once the table is read; its
# picture is kept as table-window.png.
cp "$ROOT/tests/table/data/libreoffice.xlsx" "$work/ящики.xlsx"
"${russian[@]}" "$RUN" 'C:\Program Files\Tarvex\tarvex.exe' "$(winpath "$work/ящики.xlsx")" \
  >"$work/tarvex-table.log" 2>&1 &
app_pid=$!
table_title='Таблица ящиков — ящики.xlsx, лист «.+»'
table=$(timeout 60 xdotool search --sync --onlyvisible --name "^$table_title\$" 2>/dev/null | head -n1)
if [[ -n $table ]]; then
  pass "tarvex.exe ящики.xlsx shows the table window \"$(xdotool getwindowname "$table")\""
  sleep 2
  import -window "$table" "$work/table-window.png" 2>/dev/null
  # A drawn table has many shades (text, grid, the error rows' red); an empty
  # or black window a few.
  colours=$(convert "$work/table-window.png" -format %k info: 2>/dev/null)
  check "the table window is drawn ($colours colours)" test "${colours:-0}" -gt 50
  # "Закрыть" of the main window, raised above the table, ends the program and
  # closes the table (it has no edits to ask about).
  main=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
  if [[ -n $main ]]; then
    xdotool windowraise "$main"
    sleep 1
    xdotool mousemove --sync --window "$main" 855 134 click 1
  fi
  expect_exit_after_close "tarvex.exe with a table"
else
  fail "tarvex.exe ящики.xlsx showed no table window \"$table_title\" within 60 s"
  import -window root "$work/table-window.png" 2>/dev/null
  kill "$app_pid" 2>/dev/null
  "$WINESERVER" -k 2>/dev/null
  wait "$app_pid" 2>/dev/null
fi
app_pid=""

# ---- tarvex.exe with boxes.csv: the table window as a user sees it ------------
# Headed in English, it shows its errors in Russian; the steps of
# scripts/table_window_steps.sh keep their pictures in shots/ (the menu bar,
# Russian row errors, the frozen name column, a new table).
"${russian[@]}" "$RUN" 'C:\Program Files\Tarvex\tarvex.exe' "$(winpath "$ROOT/examples/boxes.csv")" \
  >"$work/tarvex-shots.log" 2>&1 &
app_pid=$!
boxes=$(timeout 60 xdotool search --sync --onlyvisible --name '^Таблица ящиков — boxes.csv$' \
  2>/dev/null | head -n1)
if [[ -n $boxes ]]; then
  pass "tarvex.exe boxes.csv shows the table window \"$(xdotool getwindowname "$boxes")\""
  table_window_steps "$boxes" "$work/shots"
else
  fail "tarvex.exe boxes.csv showed no table window within 60 s"
  import -window root "$work/shots-failed.png" 2>/dev/null
fi
# The new table holds a row never saved, which closing would ask about: the
# program is ended instead.
kill "$app_pid" 2>/dev/null
"$WINESERVER" -k 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""

# ---- the portable zip --------------------------------------------------------
zip=${setup%-setup.exe}-win64.zip
portable="$work/Портативная"
mkdir -p "$portable"
unzip -q "$zip" -d "$portable"
"$RUN" "$(winpath "$portable/Tarvex/tarvex-calc.exe")" --decimal-separator=, \
  "$(winpath "$work/boxes-utf-8.csv")" >"$work/portable.out" 2>/dev/null
check "the zip's tarvex-calc.exe runs from \"Портативная\", output identical to Linux" \
  cmp -s "$work/linux-utf-8.out" "$work/portable.out"

# ---- uninstall ------------------------------------------------------------
# Without _?= the uninstaller copies itself away and removes everything, the
# copy included; it returns at once, so the check waits for the folder to go.
"$RUN" 'C:\Program Files\Tarvex\uninstall.exe' /S
for _ in $(seq 300); do
  [[ -e $program_files ]] || break
  sleep 0.1
done
"$WINESERVER" -w
check "the uninstaller removes the program folder" test ! -e "$program_files"
check "the uninstaller removes the Start-menu entry" test ! -e "$start_menu/Тарвекс.lnk"
check "the uninstaller removes its Apps & Features entry" \
  bash -c "! '$RUN' reg query '$key' >/dev/null 2>&1"
check "the uninstaller removes the \"Open with\" entries, the .xlsx key it made, and keeps .csv's default" \
  test -z "$(reg_text "$classes\Applications\tarvex.exe")$(reg_text "$classes\Tarvex.Table")" \
    -a -z "$(reg_text "$classes\.xlsx")" -a "$(default_of .csv)" = "$csv_default" \
    -a -z "$(reg_text "$classes\.csv" | grep Tarvex)"

echo "$passes passed, $failures failed"
[[ $failures == 0 ]]
