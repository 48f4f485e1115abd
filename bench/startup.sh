#!/usr/bin/env bash
# Start-up benchmark: on a private virtual X server, times launch to the
# first mapped window of the program (its splash) and of a bare Qt widget
# window of the same size, in alternation, and prints the medians and their
# ratio. Usage: bench/startup.sh [build folder] [runs]
# TARVEX_PROGRAM times another build of the program against the same reference.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build/default}
runs=${2:-15}
program=${TARVEX_PROGRAM:-$build_dir/ui/tarvex}
bare=$build_dir/bench/bare_window
timer=$build_dir/bench/launch_to_map
for file in "$program" "$bare" "$timer"; do
  [[ -x $file ]] || { echo "startup.sh: $file is missing; build first" >&2; exit 1; }
done

workdir=$(mktemp -d)
xvfb_pid=""
cleanup() {
  local status=$?
  if (( status != 0 )) && [[ -s $workdir/programs.log ]]; then
    echo "startup.sh: failed; what the programs said:" >&2
    cat "$workdir/programs.log" >&2
  fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$workdir"
}
trap cleanup EXIT

source "$root/scripts/xvfb.sh"
start_xvfb "$workdir" -noreset || { echo "startup.sh: the virtual X server did not start" >&2; exit 1; }
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# One untimed launch of each fills the file cache.
"$timer" "$program" >/dev/null 2>>"$workdir/programs.log"
"$timer" "$bare" >/dev/null 2>>"$workdir/programs.log"
for ((i = 0; i < runs; i++)); do
  "$timer" "$program" >>"$workdir/program" 2>>"$workdir/programs.log"
  "$timer" "$bare" >>"$workdir/bare" 2>>"$workdir/programs.log"
done

median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
program_us=$(median "$workdir/program")
bare_us=$(median "$workdir/bare")
awk -v p="$program_us" -v b="$bare_us" -v n="$runs" 'BEGIN {
  printf "launch to first mapped window, median of %d alternating runs:\n", n
  printf "  tarvex (splash)   %7.1f ms\n", p / 1000
  printf "  bare Qt window    %7.1f ms\n", b / 1000
  printf "  ratio             %7.2f\n", p / b
}'
