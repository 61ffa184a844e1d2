# SPDX-License-Identifier: MIT
# Debian packages made by CPack from the install components (`cpack -G DEB` in a build
# configured with the prefix /usr, as the `deb` preset does):
#   libvekorvobaseservices1     the three shared libraries (Runtime)
#   libvekorvobaseservices-dev  headers, the .so links, the CMake package, pkg-config (Development)
#   vek-attribute-tool          the tool, its man page and its sample scene (Tool)
#   python3-vekorvo             the Python module (Python)
#   vekorvobaseservices-doc     the licence, change log, README, format page and schemas
# Each package carries its copyright file, a change log and, where a lintian tag does not apply
# to it, an overrides file that says why. These files go into the packages only: they are
# installed with EXCLUDE_FROM_ALL, which a plain `cmake --install` leaves out and CPack's
# installation of each component takes.

find_program(VEK_GZIP gzip)
if(NOT VEK_GZIP)
  message(STATUS "gzip not found: no Debian packages")
  return()
endif()

set(VEK_PACKAGE_MAINTAINER "The VEKOrvoBaseServices developers <vekorvobaseservices@example.org>"
  CACHE STRING "The Maintainer field of the Debian packages: whoever builds and ships them")

set(VEK_DEB_SOURCE vekorvobaseservices)
set(VEK_DEB_DOC_PACKAGE vekorvobaseservices-doc)
# Component, package name, section and the summary line of its description.
set(VEK_DEB_PACKAGES
  "Runtime|libvekorvobaseservices1|libs|graphic attributes between records and XML scene elements"
  "Development|libvekorvobaseservices-dev|libdevel|graphic attributes for XML scenes - development files"
  "Tool|vek-attribute-tool|utils|report what the attribute readers make of a scene"
  "Python|python3-vekorvo|python|graphic attributes for XML scenes - Python 3 module"
  "Documentation|${VEK_DEB_DOC_PACKAGE}|doc|graphic attributes for XML scenes - documentation")
# What every package says first, then what each holds (lines of at most 80 columns).
set(VEK_DEB_LONG_DESCRIPTION [[
VEKOrvoBaseServices converts the graphic attributes of a displayed object
(colour, opacity, line type, line width, point symbol, show and pick state)
between an in-memory property record and the attribute elements of the Orvo
XML scene format, in both directions. Its scene library reads, writes, edits
and compares whole scene files as streams.
]])
set(VEK_DEB_RUNTIME_DESCRIPTION [[
This package holds the three shared libraries: the converters, the platform
they are built on (strings, XML elements, a streaming XML reader and writer)
and the scene library.]])
set(VEK_DEB_DEVELOPMENT_DESCRIPTION [[
This package holds the headers, the CMake package
(find_package(VEKOrvoBaseServices)) and a pkg-config file for each library.]])
set(VEK_DEB_TOOL_DESCRIPTION [[
This package holds vek_attribute_tool, which dumps, round-trips, edits,
compares and previews the attribute elements of a scene and says why a reader
refused one, with its man page and a sample scene.]])
set(VEK_DEB_PYTHON_DESCRIPTION [[
This package holds the module vekorvo: the converters, the property record,
XML elements and scene reading, writing, editing and comparison for Python 3.]])
set(VEK_DEB_DOCUMENTATION_DESCRIPTION [[
This package holds the description of the attribute format, its XML schema,
the JSON schemas of the tool's output, the README and the change log.]])

# The copyright file in Debian's machine-readable format, its licence text taken from LICENSE
# (Expat is Debian's name for this MIT licence).
file(READ ${PROJECT_SOURCE_DIR}/LICENSE VEK_LICENSE_TEXT)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" VEK_LICENSE_LINE "${VEK_LICENSE_TEXT}")
set(VEK_COPYRIGHT_HOLDER "${CMAKE_MATCH_1}")
string(FIND "${VEK_LICENSE_TEXT}" "Permission" VEK_LICENSE_START)
string(SUBSTRING "${VEK_LICENSE_TEXT}" ${VEK_LICENSE_START} -1 VEK_LICENSE_BODY)
string(STRIP "${VEK_LICENSE_BODY}" VEK_LICENSE_BODY)
string(REPLACE "\n\n" "\n.\n" VEK_LICENSE_BODY "${VEK_LICENSE_BODY}")
string(REPLACE "\n" "\n " VEK_LICENSE_BODY " ${VEK_LICENSE_BODY}")
file(WRITE ${PROJECT_BINARY_DIR}/debian/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: ${PROJECT_NAME}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${VEK_COPYRIGHT_HOLDER}\n"
  "License: Expat\n"
  "\n"
  "License: Expat\n"
  "${VEK_LICENSE_BODY}\n")

# The change log, in Debian's format and compressed without a time stamp; it points to
# CHANGELOG.md for the changes themselves.
string(TIMESTAMP VEK_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog
  @ONLY)
execute_process(COMMAND ${VEK_GZIP} -9 --no-name --keep --force ${PROJECT_BINARY_DIR}/debian/changelog
  COMMAND_ERROR_IS_FATAL ANY)

foreach(entry IN LISTS VEK_DEB_PACKAGES)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 part)
  # The tool and the module have packages only when they are built.
  if((part STREQUAL "Tool" AND NOT TARGET vek_attribute_tool)
     OR (part STREQUAL "Python" AND NOT TARGET _vekorvo))
    continue()
  endif()
  list(GET entry 1 name)
  list(GET entry 2 section)
  list(GET entry 3 summary)
  string(TOUPPER "VEKORVOBASESERVICES_${part}" component)
  string(TOUPPER "${part}" part_upper)
  set(CPACK_DEBIAN_${component}_PACKAGE_NAME ${name})
  set(CPACK_DEBIAN_${component}_PACKAGE_SECTION ${section})
  set(CPACK_DEBIAN_${component}_DESCRIPTION
    "${summary}\n${VEK_DEB_LONG_DESCRIPTION}\n${VEK_DEB_${part_upper}_DESCRIPTION}")
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name}
    COMPONENT VEKOrvoBaseServices_${part} EXCLUDE_FROM_ALL)
  if(EXISTS ${PROJECT_SOURCE_DIR}/cmake/debian/${name}.lintian-overrides)
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/${name}.lintian-overrides
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${name}
      COMPONENT VEKOrvoBaseServices_${part} EXCLUDE_FROM_ALL)
  endif()
endforeach()

# The -dev package, the tool and the module need the libraries of the same version; the other
# dependencies (the C and C++ runtimes) come from dpkg-shlibdeps, which finds the project's own
# libraries in the build tree.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
foreach(part IN ITEMS DEVELOPMENT TOOL PYTHON)
  set(CPACK_COMPONENT_VEKORVOBASESERVICES_${part}_DEPENDS VEKOrvoBaseServices_Runtime)
endforeach()
# The loader cache is refreshed by the ldconfig trigger.
set(CPACK_DEBIAN_VEKORVOBASESERVICES_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/cmake/debian/libvekorvobaseservices1/triggers)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
  ${PROJECT_BINARY_DIR}/platform ${PROJECT_BINARY_DIR}/src ${PROJECT_BINARY_DIR}/scene)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# The extension is built for one minor version of the interpreter.
if(VEK_PYTHON_VERSION)
  string(REPLACE "." ";" VEK_PYTHON_PARTS ${VEK_PYTHON_VERSION})
  list(GET VEK_PYTHON_PARTS 0 VEK_PYTHON_MAJOR)
  list(GET VEK_PYTHON_PARTS 1 VEK_PYTHON_MINOR)
  math(EXPR VEK_PYTHON_MINOR "${VEK_PYTHON_MINOR} + 1")
  set(CPACK_DEBIAN_VEKORVOBASESERVICES_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${VEK_PYTHON_VERSION}), python3 (<< ${VEK_PYTHON_MAJOR}.${VEK_PYTHON_MINOR})")
endif()
set(CPACK_DEBIAN_VEKORVOBASESERVICES_DOCUMENTATION_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_VEKORVOBASESERVICES_TOOL_PACKAGE_SUGGESTS ${VEK_DEB_DOC_PACKAGE})
set(CPACK_DEBIAN_VEKORVOBASESERVICES_DEVELOPMENT_PACKAGE_SUGGESTS ${VEK_DEB_DOC_PACKAGE})

set(CPACK_PACKAGE_NAME ${VEK_DEB_SOURCE})
# CPack puts this summary before every package's description unless it is CPack's own default
# text; given that text, each package's summary is the first line of its description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_PACKAGE_VENDOR "The VEKOrvoBaseServices developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VEK_PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_PACKAGE_SOURCE ${VEK_DEB_SOURCE})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
include(CPack)
