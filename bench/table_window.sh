#!/usr/bin/env bash
# The table window against tarvex-calc: writes the command-line benchmark's
# table with 100,000 rows (bench/make_cli_table.awk) and runs
# table_window_vs_cli on it, which times the two in alternation.
#   bench/table_window.sh [BUILD_DIR] [RUNS] [ROWS]
set -euo pipefail
build_dir=${1:-build/default}
runs=${2:-7}
rows=${3:-100000}
here=$(cd "$(dirname "$0")" && pwd)
program="$build_dir/bench/table_window_vs_cli"
calc="$build_dir/cli/tarvex-calc"
for file in "$program" "$calc"; do
    [[ -x "$file" ]] || { echo "no $file; build first" >&2; exit 2; }
done
command -v mawk >/dev/null || { echo "mawk is missing (scripts/install-deps.sh)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mawk -v ROWS="$rows" -f "$here/make_cli_table.awk" > "$work/table.csv"
QT_QPA_PLATFORM=offscreen "$program" "$calc" "$work/table.csv" "$runs"
