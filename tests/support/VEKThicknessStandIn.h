// SPDX-License-Identifier: MIT
// A stand-in for the platform's thickness table, VEKGetMMThickness, so that a test sees and
// steers the calls the converters make on it. It defines the function: include this header in
// one source file of a test program only.
#ifndef VEK_THICKNESS_STAND_IN_H
#define VEK_THICKNESS_STAND_IN_H

#include "VEKStandIn.h"
#include "VEKVisPropertiesValues.h"

#include <cstddef>
#include <utility>
#include <vector>

// The table a test installs, and the calls made on it (index, mode).
struct VEKThicknessScript {
  std::vector<float> mm; // by index; any other index gives 0
  std::vector<std::pair<int, int>> calls;
};

// Installs a VEKThicknessScript for the life of the object.
using VEKThicknessStandIn = VEKStandIn<VEKThicknessScript>;

// While a script is installed: logs the call and answers from the script; otherwise the
// platform's table answers.
float VEKGetMMThickness(int index, int mode) {
  VEKThicknessScript* script = VEKThicknessStandIn::Current();
  if (script == nullptr) {
    static const auto PLATFORM_S =
        VEKPlatformFunction<float (*)(int, int)>("_Z17VEKGetMMThicknessii");
    return PLATFORM_S(index, mode);
  }
  script->calls.emplace_back(index, mode);
  return index >= 0 && static_cast<std::size_t>(index) < script->mm.size()
             ? script->mm[static_cast<std::size_t>(index)]
             : 0.0f;
}

#endif
