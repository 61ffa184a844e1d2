# SPDX-License-Identifier: MIT
# The `docs` target: HTML API documentation of the installed headers with Doxygen, written to
# <build dir>/docs/html. Any Doxygen warning fails the target (docs/Doxyfile).
find_package(Doxygen QUIET)
if(DOXYGEN_FOUND)
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E env VEK_DOCS_OUTPUT=${PROJECT_BINARY_DIR}/docs
            VEK_DOCS_VERSION=${PROJECT_VERSION} ${DOXYGEN_EXECUTABLE} docs/Doxyfile
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "API documentation into ${PROJECT_BINARY_DIR}/docs/html"
    VERBATIM)
else()
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E echo "docs: doxygen not found; cmake/install-deps.sh installs it"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
endif()
