# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (POSIX threads,
# so std::thread and std::mutex work). TARVEX_WINDOWS_PREFIX, when set, is the
# prefix of the Windows dependencies built from Debian's sources.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(TARVEX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TARVEX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARVEX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TARVEX_MINGW}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

set(CMAKE_FIND_ROOT_PATH /usr/${TARVEX_MINGW})
# pkg-config reads the Windows libraries' files alone, never the build
# machine's: those of the prefix (static libraries, their files list every
# library a link needs), else those of the MinGW system folder.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${TARVEX_MINGW}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
if(DEFINED ENV{TARVEX_WINDOWS_PREFIX})
  list(PREPEND CMAKE_FIND_ROOT_PATH $ENV{TARVEX_WINDOWS_PREFIX})
  set(ENV{PKG_CONFIG_LIBDIR} $ENV{TARVEX_WINDOWS_PREFIX}/lib/pkgconfig)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
