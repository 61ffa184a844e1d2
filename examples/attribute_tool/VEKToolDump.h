// SPDX-License-Identifier: MIT
// Dump: reads every attribute element of a scene and reports what its reader set, as aligned
// text or as JSON lines; the round-trip report is printed the same way.
#ifndef VEK_TOOL_DUMP_H
#define VEK_TOOL_DUMP_H

#include "VEKToolRead.h"
#include "VEKToolRoundtrip.h"
#include "VEKToolScene.h"

#include <string>
#include <vector>

// One attribute element, read: what its reader set, the warnings, and why it was refused when
// it was.
struct VEKElementReport {
  const VEKSceneElement* element = nullptr; // borrowed from the scene
  VEKReadout readout;
  std::vector<std::string> warnings;
  std::string refusal; // empty unless the reader failed
};

// Reads every attribute element of `scene`, in document order.
std::vector<VEKElementReport> VEKAnalyseScene(const VEKScene& scene);

// True when a reader failed on any element.
bool VEKAnyRefused(const std::vector<VEKElementReport>& reports);

// "FILE:LINE:COLUMN: PATH: KIND reader refused the element: CODE: WHY", for standard error.
std::string VEKRefusalMessage(const VEKScene& scene, const VEKElementReport& report);

// The dump as text: a heading line, then one line per element (place, path, kind, result,
// properties set), each warning on an indented line below its element, then a line for each
// element skipped for its type.
std::string VEKDumpText(const VEKScene& scene, const std::vector<VEKElementReport>& reports);

// The dump as JSON lines: one object per element, one per skipped element, and a summary with
// the exit status last (docs/dump.schema.json).
std::string VEKDumpJson(const VEKScene& scene, const std::vector<VEKElementReport>& reports);

// The round trip of every element that was read, as text (changes on indented lines, a
// summary line at the end) or as JSON lines, the last a summary with the exit status
// (docs/roundtrip.schema.json).
std::string VEKRoundtripText(const VEKScene& scene, const std::vector<VEKElementReport>& reports);
std::string VEKRoundtripJson(const VEKScene& scene, const std::vector<VEKElementReport>& reports);

#endif
