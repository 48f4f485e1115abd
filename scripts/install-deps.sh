#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, run and test.
# Quick when nothing is missing: only absent packages reach apt-get.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  # libraries
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  libjpeg62-turbo-dev libpng-dev
  # workbooks: reading (the archive, its XML) and writing
  libzip-dev zlib1g-dev libexpat1-dev libxlsxwriter-dev
  # fonts: Liberation Sans stands in for Arial; DejaVu as the general fallback
  fonts-liberation2 fonts-dejavu-core
  # tests
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool xclip x11-utils
  # the table window's screenshot check: import, compare, convert; localedef
  imagemagick locales
  poppler-utils qpdf
  # packaging: the Debian package and the checks of the installed files
  dpkg-dev desktop-file-utils appstream lintian
  # benchmarks: the start-up timer watches the X server through xcb; mawk is
  # the reference of the command-line benchmark, xlsx2csv that of the workbook one
  libxcb1-dev mawk xlsx2csv
  # fuzzing (make fuzz): clang with libFuzzer and the sanitizer runtimes
  clang libclang-rt-14-dev
)

source "$(dirname "$0")/apt.sh"
install_missing "${PACKAGES[@]}"
