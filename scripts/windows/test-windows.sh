#!/usr/bin/env bash
# make test-windows: the Qt-free libraries (platform, engine, the
# command-line core) and their test programs cross-built for Windows with
# MinGW-w64, each test program run once under wine (build/windows-tests).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"
JOBS=${JOBS:-$(nproc)}

bash scripts/windows/install-deps.sh --tests
cmake --preset windows-tests >/dev/null
cmake --build --preset windows-tests -j "$JOBS"
log=build/windows-tests/wine-tests.log
status=0
ctest --preset windows-tests -j "$JOBS" --output-log "$log" || status=$?
# GoogleTest's own count over all programs, so the figure is of cases, not programs.
awk '/\[==========\] [0-9]+ tests? from .* ran/ { ran += $2 }
     /\[  PASSED  \] [0-9]+ test/ { passed += $4 }
     /\[  FAILED  \] [0-9]+ test/ { failed += $4 }
     /\[  SKIPPED \] [0-9]+ test/ { skipped += $4 }
     END { printf "wine: %d cases ran: %d passed, %d failed, %d skipped\n", ran, passed, failed, skipped }' "$log"
exit "$status"
