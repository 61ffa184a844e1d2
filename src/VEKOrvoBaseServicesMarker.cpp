// SPDX-License-Identifier: MIT
#include "VEKOrvoBaseServices.h"

// Exports an unmangled C function that takes nothing and returns 1.
extern "C" int VALMORA_TEW2_INTERNAL_VEKOrvoBaseServices() {
  return 1;
}
