#!/usr/bin/env bash
# The workbook formats on a table of 100,000 boxes (bench/make_cli_table.awk):
# - reading: tarvex-calc reads the workbook, calculates every row and writes
#   CSV, against Debian's xlsx2csv only converting the same workbook to CSV;
# - writing: tarvex-calc writes the table as a workbook, against writing it as
#   CSV, from the same CSV.
# Both as medians of alternating runs (farm-bench --vs), in processor time,
# with each command's peak memory. The workbook read is the one tarvex-calc
# writes from the table (its columns and the results, 17 columns).
#   bench/workbook_bench.sh [BUILD_DIR] [RUNS] [ROWS]
set -euo pipefail
build_dir=$(cd "${1:-build/default}" && pwd)
runs=${2:-5}
rows=${3:-100000}
here=$(cd "$(dirname "$0")" && pwd)
program="$build_dir/cli/tarvex-calc"
[[ -x "$program" ]] || { echo "no $program; build first" >&2; exit 2; }
for tool in xlsx2csv farm-bench mawk; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh)" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mawk -v ROWS="$rows" -f "$here/make_cli_table.awk" > "$work/table.csv"
"$program" --decimal-separator=. --output="$work/book.xlsx" "$work/table.csv" 2>/dev/null || true
echo "$rows rows: table.csv $(stat -c %s "$work/table.csv") bytes, book.xlsx $(stat -c %s "$work/book.xlsx") bytes"

# The median of one line of farm-bench's report ("A/B cpu  min median max").
median_of() { awk -v row="$1" '$0 ~ "^" row " " { print $(NF - 1) }'; }

echo "-- reading: tarvex-calc book.xlsx -> CSV / xlsx2csv book.xlsx -> CSV"
farm-bench -n "$runs" --timeout 900 \
    --vs "xlsx2csv $work/book.xlsx $work/converted.csv" \
    -- "$program" --decimal-separator=. --output="$work/read.csv" "$work/book.xlsx" \
    | tee "$work/read.txt"
echo "-- writing: tarvex-calc table.csv -> XLSX / tarvex-calc table.csv -> CSV"
farm-bench -n "$runs" --timeout 900 \
    --vs "$program --decimal-separator=. --output=$work/written.csv $work/table.csv" \
    -- "$program" --decimal-separator=. --output="$work/written.xlsx" "$work/table.csv" \
    | tee "$work/write.txt"

read_ratio=$(median_of "A/B cpu" < "$work/read.txt")
write_ratio=$(median_of "A/B cpu" < "$work/write.txt")
read_peak=$(median_of "A peak MiB" < "$work/read.txt")
write_peak=$(median_of "A peak MiB" < "$work/write.txt")
echo "workbook read and calculated / xlsx2csv, CPU time: ${read_ratio}x (peak ${read_peak} MiB)"
echo "table written as XLSX / as CSV, CPU time: ${write_ratio}x (peak ${write_peak} MiB)"
