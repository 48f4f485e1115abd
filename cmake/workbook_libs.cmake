# The libraries of the workbook formats: libzip and expat read .xlsx, and
# libxlsxwriter writes it. Each is found through pkg-config and named the
# same on every system; the Windows build finds its own cross-built copies.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TARVEX_LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(TARVEX_EXPAT REQUIRED IMPORTED_TARGET expat)
pkg_check_modules(TARVEX_XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
if(NOT TARGET Tarvex::libzip)
  add_library(Tarvex::libzip ALIAS PkgConfig::TARVEX_LIBZIP)
  add_library(Tarvex::expat ALIAS PkgConfig::TARVEX_EXPAT)
  add_library(Tarvex::xlsxwriter ALIAS PkgConfig::TARVEX_XLSXWRITER)
endif()
