# Cross-compiling for Windows with Debian's MinGW-w64 compilers (the posix thread model, which
# std::thread and std::mutex need):
#   cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64.cmake -DQX_MINGW_TARGET=i686
# QX_MINGW_TARGET is i686 (the 32-bit DLL, default) or x86_64.
set(QX_MINGW_TARGET "i686" CACHE STRING "MinGW-w64 target: i686 or x86_64")
set_property(CACHE QX_MINGW_TARGET PROPERTY STRINGS i686 x86_64)
if(NOT QX_MINGW_TARGET MATCHES "^(i686|x86_64)$")
  message(FATAL_ERROR "QX_MINGW_TARGET must be i686 or x86_64, not '${QX_MINGW_TARGET}'")
endif()
# Passed on to the test projects CMake configures while checking the compiler.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QX_MINGW_TARGET)

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${QX_MINGW_TARGET})
set(QX_MINGW_TRIPLE ${QX_MINGW_TARGET}-w64-mingw32)

set(CMAKE_C_COMPILER ${QX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QX_MINGW_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${QX_MINGW_TRIPLE}-dlltool)

set(CMAKE_FIND_ROOT_PATH /usr/${QX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs run on the build machine under Wine when CMake or CTest needs to run them.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
