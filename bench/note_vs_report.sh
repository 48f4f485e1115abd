#!/usr/bin/env bash
# tarvex-calc --note-dir against --report-dir on the same rows: the 15-row
# example table and a generated table of ROWS boxes (bench/make_cli_table.awk,
# default 1,000). Each pair runs in alternation, each run into a fresh folder;
# the median processor time (user + system, all threads) of each side is
# taken, and the note's is printed as a multiple of the report's.
#   bench/note_vs_report.sh [BUILD_DIR] [RUNS] [ROWS]
set -euo pipefail
build_dir=${1:-build/default}
runs=${2:-5}
rows=${3:-1000}
here=$(cd "$(dirname "$0")" && pwd)
program="$build_dir/cli/tarvex-calc"
[[ -x "$program" ]] || { echo "no $program; build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mawk -v ROWS="$rows" -f "$here/make_cli_table.awk" > "$work/generated.csv"

# One run into a fresh folder: appends its processor time in seconds to $1.
time_run() {
    local times=$1
    shift
    rm -rf "$work/out"
    local TIMEFORMAT='%U %S'
    { time "$@" > /dev/null 2> /dev/null; } 2>> "$work/raw"
    tail -n 1 "$work/raw" | awk '{ printf "%.3f\n", $1 + $2 }' >> "$times"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# compare NAME SEPARATOR TABLE RUNS: prints "NAME ratio (note s / report s, files)".
compare() {
    local name=$1 separator=$2 table=$3 count=$4
    : > "$work/report.times"
    : > "$work/note.times"
    for ((i = 0; i < count; i++)); do
        time_run "$work/report.times" "$program" --decimal-separator="$separator" \
            --report-dir="$work/out" "$table" || true
        time_run "$work/note.times" "$program" --decimal-separator="$separator" \
            --note-dir="$work/out" "$table" || true
    done
    local notes
    notes=$(find "$work/out" -name '*.note.pdf' | wc -l)
    local report note
    report=$(median < "$work/report.times")
    note=$(median < "$work/note.times")
    awk -v n="$name" -v r="$report" -v t="$note" -v f="$notes" -v c="$count" 'BEGIN {
        printf "%s: note / report processor time %.2fx (%.3f s / %.3f s, medians of %d alternating runs, %d notes)\n", n, t / r, t, r, c, f
    }'
}

compare "examples/boxes.csv" "," "$here/../examples/boxes.csv" $((runs * 3))
compare "$rows generated rows" "." "$work/generated.csv" "$runs"
