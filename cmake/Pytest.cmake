# qx_add_pytest(NAME DIR LABEL ENV...): a CTest test that runs pytest over DIR with the given
# environment. The Python is Debian's python3 (python3-pytest) first, then python3 on PATH.
# With -DQX_REQUIRE_PYTEST=ON (scripts/test.sh) a missing pytest fails the configuration.
# Not under the sanitizers: the interpreter would load an instrumented library without its runtime.
function(qx_add_pytest name dir label)
  if(QX_SANITIZE)
    return()
  endif()
  if(NOT DEFINED CACHE{QX_PYTEST_PYTHON})
    set(found "")
    foreach(candidate /usr/bin/python3 python3)
      execute_process(COMMAND ${candidate} -c "import pytest" RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
      if(missing EQUAL 0)
        set(found ${candidate})
        break()
      endif()
    endforeach()
    set(QX_PYTEST_PYTHON "${found}" CACHE STRING "Python interpreter with pytest for the Python-driven tests")
  endif()
  if(NOT QX_PYTEST_PYTHON)
    if(QX_REQUIRE_PYTEST)  # CI: a missing pytest must not make these tests disappear unseen
      message(FATAL_ERROR "pytest not found, needed for ${name} (Debian: python3-pytest)")
    endif()
    message(STATUS "pytest not found: ${name} is not run (Debian: python3-pytest)")
    return()
  endif()
  add_test(NAME ${name} COMMAND ${QX_PYTEST_PYTHON} -m pytest -q -p no:cacheprovider ${dir})
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT 300
    ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;${ARGN}")
endfunction()
