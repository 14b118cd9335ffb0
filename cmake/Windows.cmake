# The Windows build, cross-compiled with MinGW-w64 (cmake/toolchains/mingw-w64.cmake): the library
# QXAPIV01.dll, qxctl.exe, and the tests that run under Wine against the Linux qxsim. The workbench
# (Qt for Windows), the virtual reader, the PC/SC driver and the Python binding are not part of it.
# localtime_r and the other reentrant time functions of the C library.
add_compile_definitions(_WIN32_WINNT=0x0601 WIN32_LEAN_AND_MEAN NOMINMAX _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
# The C++ runtime and the thread library go into each binary, so that QXAPIV01.dll and qxctl.exe
# need nothing beside the system's own DLLs.
add_link_options(-static)
# Programs and the DLL side by side, so that Wine finds the DLL beside each program.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(QX_WITH_LIBUSB OFF)

add_subdirectory(api)
# Tests that link the library's objects need the system libraries the DLL links.
target_link_libraries(qxapi_internal INTERFACE ws2_32 setupapi)
if(QX_BUILD_CLI)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsHeaderPackages.cmake)
  add_subdirectory(mifare_access)
  add_subdirectory(ndef EXCLUDE_FROM_ALL)  # qxctl's NDEF commands; the Python binding's DLL is not built
  # A length check that only a 64-bit size_t can fail.
  target_compile_options(qxndef_core PRIVATE -Wno-type-limits)
  add_subdirectory(cli)
  # GCC 12 at -O3 for 32-bit targets finds overlaps and bounds inside the inlined standard string and
  # vector code of these (the same sources build clean for Linux, where these checks stay errors).
  foreach(target qxmifare_access qxndef_core qxndef_reader qxctl_dump qxctl)
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow
        -Wno-stringop-overread)
    endif()
  endforeach()
endif()
if(QX_BUILD_TESTS)
  enable_testing()
  add_subdirectory(tests/windows)
endif()
