#!/usr/bin/env bash
# make bench: runs every benchmark program of a build folder, then the
# start-up benchmark, tarvex-calc against mawk (on the generated table and on
# a table of varied rows as users' files look), the workbook benchmark,
# --note-dir against --report-dir and the table window against tarvex-calc.
# Everything they print goes to BUILD_DIR/bench.log; the screen gets the ten
# ratios the program is held to, each beside its limit. On a shared machine a
# ratio can stray past its limit in one run, so the verdict is printed, not
# turned into a failure. The slowest sort of the table window's 100,000 rows
# is printed beside them, in processor seconds.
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
  echo "== workbooks"
  bash "$here/bench/workbook_bench.sh" "$build_dir"
  echo "== --note-dir against --report-dir"
  bash "$here/bench/note_vs_report.sh" "$build_dir"
  echo "== the table window against tarvex-calc"
  bash "$here/bench/table_window.sh" "$build_dir"
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
} >"$log" 2>&1 || { echo "make bench: a benchmark failed; see $log" >&2; tail -n 20 "$log" >&2; exit 1; }

# Each benchmark prints its ratio in a line of its own; pick them out.
startup=$(sed -n 's/^  ratio  *\([0-9.]*\)$/\1/p' "$log")
report=$(sed -n 's/^  processor time: \([0-9.]*\)x.*/\1/p' "$log")
# tarvex-calc's two lines: the generated table first, then the varied one.
calc_wall=$(sed -n 's/^tarvex-calc is \([0-9.]*\)x the speed of mawk.*/\1/p' "$log" | tr '\n' ' ')
calc=$(sed -n 's/^tarvex-calc is [0-9.]*x the speed of mawk (CPU time: \([0-9.]*\)x)$/\1/p' "$log" |
  tr '\n' ' ')
book_read=$(sed -n 's/^workbook read and calculated \/ xlsx2csv, CPU time: \([0-9.]*\)x.*/\1/p' "$log")
book_write=$(sed -n 's/^table written as XLSX \/ as CSV, CPU time: \([0-9.]*\)x.*/\1/p' "$log")
note_small=$(sed -n 's/^examples\/boxes.csv: note \/ report processor time \([0-9.]*\)x.*/\1/p' "$log")
note_large=$(sed -n 's/^[0-9]* generated rows: note \/ report processor time \([0-9.]*\)x.*/\1/p' "$log")
table_wall=$(sed -n 's/^table window \/ tarvex-calc: \([0-9.]*\)x.*/\1/p' "$log")
table=$(sed -n 's/^table window \/ tarvex-calc: [0-9.]*x (CPU time: \([0-9.]*\)x)$/\1/p' "$log")
sort=$(sed -n 's/^slowest sort of [0-9]* rows: CPU \([0-9.]*\) s.*/\1/p' "$log")
awk -v s="$startup" -v r="$report" -v c="$calc" -v cw="$calc_wall" -v br="$book_read" \
    -v bw="$book_write" -v ns="$note_small" -v nl="$note_large" -v t="$table" -v tw="$table_wall" \
    -v so="$sort" -v logfile="$log" 'BEGIN {
  split(c, cpu, " ")
  split(cw, wall, " ")
  ok = (s != "" && r != "" && cpu[1] != "" && cpu[2] != "" && br != "" && bw != "" && ns != "" &&
        nl != "" && t != "" && so != "" && s <= 1.2 && r <= 2 && cpu[1] >= 4 && cpu[2] >= 4 &&
        br <= 0.1 && bw <= 3 && ns <= 2 && nl <= 2 && t <= 1.5 && so <= 0.3)
  printf "start-up / a bare Qt window:                    %5.2fx  (at most 1.2x)\n", s
  printf "whole report / its JPEG encoding, CPU time:     %5.2fx  (at most 2x)\n", r
  printf "tarvex-calc / mawk, speed in CPU time:          %5.2fx  (at least 4x; wall time %.2fx)\n", cpu[1], wall[1]
  printf "  the same on 1,000,000 varied rows:            %5.2fx  (at least 4x; wall time %.2fx)\n", cpu[2], wall[2]
  printf "workbook read, calculated / xlsx2csv, CPU time: %5.2fx  (at most 0.1x)\n", br
  printf "table as XLSX / as CSV, CPU time:               %5.2fx  (at most 3x)\n", bw
  printf "--note-dir / --report-dir, 15-row example, CPU: %5.2fx  (at most 2x)\n", ns
  printf "--note-dir / --report-dir, 1,000 rows, CPU:     %5.2fx  (at most 2x)\n", nl
  printf "table window / tarvex-calc, 100,000 rows, CPU:  %5.2fx  (at most 1.5x; wall time %.2fx)\n", t, tw
  printf "table window, slowest sort of 100,000 rows:   %5.3f s CPU  (at most 0.3 s)\n", so
  printf "%s; every figure is in %s\n", ok ? "all ten hold" : "not all ten hold in this run", logfile
}'
