// SPDX-License-Identifier: MIT
// One run of a command over a scene: each attribute element read, reported and written out as
// it comes, so that time and memory grow with the scene only as far as the report does.
#ifndef VEK_TOOL_RUN_H
#define VEK_TOOL_RUN_H

#include "VEKSceneReader.h"

#include <cstddef>
#include <cstdio>
#include <string>

// Exit statuses, documented in the README and the help text.
inline constexpr int EXIT_ALL_READ_S = 0;   // every attribute element was read
inline constexpr int EXIT_REFUSED_S = 1;    // a reader refused an element; the others were reported
inline constexpr int EXIT_USAGE_S = 2;      // the command line is wrong
inline constexpr int EXIT_UNREADABLE_S = 3; // the scene cannot be read or the report not written
inline constexpr int EXIT_NOT_XML_S = 4;    // the scene file is not well-formed XML

// What to run and how.
struct VEKRunSettings {
  std::string command; // "dump", "roundtrip" or "preview"
  bool json = false;
  std::string output;    // preview: the SVG file; empty for `out`
  std::size_t rows = 0;  // preview: the rows drawn
  bool progress = false; // a progress line on standard error
};

// How a run ended: the exit status (0 all read, 1 a reader refused, 3 unreadable or
// unwritable, 4 not well-formed) and, for 3 and 4, why (and, for 4, where).
struct VEKRunOutcome {
  int status = 0;
  std::string message;
  bool hasPlace = false;
  VEKXmlPlace place;
  std::string file; // diff: the scene that could not be read; empty for the report
  VEKXmlError error = VEKXmlError::NONE; // the kind of the scene's fault, for statuses 3 and 4
};

// The warnings, a line each, for the entity references that `scene` read past unexpanded (its
// document may declare them where the reader does not read), named `name`: empty when none.
std::string VEKSkippedEntityWarnings(const VEKSceneReader& scene, const std::string& name);

// Reads the scene that `scene` has open, named `name` in the report, and writes the report
// to `out` (or, for preview with an output file, to that file). A reader's refusal is said on
// standard error as it comes.
VEKRunOutcome VEKRunCommand(VEKSceneReader& scene, const std::string& name,
                            const VEKRunSettings& settings, std::FILE* out);

#endif
