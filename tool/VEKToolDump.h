// SPDX-License-Identifier: MIT
// Dump: what the reader of each attribute element set, as text or as JSON lines, written an
// element at a time; the round-trip report is made the same way.
#ifndef VEK_TOOL_DUMP_H
#define VEK_TOOL_DUMP_H

#include "VEKSceneReader.h"
#include "VEKSceneReadout.h"
#include "VEKSceneWarnings.h"
#include "VEKToolRoundtrip.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One attribute element, read: what its reader set, the warnings, and why it was refused when
// it was. `element.element` is valid only until the scene reader moves on.
struct VEKElementReport {
  VEKSceneElement element;
  VEKReadout readout;
  std::vector<VEKSceneWarning> warnings;
  std::string refusal; // empty unless the reader failed
  VEKSceneRefusalCode refusalCode = VEKSceneRefusalCode::Other;
};

// Runs the reader of `element` and finds its warnings.
VEKElementReport VEKAnalyseElement(const VEKSceneElement& element);
// The same into `report`, whose texts keep their room from one element to the next; `element`
// may be report.element itself, which the scene reader can fill directly.
void VEKAnalyseElement(const VEKSceneElement& element, VEKElementReport& report);

// What a run has seen so far, for the summary.
struct VEKRunCounts {
  std::uint64_t elements = 0;
  std::uint64_t refused = 0; // the reader failed
  std::uint64_t equal = 0;   // round trip: written back the same
  std::uint64_t changed = 0; // round trip: written back otherwise
};

// `line` with every control character, and the backslash, written as an escape (\n, \x1B,
// \u0085, \\), so that nothing quoted from a file can start a line of a report or steer a
// terminal.
std::string VEKPrintable(const std::string& line);
// Appends `text` to `out` as VEKPrintable gives it.
void VEKAppendPrintable(std::string_view text, std::string& out);

// "FILE:LINE:COLUMN: PATH: KIND reader refused the element: CODE: WHY", for standard error.
std::string VEKRefusalMessage(const std::string& scene, const VEKElementReport& report);

// The text lines of one element: place, path, kind, result and properties set, then each
// warning and the refusal on an indented line; counted into `counts`.
std::string VEKDumpText(const VEKElementReport& report, VEKRunCounts& counts);
// The JSON line of one element (docs/dump.schema.json); counted into `counts`.
std::string VEKDumpJson(const std::string& scene, const VEKElementReport& report,
                        VEKRunCounts& counts);
// The same two appended to `out`, with no text made on the side.
void VEKAppendDumpText(const VEKElementReport& report, VEKRunCounts& counts, std::string& out);
void VEKAppendDumpJson(const std::string& scene, const VEKElementReport& report,
                       VEKRunCounts& counts, std::string& out);
// The round trip of one element, which must still be readable, as text lines (the changes on
// indented lines) or as a JSON line (docs/roundtrip.schema.json); counted into `counts`.
std::string VEKRoundtripText(const VEKElementReport& report, VEKRunCounts& counts);
std::string VEKRoundtripJson(const std::string& scene, const VEKElementReport& report,
                             VEKRunCounts& counts);

// The elements skipped for their type, as text lines or JSON lines.
std::string VEKSkippedText(const std::vector<VEKSkippedElement>& skipped);
std::string VEKSkippedJson(const std::string& scene, const std::vector<VEKSkippedElement>& skipped);

// The last lines of a run that read the whole scene: counts, and for JSON the exit status.
std::string VEKDumpSummaryText(const std::string& scene, const VEKRunCounts& counts,
                               std::size_t skipped);
std::string VEKDumpSummaryJson(const std::string& scene, const VEKRunCounts& counts,
                               std::size_t skipped);
std::string VEKRoundtripSummaryText(const VEKRunCounts& counts, std::size_t skipped);
std::string VEKRoundtripSummaryJson(const std::string& scene, const VEKRunCounts& counts,
                                    std::size_t skipped);

#endif
