#!/usr/bin/env bash
# Runs the real program on a private virtual X server: the main window must
# appear after the splash's 2.5 seconds, 900 x 445 and centred, and a click on
# "Закрыть" must end the program with exit code 0. Options given to the
# program change nothing; the table named on its command line opens in the
# table window.
set -uo pipefail

program=${1:?usage: real_program_test.sh <path to tarvex>}
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 1
  fi
done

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

fail() {
  echo "FAIL: $*"
  for log in "$workdir"/*.log; do
    [[ -s $log ]] && { echo "--- $(basename "$log")"; cat "$log"; }
  done
  exit 1
}

source "$(dirname "$0")/../../scripts/xvfb.sh"
start_xvfb "$workdir" || fail "the virtual X server did not start"
# A sanitizer build would report the bus library's buffer as a leak.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/lsan_real_program.supp"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

started=$(date +%s%N)
table=$(cd "$(dirname "$0")/../.." && pwd)/examples/boxes.csv
"$program" -style windows --unknown-option "$table" >"$workdir/program.log" 2>&1 &
app_pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --name '9142-2014' 2>/dev/null | head -n1)
shown=$(date +%s%N)
[[ -n $window ]] || fail "the main window did not appear within 30 s"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended before its window could be used"

waited_ms=$(( (shown - started) / 1000000 ))
echo "main window after ${waited_ms} ms"
# A lower bound only: the splash comes first and stays its 2.5 seconds.
(( waited_ms >= 2400 )) || fail "the main window appeared after ${waited_ms} ms, before the splash's time"

geometry=$(xdotool getwindowgeometry "$window")
echo "$geometry"
grep -q "Geometry: 900x445" <<<"$geometry" || fail "unexpected window size"
grep -q "Position: 190,289" <<<"$geometry" || fail "the window is not centred on 1280 x 1024"

tables=$(timeout 30 xdotool search --sync --onlyvisible --name 'boxes.csv' 2>/dev/null | head -n1)
[[ -n $tables ]] || fail "the table window did not appear within 30 s"
echo "table window: $(xdotool getwindowname "$tables")"
# Out of the way of "Закрыть" (there is no window manager to stack them).
xdotool windowmove --sync "$tables" 0 600 || fail "xdotool could not move the table window"

# "Закрыть" spans 818..893 x 122..147 of the client area.
xdotool mousemove --sync --window "$window" 855 134 click 1 || fail "xdotool could not click"

for _ in $(seq 150); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
  fail "the program still runs 15 s after \"Закрыть\""
fi
wait "$app_pid"
status=$?
app_pid=""
[[ $status -eq 0 ]] || fail "exit code $status"
echo "PASS: closed with exit code 0"
