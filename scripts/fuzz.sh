#!/usr/bin/env bash
# Runs every libFuzzer harness of fuzz/ for FUZZ_SECONDS seconds each, on a
# copy of its committed corpus, and fails on any finding (crash, sanitizer
# report, broken property, leak, timeout, memory blow-up).
# Usage: scripts/fuzz.sh BUILD_DIR [harness...]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:?build folder}
shift
seconds=${FUZZ_SECONDS:-60}
harnesses=("$@")
if [[ ${#harnesses[@]} -eq 0 ]]; then
  harnesses=(fuzz_number_entry fuzz_leading_number fuzz_format_number fuzz_csv fuzz_xlsx fuzz_jpeg_pdf)
fi

work=$build_dir/fuzz-runs
failed=()
for name in "${harnesses[@]}"; do
  binary=$build_dir/fuzz/$name
  if [[ ! -x $binary ]]; then
    echo "fuzz: $binary is missing" >&2
    failed+=("$name")
    continue
  fi
  # New inputs go to a scratch copy; the committed corpus changes only by hand.
  rm -rf "$work/$name"
  mkdir -p "$work/$name/corpus" "$work/$name/artifacts"
  cp -r "$root/fuzz/corpus/$name/." "$work/$name/corpus/"
  echo "fuzz: $name for ${seconds}s"
  "$binary" "$work/$name/corpus" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$work/$name/artifacts/" \
    >"$work/$name/log" 2>&1
  status=$?
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$work/$name/log" |
    sed "s/^/  /"
  if [[ $status -ne 0 ]]; then
    echo "fuzz: $name FOUND A FAULT (exit $status); input in $work/$name/artifacts/:" >&2
    ls "$work/$name/artifacts/" >&2
    grep -E -m5 'ERROR|property failed|runtime error' "$work/$name/log" >&2
    failed+=("$name")
  fi
done

if [[ ${#failed[@]} -ne 0 ]]; then
  echo "fuzz: findings in ${failed[*]} (logs in $work)" >&2
  exit 1
fi
echo "fuzz: no findings"
