#!/usr/bin/env bash
# Runs a Windows program under wine: a private prefix under build/ (made on
# first use, headless), no debug chatter, and the MinGW runtime DLLs on the
# program's path. Also the cross-build's emulator (CMAKE_CROSSCOMPILING_EMULATOR).
#   wine-run.sh PROGRAM.exe [ARG]...
# Wine hands no QT_* variable of this shell to the program: set WINEQT_NAME
# to give it QT_NAME (e.g. WINEQT_LOGGING_RULES, WINEQT_QPA_PLATFORM).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
# Debian's 64-bit loader is not on PATH as wine64.
WINE=${WINE:-/usr/lib/wine/wine64}
export WINEPREFIX=${WINEPREFIX:-$ROOT/build/wine}
export WINEDEBUG=${WINEDEBUG:--all}
# No offer to install Mono or Gecko: nothing here needs them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# TARVEX_WINE_RUNTIME=none leaves the runtime out, so that an installed
# program shows whether it brings its own.
if [[ ${TARVEX_WINE_RUNTIME:-} != none ]]; then
  runtime=()
  for dir in /usr/lib/gcc/x86_64-w64-mingw32/*-posix /usr/x86_64-w64-mingw32/lib; do
    [[ -d $dir ]] && runtime+=("Z:${dir//\//\\}")
  done
  export WINEPATH="$(IFS=';'; echo "${runtime[*]}")${WINEPATH:+;$WINEPATH}"
fi

if [[ ! -f $WINEPREFIX/system.reg ]]; then
  mkdir -p "$WINEPREFIX"
  (
    flock 9
    if [[ ! -f $WINEPREFIX/system.reg ]]; then
      DISPLAY= "$WINE" wineboot --init >/dev/null 2>&1 || true
      "$(dirname "$WINE")/wineserver" -w || true
    fi
  ) 9>"$WINEPREFIX.lock"
fi

exec "$WINE" "$@"
