# SPDX-License-Identifier: MIT
# Shared compiler settings for every target of the project.
# C++17 for the project's own targets, those that link neither library too (the preview test);
# users get it from the libraries' usage requirement (target_compile_features), not from here.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Applies the project's warning set to a target.
function(vek_target_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(VEK_WARNINGS_AS_ERRORS)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()

option(VEK_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
