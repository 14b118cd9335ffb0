# cmake -P: the 32-bit DLL's .def file and import library from the linker's .def file. The linker
# writes "Name = Name@N @k" for a __stdcall export it exported as Name (--kill-at); the .def keeps
# "Name@N @k", and dlltool -k makes the import library bind _Name@N to the export Name.
# Arguments: LINKER_DEF, DEF, DLL, IMPORT_LIBRARY, DLLTOOL.
file(STRINGS ${LINKER_DEF} lines)
set(text "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^([ \t]*)([A-Za-z0-9_]+) = ([A-Za-z0-9_]+@[0-9]+)" "\\1\\3" line "${line}")
  string(APPEND text "${line}\n")
endforeach()
file(WRITE ${DEF} "${text}")
get_filename_component(dll_name ${DLL} NAME)
execute_process(COMMAND ${DLLTOOL} -k -d ${DEF} -D ${dll_name} -l ${IMPORT_LIBRARY} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${DLLTOOL} could not make ${IMPORT_LIBRARY}")
endif()
