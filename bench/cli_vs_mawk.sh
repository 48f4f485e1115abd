#!/usr/bin/env bash
# tarvex-calc against mawk on the same generated 1,000,000-row table: runs
# both in alternation, takes the median wall time of each and prints how many
# times mawk's time tarvex-calc is faster (and the same for CPU time, which a
# busy machine disturbs less). mawk runs cli_row_formula.awk, a comparable
# per-row formula; both write their table to a file. The checksum of
# tarvex-calc's output shows that a faster build still writes the same bytes.
# TABLE names the generator of the table in bench/: make_cli_table.awk (every
# scenario, one row in fifty with a mistake) or make_varied_table.awk (rows as
# users' files look: names of varied length, whole sizes, one-decimal masses).
#   bench/cli_vs_mawk.sh [BUILD_DIR] [RUNS] [ROWS] [TABLE]
set -euo pipefail
build_dir=${1:-build/default}
runs=${2:-5}
rows=${3:-1000000}
table=${4:-make_cli_table.awk}
here=$(cd "$(dirname "$0")" && pwd)
program="$build_dir/cli/tarvex-calc"
[[ -x "$program" ]] || { echo "no $program; build first" >&2; exit 2; }
command -v mawk >/dev/null || { echo "mawk is missing (scripts/install-deps.sh)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mawk -v ROWS="$rows" -f "$here/$table" > "$work/table.csv"

# One run: appends "wall cpu" in seconds (cpu = user + system, all threads)
# to the file $1; the output goes to a file, messages are dropped.
time_run() {
    local times=$1
    shift
    local TIMEFORMAT='%R %U %S'
    { time "$@" > "$work/out.csv" 2> /dev/null; } 2>> "$work/raw"
    tail -n 1 "$work/raw" | awk '{ printf "%s %.3f\n", $1, $2 + $3 }' >> "$times"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: > "$work/tarvex.times"
: > "$work/mawk.times"
for ((i = 0; i < runs; i++)); do
    time_run "$work/tarvex.times" "$program" --decimal-separator=. "$work/table.csv" || true
    cp "$work/out.csv" "$work/tarvex.csv"
    time_run "$work/mawk.times" mawk -f "$here/cli_row_formula.awk" "$work/table.csv"
done
tarvex_wall=$(cut -d' ' -f1 "$work/tarvex.times" | median)
tarvex_cpu=$(cut -d' ' -f2 "$work/tarvex.times" | median)
mawk_wall=$(cut -d' ' -f1 "$work/mawk.times" | median)
mawk_cpu=$(cut -d' ' -f2 "$work/mawk.times" | median)
awk -v tw="$tarvex_wall" -v tc="$tarvex_cpu" -v mw="$mawk_wall" -v mc="$mawk_cpu" \
    -v rows="$rows" -v runs="$runs" -v table="$table" 'BEGIN {
    printf "%d rows of %s, medians of %d alternating runs (wall time; CPU time of all threads)\n", rows, table, runs
    printf "tarvex-calc  %7.3f s  (CPU %7.3f s)  %9.0f rows/s\n", tw, tc, rows / tw
    printf "mawk         %7.3f s  (CPU %7.3f s)  %9.0f rows/s\n", mw, mc, rows / mw
    printf "tarvex-calc is %.2fx the speed of mawk (CPU time: %.2fx)\n", mw / tw, mc / tc
}'
echo "tarvex-calc output sha256: $(sha256sum < "$work/tarvex.csv" | cut -d' ' -f1)"
