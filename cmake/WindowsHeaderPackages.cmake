# qxctl's header-only packages (CLI11, nlohmann-json) for the cross build. Debian installs them for the
# build machine, whose /usr/include also holds its C library, so the cross compiler reaches their
# headers through a folder of links of their own, and find_package() through small config files.
set(QX_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
if(NOT EXISTS /usr/include/CLI/CLI.hpp OR NOT EXISTS /usr/include/nlohmann/json.hpp)
  message(STATUS "CLI11 or nlohmann-json headers not found: qxctl.exe is not built")
  return()
endif()
file(MAKE_DIRECTORY ${QX_HOST_HEADERS}/include)
foreach(dir CLI nlohmann)
  if(NOT EXISTS ${QX_HOST_HEADERS}/include/${dir})
    file(CREATE_LINK /usr/include/${dir} ${QX_HOST_HEADERS}/include/${dir} SYMBOLIC)
  endif()
endforeach()
function(qx_header_package name target)
  set(dir ${QX_HOST_HEADERS}/${name})
  file(WRITE ${dir}/${name}Config.cmake
    "if(NOT TARGET ${target})\n"
    "  add_library(${target} INTERFACE IMPORTED)\n"
    "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${QX_HOST_HEADERS}/include)\n"
    "endif()\n")
  file(WRITE ${dir}/${name}ConfigVersion.cmake "set(PACKAGE_VERSION 3.11)\nset(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
  set(${name}_DIR ${dir} CACHE PATH "" FORCE)
endfunction()
qx_header_package(CLI11 CLI11::CLI11)
qx_header_package(nlohmann_json nlohmann_json::nlohmann_json)
