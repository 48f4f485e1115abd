#!/usr/bin/env bash
# Redraws the artwork in assets/ (banner.png, splash.png, tarvex.ico and the
# desktop's icons under icons/hicolor/) with its generator.
# Usage: scripts/make-assets.sh [build folder] [--preview folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build/assets}
shift || true

if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
  # The generator needs only Qt Gui: skip configuring tests and benchmarks.
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_BENCHMARKS=OFF >/dev/null
fi
cmake --build "$build_dir" --target draw_assets
QT_QPA_PLATFORM=offscreen "$build_dir/assets/draw_assets" "$root/assets" "$@"
