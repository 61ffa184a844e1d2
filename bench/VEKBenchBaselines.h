// SPDX-License-Identifier: MIT
// The yardstick: what a user would write by hand with pugixml in place of each converter. The
// writers build the same element (tag, attributes, colour child, texts) from the same record;
// the readers set the same record from the same element.
#ifndef VEK_BENCH_BASELINES_H
#define VEK_BENCH_BASELINES_H

#include "VEKVisPropertiesValues.h"

#include <pugixml.hpp>

// Writers: append an element named `name` to `parent`, as the writer of that kind does for
// kinds 0 (general), 1 (surface), 2 (line) and 4 (point).
pugi::xml_node VEKWriteGeneralByHand(const VEKVisPropertiesValues& values, const char* name,
                                     pugi::xml_node parent);
pugi::xml_node VEKWriteSurfaceByHand(const VEKVisPropertiesValues& values, const char* name,
                                     pugi::xml_node parent);
pugi::xml_node VEKWriteLineByHand(const VEKVisPropertiesValues& values, const char* name,
                                  pugi::xml_node parent);
pugi::xml_node VEKWritePointByHand(const VEKVisPropertiesValues& values, const char* name,
                                   pugi::xml_node parent);

// Readers: set `values` from `element`; false for a malformed colour child (or, for a surface,
// a material before the colour), as the converters refuse them.
bool VEKReadGeneralByHand(pugi::xml_node element, VEKVisPropertiesValues& values);
bool VEKReadSurfaceByHand(pugi::xml_node element, VEKVisPropertiesValues& values);
bool VEKReadLineByHand(pugi::xml_node element, VEKVisPropertiesValues& values);
bool VEKReadPointByHand(pugi::xml_node element, VEKVisPropertiesValues& values);

#endif
