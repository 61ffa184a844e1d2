# SPDX-License-Identifier: MIT
# Links each shared library with a version script that keeps its dynamic symbol table to the
# API. The API of each library is listed once, in cmake/<library>.exports; the script is made
# from that list at configure time, into the build tree, and tests/checks/60-symbols.sh checks
# the library against the same list. Skipped where the linker has no version scripts; the
# export macros alone still hide everything not marked.
include(CheckLinkerFlag)

# Writes the version script of the list `exports` into `script`: C names as they are, C++ names
# as exact demangled strings (std::string spelt out as the demangler prints it), nothing else.
function(vek_write_version_script exports script)
  file(STRINGS ${exports} lines)
  set(c_names "")
  set(cxx_names "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    elseif(line MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
      string(APPEND c_names "    ${line};\n")
    else()
      string(REPLACE "std::string"
        "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >"
        line "${line}")
      string(APPEND cxx_names "      \"${line}\";\n")
    endif()
  endforeach()
  set(VEK_VERSION_SCRIPT "/* Made from ${exports}; do not edit. */\n{\n  global:\n${c_names}")
  if(NOT cxx_names STREQUAL "")
    string(APPEND VEK_VERSION_SCRIPT "    extern \"C++\" {\n${cxx_names}    };\n")
  endif()
  string(APPEND VEK_VERSION_SCRIPT "  local:\n    *;\n};\n")
  # Written only when it changes, so that a new configure relinks nothing.
  file(CONFIGURE OUTPUT ${script} CONTENT "@VEK_VERSION_SCRIPT@" @ONLY)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${exports})
endfunction()

set(VEK_EXPORTS_DIR ${PROJECT_BINARY_DIR}/exports)
# A multi-configuration generator has object files for each configuration: one list each.
get_property(VEK_MULTI_CONFIG GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(VEK_MULTI_CONFIG)
  set(VEK_OBJECTS_SUFFIX "-$<CONFIG>")
else()
  set(VEK_OBJECTS_SUFFIX "")
endif()
foreach(library IN ITEMS VEKOrvoBaseServices VEKPlatform VEKOrvoScene)
  vek_write_version_script(${PROJECT_SOURCE_DIR}/cmake/${library}.exports
    ${VEK_EXPORTS_DIR}/${library}.map)
  # The library's object files, for the symbol check to compare with the list.
  file(GENERATE OUTPUT ${VEK_EXPORTS_DIR}/${library}${VEK_OBJECTS_SUFFIX}.objects
    CONTENT "$<JOIN:$<TARGET_OBJECTS:${library}>,\n>\n")
endforeach()

check_linker_flag(CXX "LINKER:--version-script=${VEK_EXPORTS_DIR}/VEKPlatform.map"
  VEK_LINKER_HAS_VERSION_SCRIPT)

foreach(library IN ITEMS VEKOrvoBaseServices VEKPlatform VEKOrvoScene)
  if(VEK_LINKER_HAS_VERSION_SCRIPT)
    set(script ${VEK_EXPORTS_DIR}/${library}.map)
    target_link_options(${library} PRIVATE "LINKER:--version-script=${script}")
    set_property(TARGET ${library} APPEND PROPERTY LINK_DEPENDS ${script})
  endif()
endforeach()
