# The workbook libraries: libzip (reading the archive), expat (its XML) and
# libxlsxwriter (writing), as Tarvex::libzip, Tarvex::expat and
# Tarvex::xlsxwriter. On Linux Debian's -dev packages; in the Windows presets
# the static libraries built from Debian's sources (scripts/windows/
# build-table-libs.sh), whose pkg-config files the toolchain file makes
# pkg-config read and which already list every library a static link needs.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TARVEX_LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
pkg_check_modules(TARVEX_EXPAT REQUIRED IMPORTED_TARGET GLOBAL expat)
pkg_check_modules(TARVEX_XLSXWRITER REQUIRED IMPORTED_TARGET GLOBAL xlsxwriter)
add_library(Tarvex::libzip ALIAS PkgConfig::TARVEX_LIBZIP)
add_library(Tarvex::expat ALIAS PkgConfig::TARVEX_EXPAT)
add_library(Tarvex::xlsxwriter ALIAS PkgConfig::TARVEX_XLSXWRITER)
