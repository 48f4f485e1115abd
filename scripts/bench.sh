#!/usr/bin/env bash
# Runs every benchmark program of a build folder, then the start-up benchmark.
set -euo pipefail
build_dir=${1:-build/default}
for program in "$build_dir"/bench/bench_*; do
  [[ -x "$program" ]] || continue
  echo "== $(basename "$program")"
  "$program" --benchmark_min_time=0.2
done
echo "== startup.sh"
bash "$(dirname "$0")/../bench/startup.sh" "$build_dir"
