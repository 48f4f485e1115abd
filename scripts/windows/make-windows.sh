#!/usr/bin/env bash
# make windows: the Windows setup and portable zip, built on this Debian
# machine, then checked under wine.
#   1. the Windows dependencies from Debian's sources (build/windows-deps,
#      built once and reused);
#   2. tarvex.exe and tarvex-calc.exe, cross-built with MinGW-w64;
#   3. build/windows/Tarvex-<version>-setup.exe (NSIS) and
#      build/windows/Tarvex-<version>-win64.zip;
#   4. scripts/windows/check-windows.sh on the setup.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
cd "$ROOT"
OUT=$ROOT/build/windows
JOBS=${JOBS:-$(nproc)}
version=$(sed -n 's/^project(tarvex VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# The Linux build's packages too: the check compares with its output.
bash scripts/install-deps.sh
bash scripts/windows/install-deps.sh

start=$SECONDS
bash scripts/windows/build-deps.sh
deps_seconds=$((SECONDS - start))

start=$SECONDS
# The Linux build: the reference output of the check, and the build tool that
# turns the splash into pixels (a program that runs during the build).
cmake --preset default >/dev/null
cmake --build --preset default -j "$JOBS" --target tarvex-calc splash_pixels
# The Windows build.
export TARVEX_WINDOWS_PREFIX=$ROOT/build/windows-deps/prefix
cmake --preset windows -DTARVEX_HOST_SPLASH_PIXELS="$ROOT/build/default/assets/splash_pixels" >/dev/null
cmake --build --preset windows -j "$JOBS"
stage=$OUT/stage/Tarvex
rm -rf "$OUT/stage"
cmake --install "$OUT/build" --prefix "$stage" >/dev/null
# Debian's MinGW runtime and our Qt carry their debugging symbols: half the
# folder's size, of no use to a user.
find "$stage" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-all {} +
# The statically linked libraries' licence notices, beside the programs.
bash scripts/windows/licenses.sh "$ROOT/build/windows-deps" "$stage/LICENSES.txt"

# What the installer puts in place and what its uninstaller removes: the
# staged files, listed one by one, so that uninstalling touches nothing else.
files=$OUT/files.nsh
unfiles=$OUT/unfiles.nsh
: >"$files"
: >"$unfiles"
while IFS= read -r dir; do
  rel=${dir#"$stage"}
  printf 'SetOutPath "$INSTDIR%s"\n' "${rel//\//\\}" >>"$files"
  while IFS= read -r file; do
    printf 'File "%s"\n' "$file" >>"$files"
    name=${file#"$stage"}
    printf 'Delete "$INSTDIR%s"\n' "${name//\//\\}" >>"$unfiles"
  done < <(find "$dir" -maxdepth 1 -type f | sort)
done < <(find "$stage" -type d | sort)
while IFS= read -r dir; do
  rel=${dir#"$stage"}
  printf 'RMDir "$INSTDIR%s"\n' "${rel//\//\\}" >>"$unfiles"
done < <(find "$stage" -mindepth 1 -type d | sort -r)
size_kb=$(du -sk "$stage" | cut -f1)

setup=$OUT/Tarvex-$version-setup.exe
zip=$OUT/Tarvex-$version-win64.zip
rm -f "$setup" "$zip"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DICON="$ROOT/assets/tarvex.ico" \
  -DFILES="$files" -DUNFILES="$unfiles" -DSIZE_KB="$size_kb" -DOUTFILE="$setup" \
  packaging/windows/installer.nsi
(cd "$OUT/stage" && zip -qr -X "$zip" Tarvex)
project_seconds=$((SECONDS - start))

echo "== $(basename "$setup"): $(stat -c %s "$setup") bytes; $(basename "$zip"): $(stat -c %s "$zip") bytes"
echo "== wall time: dependencies $deps_seconds s (0 when reused), project and packages $project_seconds s"

bash scripts/windows/check-windows.sh "$setup"
