#!/usr/bin/env bash
# Writes the licence notices of the libraries linked statically into the
# Windows programs, one after another, from the copyright files of Debian's
# source packages they are built from (fetched again only when the sources
# folder no longer holds them).
#   licenses.sh DEPS_DIR OUTFILE
set -euo pipefail

[[ $# -eq 2 ]] || { echo "usage: licenses.sh DEPS_DIR OUTFILE" >&2; exit 2; }
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SRC=$(realpath -m "$1")/src
out=$2
# The source package and what the programs take from it.
PARTS=(
  "libjpeg-turbo:the JPEG encoder of the reports"
  "zlib:compression of the workbooks"
  "expat:the XML parser of the workbooks"
  "libzip:reading the workbooks' archives"
  "minizip:writing the workbooks' archives"
  "libxlsxwriter:writing the workbooks"
  "qt6-base:the windows, the PDF output and the fonts' handling (Qt's DLLs beside the programs)"
)

missing=()
for part in "${PARTS[@]}"; do
  name=${part%%:*}
  compgen -G "$SRC/$name-*/debian/copyright" >/dev/null || missing+=("$name")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  bash "$ROOT/scripts/windows/install-deps.sh" --sources "$SRC" "${missing[@]}"
fi

{
  echo "Tarvex for Windows contains the following libraries, linked into"
  echo "tarvex.exe and tarvex-calc.exe or installed beside them as DLLs. Their"
  echo "licence notices follow, as Debian's source packages state them."
  echo
  for part in "${PARTS[@]}"; do
    name=${part%%:*}
    dir=$(ls -d "$SRC/$name"-*/ | head -1)
    echo "- $(basename "$dir"): ${part#*:}"
  done
  for part in "${PARTS[@]}"; do
    name=${part%%:*}
    dir=$(ls -d "$SRC/$name"-*/ | head -1)
    echo
    echo "=============================================================================="
    echo "$(basename "$dir")"
    echo "=============================================================================="
    echo
    cat "$dir/debian/copyright"
  done
} | sed 's/$/\r/' >"$out"
