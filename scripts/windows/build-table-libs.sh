#!/usr/bin/env bash
# Builds the workbook libraries for Windows from Debian's sources, static, into
# a prefix: zlib, expat, minizip, libzip (with zlib alone: no other compression,
# no encryption) and libxlsxwriter (with zlib and minizip, as Debian builds it).
# Each part is built once; a finished part leaves a stamp and is reused from
# then on. The one recipe of both make windows (build-deps.sh, into the Qt
# prefix) and make test-windows (build/windows-libs).
#   build-table-libs.sh DEPS_DIR PREFIX
# Sources go to DEPS_DIR/src, the build folders and their logs to DEPS_DIR.
#
# The prefix holds static libraries only, so its pkg-config files carry what a
# static link needs (Libs.private, Requires.private and Cflags.private) in
# their plain fields: pkg_check_modules, pointed at PREFIX/lib/pkgconfig by the
# toolchain file, gives a complete link without --static.
set -euo pipefail

[[ $# -eq 2 ]] || { echo "usage: build-table-libs.sh DEPS_DIR PREFIX" >&2; exit 2; }
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
DEPS=$(realpath -m "$1")
PREFIX=$(realpath -m "$2")
SRC=$DEPS/src
TOOLCHAIN=$ROOT/cmake/toolchains/mingw-w64-x86_64.cmake
JOBS=${JOBS:-$(nproc)}
MINGW=x86_64-w64-mingw32
PARTS=(zlib expat minizip libzip libxlsxwriter)

# Built once, so a compiler cache only costs space; the toolchain file finds
# the parts already built in the prefix (CMAKE_FIND_ROOT_PATH, pkg-config).
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
export TARVEX_WINDOWS_PREFIX=$PREFIX

missing=()
for part in "${PARTS[@]}"; do
  [[ -f $PREFIX/.$part-done ]] || missing+=("$part")
done
if [[ ${#missing[@]} -eq 0 ]]; then
  echo "== workbook libraries reused from $PREFIX"
  exit 0
fi
# Only the sources of what is missing, so a half-built prefix needs no more.
bash "$ROOT/scripts/windows/install-deps.sh" --tests --sources "$SRC" "${missing[@]}"
mkdir -p "$PREFIX/lib/pkgconfig" "$PREFIX/include"
all_start=$SECONDS

source_of() {  # SOURCE: its unpacked folder
  local dirs=("$SRC/$1"-*/)
  [[ -d ${dirs[0]} ]] || { echo "build-table-libs.sh: no sources of $1 in $SRC" >&2; exit 1; }
  echo "${dirs[0]%/}"
}

logged() {  # LOG COMMAND...: the command's output to LOG, shown only when it fails
  local log=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "build-table-libs.sh: failed: $* (the whole log: $log)" >&2
    exit 1
  fi
}

cmake_configure() {  # PART SOURCE_DIR [CMAKE ARGUMENT...]: a fresh build folder
  local part=$1 source=$2
  shift 2
  rm -rf "$DEPS/build-$part" "$DEPS/build-$part.log"
  logged "$DEPS/build-$part.log" cmake -S "$source" -B "$DEPS/build-$part" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@"
}

# flatten_pc FILE: Libs.private, Requires.private and Cflags.private joined to
# Libs, Requires and Cflags.
flatten_pc() {
  awk '
    /^(Libs|Requires|Cflags)\.private:/ {
      field = $0; sub(/\.private:.*/, "", field)
      value = $0; sub(/^[^:]*:[ \t]*/, "", value)
      extra[field] = extra[field] " " value
      next
    }
    { lines[++n] = $0 }
    END {
      for (i = 1; i <= n; i++) {
        line = lines[i]
        field = line; sub(/:.*/, "", field)
        if ((field in extra) && line ~ /^[A-Za-z]+:/) { line = line extra[field]; delete extra[field] }
        print line
      }
      for (field in extra) print field ":" extra[field]
    }' "$1" >"$1.new"
  mv "$1.new" "$1"
}

begin() {  # PART
  part_start=$SECONDS
  echo "== $1 $(date -u +%T)"
}

finish() {  # PART
  touch "$PREFIX/.$1-done"
  echo "== $1 done in $((SECONDS - part_start)) s"
}

if [[ ! -f $PREFIX/.zlib-done ]]; then
  begin zlib
  source=$(source_of zlib)
  # The static library alone: the shared one would need the resource file
  # Debian's sources leave out.
  cmake_configure zlib "$source"
  logged "$DEPS/build-zlib.log" cmake --build "$DEPS/build-zlib" -j "$JOBS" --target zlibstatic
  install -m 644 "$source/zlib.h" "$DEPS/build-zlib/zconf.h" "$PREFIX/include/"
  install -m 644 "$DEPS/build-zlib/libzlibstatic.a" "$PREFIX/lib/libz.a"
  install -m 644 "$DEPS/build-zlib/zlib.pc" "$PREFIX/lib/pkgconfig/"
  finish zlib
fi

if [[ ! -f $PREFIX/.expat-done ]]; then
  begin expat
  cmake_configure expat "$(source_of expat)/expat" \
    -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=ON
  # Debian builds expat with its configure script, which defines the features
  # as 1, and Debian's fixes test them so (#if XML_DTD == 1); CMake's header
  # defines them empty.
  sed -i 's/^#define \(XML_[A-Z0-9_]*\)$/#define \1 1/' "$DEPS/build-expat/expat_config.h"
  logged "$DEPS/build-expat.log" cmake --build "$DEPS/build-expat" -j "$JOBS"
  logged "$DEPS/build-expat.log" cmake --install "$DEPS/build-expat"
  flatten_pc "$PREFIX/lib/pkgconfig/expat.pc"
  finish expat
fi

if [[ ! -f $PREFIX/.minizip-done ]]; then
  begin minizip
  source=$(source_of minizip)
  build=$DEPS/build-minizip
  rm -rf "$build"
  mkdir -p "$build" "$PREFIX/include/minizip"
  # What its Makefile.am builds for Windows, without the two demonstration
  # programs: five files, compiled directly.
  objects=()
  for file in ioapi mztools unzip zip iowin32; do
    logged "$build.log" "$MINGW-gcc-posix" -O2 -I"$PREFIX/include" -c "$source/$file.c" \
      -o "$build/$file.o"
    objects+=("$build/$file.o")
  done
  rm -f "$PREFIX/lib/libminizip.a"
  logged "$build.log" "$MINGW-ar" rcs "$PREFIX/lib/libminizip.a" "${objects[@]}"
  install -m 644 "$source"/{crypt,ioapi,mztools,unzip,zip,iowin32}.h "$PREFIX/include/minizip/"
  version=$(sed -n 's/^AC_INIT(\[minizip\], \[\([^]]*\)\].*/\1/p' "$source/configure.ac")
  sed -e "s|@prefix@|$PREFIX|" -e 's|@exec_prefix@|${prefix}|' -e 's|@libdir@|${exec_prefix}/lib|' \
    -e 's|@includedir@|${prefix}/include|' -e "s|@PACKAGE_VERSION@|$version|" \
    "$source/minizip.pc.in" >"$PREFIX/lib/pkgconfig/minizip.pc"
  flatten_pc "$PREFIX/lib/pkgconfig/minizip.pc"
  finish minizip
fi

if [[ ! -f $PREFIX/.libzip-done ]]; then
  begin libzip
  cmake_configure libzip "$(source_of libzip)" \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  logged "$DEPS/build-libzip.log" cmake --build "$DEPS/build-libzip" -j "$JOBS"
  logged "$DEPS/build-libzip.log" cmake --install "$DEPS/build-libzip"
  flatten_pc "$PREFIX/lib/pkgconfig/libzip.pc"
  finish libzip
fi

if [[ ! -f $PREFIX/.libxlsxwriter-done ]]; then
  begin libxlsxwriter
  # Minizip from the prefix, as Debian builds it; its own MD5 in place of
  # OpenSSL's.
  cmake_configure libxlsxwriter "$(source_of libxlsxwriter)" \
    -DUSE_SYSTEM_MINIZIP=ON -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
  logged "$DEPS/build-libxlsxwriter.log" cmake --build "$DEPS/build-libxlsxwriter" -j "$JOBS"
  logged "$DEPS/build-libxlsxwriter.log" cmake --install "$DEPS/build-libxlsxwriter"
  # Its pkg-config file names zlib but not the minizip it was built with.
  sed -i 's/^\(Libs:.*-lxlsxwriter\)\( \|$\)/\1 -lminizip\2/' "$PREFIX/lib/pkgconfig/xlsxwriter.pc"
  flatten_pc "$PREFIX/lib/pkgconfig/xlsxwriter.pc"
  finish libxlsxwriter
fi

echo "== workbook libraries ready in $PREFIX in $((SECONDS - all_start)) s"
