#!/usr/bin/env bash
# Builds the Windows dependencies from Debian's sources into a cached prefix:
# libjpeg-turbo (static, with its SIMD code), QtBase (shared: Core, Gui,
# Widgets, Concurrent, Test and the windows and offscreen platform plugins) and the
# workbook libraries (static: zlib, expat, minizip, libzip, libxlsxwriter;
# build-table-libs.sh). Each part is built once; a finished part leaves a
# stamp and is reused from then on, and a prefix made before a part existed
# gains just that part.
#   build-deps.sh [DEPS_DIR]   (default build/windows-deps)
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
DEPS=$(realpath -m "${1:-$ROOT/build/windows-deps}")
PREFIX=$DEPS/prefix
SRC=$DEPS/src
TOOLCHAIN=$ROOT/cmake/toolchains/mingw-w64-x86_64.cmake
JOBS=${JOBS:-$(nproc)}

# The dependencies are built once, so a compiler cache only costs space here.
# The toolchain file keeps the build machine's pkg-config files out of the
# cross-build.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
export TARVEX_WINDOWS_PREFIX=$PREFIX

# A finished prefix needs no sources, so a rebuild of the project needs no
# network; each step fetches only the sources of the parts it still lacks.
if [[ -f $PREFIX/.libjpeg-turbo-done && -f $PREFIX/.qtbase-concurrent-done ]]; then
  bash "$ROOT/scripts/windows/install-deps.sh"
else
  bash "$ROOT/scripts/windows/install-deps.sh" --sources "$SRC" qt6-base libjpeg-turbo
fi
mkdir -p "$PREFIX"

if [[ ! -f $PREFIX/.libjpeg-turbo-done ]]; then
  echo "== libjpeg-turbo $(date -u +%T)"
  start=$SECONDS
  rm -rf "$DEPS/build-jpeg"
  cmake -S "$(ls -d "$SRC"/libjpeg-turbo-*/ | head -1)" -B "$DEPS/build-jpeg" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=ON -DREQUIRE_SIMD=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF
  cmake --build "$DEPS/build-jpeg" -j "$JOBS"
  cmake --install "$DEPS/build-jpeg" >/dev/null
  touch "$PREFIX/.libjpeg-turbo-done"
  echo "== libjpeg-turbo done in $((SECONDS - start)) s"
fi

if [[ ! -f $PREFIX/.qtbase-concurrent-done ]]; then
  echo "== QtBase $(date -u +%T)"
  start=$SECONDS
  HOST_CMAKE_DIR=$(dirname "$(dirname "$(dpkg -L qt6-base-dev | grep '/cmake/Qt6/Qt6Config.cmake$' | head -1)")")
  # A configure that stopped half-way is started afresh; a build that stopped
  # half-way goes on where it was.
  if [[ ! -f $DEPS/build-qt/build.ninja ]]; then
    rm -rf "$DEPS/build-qt"
    cmake -S "$(ls -d "$SRC"/qt6-base-*/ | head -1)" -B "$DEPS/build-qt" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$PREFIX" \
      -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$HOST_CMAKE_DIR" \
      -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
      -DQT_BUILD_BENCHMARKS=OFF -DQT_BUILD_MANUAL_TESTS=OFF \
      -DFEATURE_pkg_config=OFF \
      -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF \
      -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_printsupport=OFF \
      -DFEATURE_concurrent=ON -DFEATURE_xml=OFF -DFEATURE_icu=OFF \
      -DFEATURE_testlib=ON -DFEATURE_widgets=ON -DFEATURE_gui=ON \
      -DFEATURE_freetype=ON -DFEATURE_harfbuzz=ON \
      -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF \
      -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
      -DFEATURE_system_pcre2=OFF -DFEATURE_system_jpeg=OFF \
      -DFEATURE_jpeg=OFF -DFEATURE_zstd=OFF -DFEATURE_brotli=OFF \
      -DFEATURE_tabletevent=OFF -DFEATURE_direct2d1_1=OFF \
      -DFEATURE_androiddeployqt=OFF -DFEATURE_windeployqt=OFF \
      -DFEATURE_sql_sqlite=OFF -DFEATURE_sql_odbc=OFF
  fi
  # Qt 6.4.2's windows platform guards its software-OpenGL check by dynamicgl
  # alone, a feature that stays on when OpenGL is off; the check needs OpenGL.
  window_source=$(ls -d "$SRC"/qt6-base-*/)src/plugins/platforms/windows/qwindowswindow.cpp
  sed -i 's/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' "$window_source"
  cmake --build "$DEPS/build-qt" -j "$JOBS"
  cmake --install "$DEPS/build-qt" >/dev/null
  touch "$PREFIX/.qtbase-concurrent-done"
  echo "== QtBase done in $((SECONDS - start)) s"
fi

# The workbook libraries, the same recipe as make test-windows's; its own
# stamps, and "reused" when all are there.
bash "$ROOT/scripts/windows/build-table-libs.sh" "$DEPS" "$PREFIX"
echo "== Windows dependencies ready in $PREFIX"
