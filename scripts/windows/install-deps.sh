#!/usr/bin/env bash
# Installs the Debian packages of the Windows cross-build and its checks under wine.
#   --tests        only what make test-windows needs (no Qt, no installer)
#   --sources DIR [SOURCE...]
#                  also fetches Debian's sources into DIR, unpacked: the named
#                  source packages, or all those the Windows build needs (Qt,
#                  libjpeg-turbo and the workbook libraries)
# Quick when nothing is missing: only absent packages reach apt-get, and a
# source already unpacked in DIR is not fetched again.
set -euo pipefail

PACKAGES=(
  # the cross-compilers with POSIX threads (std::thread, std::mutex)
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev mingw-w64-tools
  # libjpeg-turbo's SIMD code; the installer; the portable archive
  nasm nsis zip
  # running and checking the Windows programs
  wine64 xvfb xauth xdotool x11-utils imagemagick unzip qpdf poppler-utils
  # a Russian user's locale for wine, built by the check in its own folder
  locales
  # the host side of Qt's cross-build (moc, uic, rcc) and GoogleTest's sources
  cmake ninja-build qt6-base-dev qt6-base-dev-tools libgtest-dev libgmock-dev
  # shipped with the programs: Qt's Russian texts, the fonts of the reports
  qt6-translations-l10n fonts-liberation2
  # the Linux build whose output the Windows build is compared with
  g++ pkg-config dpkg-dev libjpeg62-turbo-dev libpng-dev libgl-dev
)

# make test-windows: the workbook libraries are built from their sources too
# (dpkg-dev unpacks them), and found through pkg-config.
TEST_PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev wine64 cmake ninja-build libgtest-dev pkg-config dpkg-dev
)

# minizip is a source of its own: the library libxlsxwriter writes its
# archives with, as Debian builds it.
SOURCES=(qt6-base libjpeg-turbo zlib expat minizip libzip libxlsxwriter)

sources_dir=
while [[ $# -gt 0 ]]; do
  case $1 in
    --tests) PACKAGES=("${TEST_PACKAGES[@]}"); shift ;;
    --sources)
      sources_dir=$2
      shift 2
      [[ $# -eq 0 ]] || { SOURCES=("$@"); shift $#; }
      ;;
    *) echo "install-deps.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

source "$(dirname "$0")/../apt.sh"
install_missing "${PACKAGES[@]}"

[[ -n "$sources_dir" ]] || exit 0

# The sources come from the same archive as the binary packages: a deb-src entry
# beside the deb one, with the same addresses and suites. An installed system
# lists its archive in sources.list, a container image in debian.sources.
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ \
    && ! grep -rqs '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${SUDO[@]}" tee /etc/apt/sources.list.d/tarvex-deb-src.sources >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
      "${SUDO[@]}" tee /etc/apt/sources.list.d/tarvex-deb-src.list >/dev/null
  fi
  apt_updated=
fi
apt_update

# fetch_source SOURCE: the newest version the archives serve. A mirror may
# list a security update whose files it does not hold; then the newest
# version that can be fetched, older ones after it.
fetch_source() {
  local src=$1 dsc version
  for dsc in "${src}"_*.dsc; do
    # what an earlier run fetched but did not unpack
    [[ -f $dsc ]] && dpkg-source -x "$dsc" >/dev/null 2>&1 && return 0
  done
  while read -r version; do
    apt-get source -qq "$src=$version" && return 0
    echo "install-deps.sh: $src $version could not be fetched; trying an older version" >&2
  done < <(apt-cache showsrc "$src" | sed -n 's/^Version: //p' | sort -ruV)
  echo "install-deps.sh: no version of the source package $src could be fetched" >&2
  return 1
}

mkdir -p "$sources_dir"
cd "$sources_dir"
for src in "${SOURCES[@]}"; do
  compgen -G "${src}-*/" >/dev/null || fetch_source "$src"
done
