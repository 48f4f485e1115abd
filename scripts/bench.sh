#!/usr/bin/env bash
# Runs every benchmark program of a build folder, then the start-up benchmark
# and the command-line benchmark against mawk.
set -euo pipefail
build_dir=${1:-build/default}
for program in "$build_dir"/bench/bench_*; do
  [[ -x "$program" ]] || continue
  echo "== $(basename "$program")"
  "$program" --benchmark_min_time=0.2
done
echo "== startup.sh"
bash "$(dirname "$0")/../bench/startup.sh" "$build_dir"
echo "== tarvex-calc against mawk"
bash "$(dirname "$0")/../bench/cli_vs_mawk.sh" "$build_dir"
