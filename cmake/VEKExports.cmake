# SPDX-License-Identifier: MIT
# Links each shared library with a version script that keeps its dynamic symbol table to the
# API (tests/checks/60-symbols.sh checks the result). Skipped where the linker has no version
# scripts; the export macros alone still hide everything not marked.
include(CheckLinkerFlag)

check_linker_flag(CXX "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/VEKPlatform.map"
  VEK_LINKER_HAS_VERSION_SCRIPT)

function(vek_target_export_map target map)
  if(VEK_LINKER_HAS_VERSION_SCRIPT)
    target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
  endif()
endfunction()

vek_target_export_map(VEKOrvoBaseServices ${PROJECT_SOURCE_DIR}/cmake/VEKOrvoBaseServices.map)
vek_target_export_map(VEKPlatform ${PROJECT_SOURCE_DIR}/cmake/VEKPlatform.map)
