#!/usr/bin/env bash
# make bench: runs every benchmark program of a build folder, then the
# start-up benchmark and tarvex-calc against mawk. Everything they print goes
# to BUILD_DIR/bench.log; the screen gets the ratios the program is held to,
# each beside its limit: tarvex-calc's on the generated table and on a table
# of varied rows as users' files look. On a shared machine a ratio can stray
# past its limit in one run, so the verdict is printed, not turned into a
# failure.
set -euo pipefail
build_dir=${1:-build/default}
here=$(cd "$(dirname "$0")/.." && pwd)
log=$build_dir/bench.log

{
  echo "make bench on $(hostname), $(nproc) processors, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  for program in "$build_dir"/bench/bench_*; do
    [[ -x "$program" ]] || continue
    echo "== $(basename "$program")"
    "$program" --benchmark_min_time=0.2
  done
  echo "== startup.sh"
  bash "$here/bench/startup.sh" "$build_dir"
  echo "== tarvex-calc against mawk"
  bash "$here/bench/cli_vs_mawk.sh" "$build_dir"
  echo "== tarvex-calc against mawk, varied rows"
  bash "$here/bench/cli_vs_mawk.sh" "$build_dir" 5 1000000 make_varied_table.awk
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
} >"$log" 2>&1 || { echo "make bench: a benchmark failed; see $log" >&2; tail -n 20 "$log" >&2; exit 1; }

# Each benchmark prints its ratio in a line of its own; pick them out.
startup=$(sed -n 's/^  ratio  *\([0-9.]*\)$/\1/p' "$log")
report=$(sed -n 's/^  processor time: \([0-9.]*\)x.*/\1/p' "$log")
# tarvex-calc's two lines: the generated table first, then the varied one.
calc_wall=$(sed -n 's/^tarvex-calc is \([0-9.]*\)x the speed of mawk.*/\1/p' "$log" | tr '\n' ' ')
calc=$(sed -n 's/^tarvex-calc is [0-9.]*x the speed of mawk (CPU time: \([0-9.]*\)x)$/\1/p' "$log" |
  tr '\n' ' ')
awk -v s="$startup" -v r="$report" -v c="$calc" -v cw="$calc_wall" -v logfile="$log" 'BEGIN {
  split(c, cpu, " ")
  split(cw, wall, " ")
  ok = (s != "" && r != "" && cpu[1] != "" && cpu[2] != "" && s <= 1.2 && r <= 2 &&
        cpu[1] >= 4 && cpu[2] >= 4)
  printf "start-up / a bare Qt window:                    %5.2fx  (at most 1.2x)\n", s
  printf "whole report / its JPEG encoding, CPU time:     %5.2fx  (at most 2x)\n", r
  printf "tarvex-calc / mawk, speed in CPU time:          %5.2fx  (at least 4x; wall time %.2fx)\n", cpu[1], wall[1]
  printf "  the same on varied rows:                      %5.2fx  (at least 4x; wall time %.2fx)\n", cpu[2], wall[2]
  printf "%s; every figure is in %s\n", ok ? "all hold" : "not all hold in this run", logfile
}'
