# qxctl's header-only packages (CLI11, nlohmann-json) for the cross build: Debian installs them for
# the build machine only, so their headers are reached through a folder of their own instead of
# /usr/include, which holds the build machine's C library.
set(QX_HOST_HEADERS ${CMAKE_BINARY_DIR}/host-headers)
foreach(dir CLI nlohmann)
  if(EXISTS /usr/include/${dir} AND NOT EXISTS ${QX_HOST_HEADERS}/${dir})
    file(MAKE_DIRECTORY ${QX_HOST_HEADERS})
    file(CREATE_LINK /usr/include/${dir} ${QX_HOST_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()
if(EXISTS ${QX_HOST_HEADERS}/CLI/CLI.hpp AND EXISTS ${QX_HOST_HEADERS}/nlohmann/json.hpp)
  foreach(target CLI11::CLI11 nlohmann_json::nlohmann_json)
    add_library(${target} INTERFACE IMPORTED)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${QX_HOST_HEADERS})
  endforeach()
else()
  message(STATUS "CLI11 or nlohmann-json headers not found: qxctl.exe is not built")
endif()
