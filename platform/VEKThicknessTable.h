// SPDX-License-Identifier: MIT
// The platform's thickness table as data, for the line reader's nearest-width search (internal:
// not installed). The module reads it only when the VEKGetMMThickness it calls is the platform's
// own, that is when no program or library in front of the platform defines one of its own.
#ifndef VEK_THICKNESS_TABLE_H
#define VEK_THICKNESS_TABLE_H

#include "VEKPlatformExport.h"

// `mm[i]` is VEKGetMMThickness(i, 1) for i in 0..63 (entry 0: every index outside 1..63);
// `function` is the address of the platform's own definition of VEKGetMMThickness, which a
// caller compares with the one it binds to.
struct VEKThicknessTable {
  float (*function)(int index, int mode);
  float mm[64];
};

// Weak outside the platform, so that a module built against this header still loads on a host
// platform without it: its address is then null.
#if defined(VEKPLATFORM_BUILDING) || defined(_WIN32)
extern VEKPLATFORM_API const VEKThicknessTable VEK_THICKNESS_TABLE_S;
#else
extern VEKPLATFORM_API const VEKThicknessTable VEK_THICKNESS_TABLE_S __attribute__((weak));
#endif

#endif
