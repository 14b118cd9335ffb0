# Debian packages, one per component: cpack -G DEB (scripts/package.sh builds and checks them).
set(QX_DEB_COMPONENTS runtime dev sim python)
if(TARGET QXReader)
  list(APPEND QX_DEB_COMPONENTS workbench)
endif()
foreach(optional cli pcsc)
  get_cmake_property(known COMPONENTS)
  if(optional IN_LIST known)
    list(APPEND QX_DEB_COMPONENTS ${optional})
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${QX_DEB_COMPONENTS})
set(CPACK_PACKAGE_NAME qx-reader-kit)
set(CPACK_PACKAGE_VENDOR "QX reader kit developers")
set(CPACK_PACKAGE_CONTACT "QX reader kit developers <kit@qxreader.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://qxreader.com/kit")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/api)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
set(QX_DEB_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
set(QX_LIB_PACKAGE "libqxapiv01-${PROJECT_VERSION_MAJOR}")

# name, section, summary, description, extra dependencies
macro(qx_deb component name section summary description depends)
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${name})
  set(CPACK_DEBIAN_${upper}_PACKAGE_SECTION ${section})
  set(CPACK_COMPONENT_${upper}_DESCRIPTION "${summary}\n${description}")
  set(CPACK_DEBIAN_${upper}_PACKAGE_DEPENDS "${depends}")
endmacro()
qx_deb(runtime ${QX_LIB_PACKAGE} libs "library for QX contactless card readers"
  "libQXAPIV01 opens a serial, USB or UDP link to a QX reader and offers its\nreader services and card commands as flat C functions. Includes the udev\nrule that lets the user at the seat use USB readers." "")
qx_deb(dev libqxapiv01-dev libdevel "development files for the QX reader library"
  "The header qxapi.h, the CMake package QXAPIV01 and the pkg-config file\nfor programs that use libQXAPIV01." "${QX_LIB_PACKAGE} (= ${QX_DEB_VERSION})")
qx_deb(workbench qxreader electronics "workbench for QX contactless card readers"
  "QXReader tries every reader and card function by hand and writes every\nresult to a numbered log." "${QX_LIB_PACKAGE} (= ${QX_DEB_VERSION})")
qx_deb(sim qxsim electronics "virtual QX contactless card reader"
  "qxsim serves the reader protocol on a pseudo-terminal, UDP and a simulated\nUSB provider, with virtual cards of every family, for trying and testing\nprograms without hardware." "")
qx_deb(python python3-qxapi python "Python binding of the QX reader library"
  "The package qxapi drives QX readers and their cards from Python through\nlibQXAPIV01." "python3, ${QX_LIB_PACKAGE} (= ${QX_DEB_VERSION})")
qx_deb(cli qxctl electronics "command-line tool for QX contactless card readers"
  "qxctl finds and diagnoses readers, dumps and restores cards and sends raw\ncommands from the shell." "${QX_LIB_PACKAGE} (= ${QX_DEB_VERSION})")
qx_deb(pcsc libifd-qx electronics "PC/SC driver for QX contactless card readers"
  "An IFD handler that lets pcscd, and so every PC/SC application, use QX\nreaders and the cards on them." "pcscd, ${QX_LIB_PACKAGE} (= ${QX_DEB_VERSION})")
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
# Our own postinst and postrm, so that CPack adds no ldconfig calls of its own on top of the trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/debian/runtime/postinst
  ${PROJECT_SOURCE_DIR}/packaging/debian/runtime/postrm
  ${PROJECT_SOURCE_DIR}/packaging/debian/runtime/triggers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Every package carries the copyright file and a changelog in its documentation folder.
foreach(component ${QX_DEB_COMPONENTS})
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(doc ${PROJECT_BINARY_DIR}/debian-doc/${package})
  set(PACKAGE ${package})
  set(VERSION ${QX_DEB_VERSION})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${doc}/changelog.Debian @ONLY)
  file(MAKE_DIRECTORY ${doc})
  add_custom_command(OUTPUT ${doc}/changelog.Debian.gz
    COMMAND gzip -9nkf ${doc}/changelog.Debian DEPENDS ${doc}/changelog.Debian)
  list(APPEND QX_DEB_DOCS ${doc}/changelog.Debian.gz)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${doc}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
add_custom_target(debian_docs ALL DEPENDS ${QX_DEB_DOCS})

include(CPack)
