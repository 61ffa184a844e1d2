# SPDX-License-Identifier: MIT
# Install rules and packaging: the three shared libraries, their public headers, a CMake config
# package (find_package(VEKOrvoBaseServices CONFIG) gives VEK::OrvoBaseServices, VEK::Platform
# and VEK::OrvoScene) and a pkg-config file for each library. On by default when this is the
# top-level project; a parent project that uses add_subdirectory gets no install rules unless it
# asks for them.
option(VEK_INSTALL "Generate the install rules and the package files" ${VEK_TOP_LEVEL})

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Each library's headers go to a folder of its own and are included by their plain names.
set(VEK_MODULE_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/VEKOrvoBaseServices)
set(VEK_PLATFORM_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/VEKPlatform)
set(VEK_SCENE_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/VEKOrvoScene)
set(VEK_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/VEKOrvoBaseServices)

# The platform headers a user includes, all in platform/ itself; the headers of platform/xml/ and
# the other headers of platform/ (VEKNumberText.h, VEKSmallBytes.h, VEKLineCount.h,
# VEKStableBlocks.h, VEKSmallVector.h, VEKKeyedHash.h, VEKTextCache.h) stay internal.
set(VEK_PLATFORM_PUBLIC_HEADERS
  VEKLightXmlDocument.h
  VEKLightXmlElement.h
  VEKLightXmlElementItf.h
  VEKLightXmlParsedElement.h
  VEKOrvoLightServices.h
  VEKPlatformExport.h
  VEKResult.h
  VEKUnicodeString.h
  VEKVisPropertiesValues.h
  VEKXmlStreamReader.h
  VEKXmlStreamWriter.h
  VEKXmlTypes.h
  VEKXmlWriter.h)
list(TRANSFORM VEK_PLATFORM_PUBLIC_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/platform/)

# Every header of scene/ is public.
file(GLOB VEK_SCENE_PUBLIC_HEADERS ${PROJECT_SOURCE_DIR}/scene/*.h)

# Exported as VEK::OrvoBaseServices, VEK::Platform and VEK::OrvoScene, the names of the
# build-tree aliases.
set_target_properties(VEKOrvoBaseServices PROPERTIES EXPORT_NAME OrvoBaseServices)
set_target_properties(VEKPlatform PROPERTIES EXPORT_NAME Platform)
set_target_properties(VEKOrvoScene PROPERTIES EXPORT_NAME OrvoScene)
target_include_directories(VEKOrvoScene PUBLIC
  $<INSTALL_INTERFACE:${VEK_SCENE_INCLUDE_DIR}>)
target_include_directories(VEKOrvoBaseServices PUBLIC
  $<INSTALL_INTERFACE:${VEK_MODULE_INCLUDE_DIR}>)
target_include_directories(VEKPlatform PUBLIC
  $<INSTALL_INTERFACE:${VEK_PLATFORM_INCLUDE_DIR}>)

if(NOT VEK_INSTALL)
  return()
endif()

# An installed library finds the libraries it links beside itself, so that a program that links
# only the scene library (the tool) loads the module too, wherever the prefix is. A library folder
# that the loader searches anyway (/usr/lib/<triplet> for the prefix /usr, as in the Debian
# packages) needs no search path, and the tool and the Python module set none either.
list(FIND CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES "${CMAKE_INSTALL_FULL_LIBDIR}" VEK_LIBDIR_INDEX)
if(VEK_LIBDIR_INDEX EQUAL -1)
  set(VEK_INSTALL_RPATH ON)
else()
  set(VEK_INSTALL_RPATH OFF)
endif()
if(VEK_INSTALL_RPATH)
  set_target_properties(VEKOrvoBaseServices VEKOrvoScene PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()

install(TARGETS VEKOrvoBaseServices VEKPlatform VEKOrvoScene
  EXPORT VEKOrvoBaseServicesTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT VEKOrvoBaseServices_Runtime
    NAMELINK_COMPONENT VEKOrvoBaseServices_Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT VEKOrvoBaseServices_Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT VEKOrvoBaseServices_Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/public/VEKOrvoBaseServices.h
  ${PROJECT_BINARY_DIR}/include/VEKOrvoBaseServicesVersion.h
  DESTINATION ${VEK_MODULE_INCLUDE_DIR}
  COMPONENT VEKOrvoBaseServices_Development)
install(FILES ${VEK_PLATFORM_PUBLIC_HEADERS}
  DESTINATION ${VEK_PLATFORM_INCLUDE_DIR}
  COMPONENT VEKOrvoBaseServices_Development)
install(FILES ${VEK_SCENE_PUBLIC_HEADERS}
  DESTINATION ${VEK_SCENE_INCLUDE_DIR}
  COMPONENT VEKOrvoBaseServices_Development)

# The CMake package, installed and also usable straight from the build tree
# (-DVEKOrvoBaseServices_DIR=<build dir>).
install(EXPORT VEKOrvoBaseServicesTargets
  NAMESPACE VEK::
  DESTINATION ${VEK_CMAKE_PACKAGE_DIR}
  COMPONENT VEKOrvoBaseServices_Development)
export(EXPORT VEKOrvoBaseServicesTargets
  NAMESPACE VEK::
  FILE ${PROJECT_BINARY_DIR}/VEKOrvoBaseServicesTargets.cmake)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VEKOrvoBaseServicesConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VEKOrvoBaseServicesConfig.cmake
  INSTALL_DESTINATION ${VEK_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VEKOrvoBaseServicesConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${PROJECT_BINARY_DIR}/VEKOrvoBaseServicesConfig.cmake
  ${PROJECT_BINARY_DIR}/VEKOrvoBaseServicesConfigVersion.cmake
  DESTINATION ${VEK_CMAKE_PACKAGE_DIR}
  COMPONENT VEKOrvoBaseServices_Development)

# pkg-config files that locate the prefix from their own place, so that an installation moved
# or made with `cmake --install --prefix` elsewhere still resolves.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(VEK_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(VEK_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(VEK_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH VEK_PC_UP "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
  string(REGEX REPLACE "/$" "" VEK_PC_UP "${VEK_PC_UP}")
  set(VEK_PC_PREFIX "\${pcfiledir}/${VEK_PC_UP}")
  set(VEK_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(VEK_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
foreach(library IN ITEMS VEKOrvoBaseServices VEKPlatform VEKOrvoScene)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${library}.pc.in
    ${PROJECT_BINARY_DIR}/pkgconfig/${library}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${library}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT VEKOrvoBaseServices_Development)
endforeach()

# The licence, the change log, the format page, its XML schema and the schemas of the tool's
# JSON lines.
install(FILES
  ${PROJECT_SOURCE_DIR}/LICENSE
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/docs/format.md
  ${PROJECT_SOURCE_DIR}/docs/attributes.xsd
  ${PROJECT_SOURCE_DIR}/docs/dump.schema.json
  ${PROJECT_SOURCE_DIR}/docs/edit.schema.json
  ${PROJECT_SOURCE_DIR}/docs/roundtrip.schema.json
  ${PROJECT_SOURCE_DIR}/docs/diff.schema.json
  DESTINATION ${CMAKE_INSTALL_DOCDIR}
  COMPONENT VEKOrvoBaseServices_Documentation)
