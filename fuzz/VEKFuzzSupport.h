// SPDX-License-Identifier: MIT
// What the fuzz targets share beside the test kit: invariant checks that abort, so that
// libFuzzer keeps the input that broke them.
#ifndef VEK_FUZZ_SUPPORT_H
#define VEK_FUZZ_SUPPORT_H

#include <cstdio>
#include <cstdlib>

// Aborts with the failed condition: libFuzzer reports a crash and saves the input.
#define VEK_FUZZ_CHECK(condition)                                                                  \
  ((condition) ? static_cast<void>(0) : VEKFuzzFail(#condition, __FILE__, __LINE__))

[[noreturn]] inline void VEKFuzzFail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

#endif
