#!/usr/bin/env bash
# make test-windows: the Qt-free libraries (platform, engine, the
# command-line core) and their test programs cross-built for Windows with
# MinGW-w64, each test program run once under wine (build/windows-tests).
# The workbook libraries come from Debian's sources, built once into
# build/windows-libs/prefix (build-table-libs.sh), where the preset finds them.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"
JOBS=${JOBS:-$(nproc)}

# The test programs run under wine.
PROGRAMS=(platform_tests engine_test read_leading_number_test table_tests cli_tests)

bash scripts/windows/install-deps.sh --tests
start=$SECONDS
bash scripts/windows/build-table-libs.sh build/windows-libs build/windows-libs/prefix
echo "== workbook libraries: $((SECONDS - start)) s"
cmake --preset windows-tests >/dev/null
cmake --build --preset windows-tests -j "$JOBS" --target "${PROGRAMS[@]}"
log=build/windows-tests/wine-tests.log
status=0
ctest --preset windows-tests -j "$JOBS" -R "^($(IFS='|'; echo "${PROGRAMS[*]}"))\$" \
  --verbose >"$log" 2>&1 || status=$?
grep -E '^[0-9]+/[0-9]+ Test|tests passed|tests failed out of' "$log"
# GoogleTest's own count over all programs, so the figure is of cases, not programs.
# Only the lines of the verbose run ("N: ..."), not their repetition for a
# failed program.
awk '!/^[0-9]+: / { next }
     /\[==========\] [0-9]+ tests? from/ { sub(/.*\[==========\] /, ""); ran += $1 }
     /\[  PASSED  \] [0-9]+ test/ { sub(/.*\[  PASSED  \] /, ""); passed += $1 }
     /\[  FAILED  \] [0-9]+ test/ { sub(/.*\[  FAILED  \] /, ""); failed += $1 }
     /\[  SKIPPED \] [0-9]+ test/ { sub(/.*\[  SKIPPED \] /, ""); skipped += $1 }
     END { printf "wine: %d cases ran: %d passed, %d failed, %d skipped\n", ran, passed, failed, skipped }' "$log"
exit "$status"
