// SPDX-License-Identifier: MIT
// Diff: two scenes compared by what their readers read, a line for each element that differs,
// as text or as JSON lines.
#ifndef VEK_TOOL_DIFF_H
#define VEK_TOOL_DIFF_H

#include "VEKSceneDiff.h"
#include "VEKSceneReader.h"
#include "VEKToolRun.h"

#include <cstdint>
#include <cstdio>
#include <string>

// The exit status of a diff whose scenes differ (0 when they are equal, as for dump).
inline constexpr int EXIT_DIFFERENT_S = 1;

// One change as a text line: what, place(s), path(s), kind and the properties, e.g.
// "changed  3:5 -> 4:5  /Scene/O[1]/L[1]  line: width 10(0.5mm) -> 14(0.7mm)"; an unset value
// is "unset"; added and removed elements list what was read as "name=value" words.
std::string VEKDiffText(const VEKSceneChange& change);
// One change as a JSON line (docs/diff.schema.json).
std::string VEKDiffJson(const VEKSceneChange& change);
// The changes written, by what befell the element.
struct VEKDiffCounts {
  std::uint64_t changed = 0;
  std::uint64_t added = 0;
  std::uint64_t removed = 0;
};
// The last line: the counts and, for JSON, the exit status.
std::string VEKDiffSummaryText(const std::string& nameA, const std::string& nameB,
                               const VEKSceneDiffOutcome& outcome, const VEKDiffCounts& counts);
std::string VEKDiffSummaryJson(const std::string& nameA, const std::string& nameB,
                               const VEKSceneDiffOutcome& outcome, const VEKDiffCounts& counts);

// Compares the scenes that `a` and `b` have open and writes the report to `out`, each change as
// it comes. The outcome's status is 0 when they are equal, 1 when they differ, 3 or 4 when a
// scene cannot be read (`file` names it; the changes met before the fault are written) or the
// report not written.
VEKRunOutcome VEKRunDiff(VEKSceneReader& a, VEKSceneReader& b, bool json, std::FILE* out);

#endif
