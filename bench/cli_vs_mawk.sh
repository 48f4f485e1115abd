#!/usr/bin/env bash
# tarvex-calc against mawk on the same generated 1,000,000-row table: runs
# both in alternation, takes the median wall time of each and prints how many
# times mawk's time tarvex-calc is faster. mawk runs cli_row_formula.awk, a
# comparable per-row formula; both write their table to a file.
#   bench/cli_vs_mawk.sh [BUILD_DIR] [RUNS] [ROWS]
set -euo pipefail
build_dir=${1:-build/default}
runs=${2:-5}
rows=${3:-1000000}
here=$(cd "$(dirname "$0")" && pwd)
program="$build_dir/cli/tarvex-calc"
[[ -x "$program" ]] || { echo "no $program; build first" >&2; exit 2; }
command -v mawk >/dev/null || { echo "mawk is missing (scripts/install-deps.sh)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mawk -v ROWS="$rows" -f "$here/make_cli_table.awk" > "$work/table.csv"

# Wall time of one run in nanoseconds; the output goes to a file.
time_run() {
    local start end
    start=$(date +%s%N)
    "$@" > "$work/out.csv"
    end=$(date +%s%N)
    echo $((end - start))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: > "$work/tarvex.times"
: > "$work/mawk.times"
for ((i = 0; i < runs; i++)); do
    time_run "$program" --decimal-separator=. "$work/table.csv" >> "$work/tarvex.times"
    cp "$work/out.csv" "$work/tarvex.csv"
    time_run mawk -f "$here/cli_row_formula.awk" "$work/table.csv" >> "$work/mawk.times"
done
tarvex_ns=$(median < "$work/tarvex.times")
mawk_ns=$(median < "$work/mawk.times")
awk -v t="$tarvex_ns" -v m="$mawk_ns" -v rows="$rows" -v runs="$runs" 'BEGIN {
    printf "%d rows, median of %d alternating runs\n", rows, runs
    printf "tarvex-calc  %8.3f s  (%.0f rows/s)\n", t / 1e9, rows / (t / 1e9)
    printf "mawk         %8.3f s  (%.0f rows/s)\n", m / 1e9, rows / (m / 1e9)
    printf "tarvex-calc is %.2fx the speed of mawk\n", m / t
}'
echo "tarvex-calc output sha256: $(sha256sum < "$work/tarvex.csv" | cut -d' ' -f1)"
