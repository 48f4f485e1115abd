#!/usr/bin/env bash
# Installs the Debian packages of the Windows cross-build and its checks under wine.
#   --tests        only what make test-windows needs (no Qt, no installer)
#   --sources DIR  also fetches Debian's sources of Qt and libjpeg-turbo into DIR
# Quick when nothing is missing: only absent packages reach apt-get.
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

TEST_PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev wine64 cmake ninja-build libgtest-dev
)

sources_dir=
case "${1:-}" in
  --sources) sources_dir=$2 ;;
  --tests) PACKAGES=("${TEST_PACKAGES[@]}") ;;
esac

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

mkdir -p "$sources_dir"
cd "$sources_dir"
for src in qt6-base libjpeg-turbo; do
  if ! compgen -G "${src}-*/" >/dev/null && ! compgen -G "${src}_*.dsc" >/dev/null; then
    apt-get source -qq "$src"
  elif ! compgen -G "${src}-*/" >/dev/null; then
    dpkg-source -x "$(ls ${src}_*.dsc | head -1)"
  fi
done
