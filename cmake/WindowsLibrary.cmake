# QXAPIV01.dll (included from api/CMakeLists.txt). Exports carry their undecorated names in both the
# 32-bit and the 64-bit DLL. On 32-bit Windows the exports with arguments are __stdcall (qxapi.h):
# the linker strips their @N suffix from the export table (--kill-at), and the import library is
# then made again from the decorated names (cmake/WindowsImportLibrary.cmake), because callers
# compiled against qxapi.h refer to _Name@N while the DLL exports Name. QXAPIV01.def beside the DLL
# lists the exports (decorated on 32-bit) for hosts that make their own import library.
target_link_libraries(qxapi_objects PUBLIC ws2_32 setupapi)
target_link_libraries(QXAPIV01 PRIVATE ws2_32 setupapi)
set_target_properties(QXAPIV01 PROPERTIES
  PREFIX "" IMPORT_PREFIX "" IMPORT_SUFFIX ".lib"
  PUBLIC_HEADER ${PROJECT_SOURCE_DIR}/include/qxapi.h)
set(QXAPI_DEF_FILE ${CMAKE_CURRENT_BINARY_DIR}/QXAPIV01.def)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(QXAPI_LINKER_DEF ${CMAKE_CURRENT_BINARY_DIR}/QXAPIV01-linker.def)
  target_link_options(QXAPIV01 PRIVATE "-Wl,--kill-at" "-Wl,--output-def,${QXAPI_LINKER_DEF}")
  add_custom_command(TARGET QXAPIV01 POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DLINKER_DEF=${QXAPI_LINKER_DEF} -DDEF=${QXAPI_DEF_FILE}
      -DDLL=$<TARGET_FILE:QXAPIV01> -DIMPORT_LIBRARY=$<TARGET_LINKER_FILE:QXAPIV01> -DDLLTOOL=${CMAKE_DLLTOOL}
      -P ${PROJECT_SOURCE_DIR}/cmake/WindowsImportLibrary.cmake
    VERBATIM)
else()
  target_link_options(QXAPIV01 PRIVATE "-Wl,--output-def,${QXAPI_DEF_FILE}")
endif()

install(TARGETS QXAPIV01
  RUNTIME DESTINATION bin COMPONENT runtime
  ARCHIVE DESTINATION lib COMPONENT dev
  PUBLIC_HEADER DESTINATION include COMPONENT dev)
install(FILES ${QXAPI_DEF_FILE} DESTINATION lib COMPONENT dev)
