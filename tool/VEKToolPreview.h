// SPDX-License-Identifier: MIT
// Preview: an SVG sheet that sums up a scene's attribute elements and draws a row for each of
// the first of them as its reader set it.
#ifndef VEK_TOOL_PREVIEW_H
#define VEK_TOOL_PREVIEW_H

#include "VEKSceneReader.h"
#include "VEKToolDump.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Pixels of the sheet per millimetre of line thickness; no stroke is drawn thinner than 1 px.
inline constexpr double PREVIEW_PX_PER_MM_S = 8.0;

// Rows a sheet draws unless told otherwise.
inline constexpr std::size_t PREVIEW_ROWS_S = 200;
// The most rows a sheet draws (--rows), so that its memory has a bound whatever is asked.
inline constexpr std::size_t MOST_PREVIEW_ROWS_S = 10000;

// The dash pattern of line type code 1 to 7 as an SVG stroke-dasharray in sheet pixels, the
// same at every width; "" for solid (code 1, and any code without a name).
std::string VEKPreviewDashPattern(unsigned int lineType);

// What the sheet counts over every element of a scene.
struct VEKPreviewSummary {
  using Colour = std::array<unsigned int, 3>;
  std::uint64_t elements = 0;
  std::uint64_t byKind[4] = {}; // general, surface, line, point
  std::uint64_t refused = 0;
  std::uint64_t skipped = 0;                       // elements passed over for their type
  std::map<unsigned int, std::uint64_t> lineTypes; // line type codes the readers set
  std::map<unsigned int, std::uint64_t> symbols;   // symbol codes the readers set
  // Colours the readers set, counted for the first MOST_COUNTED_COLOURS_S met; every colour in
  // use is told apart by one bit of `met` once there are more, so that memory stays flat.
  std::map<Colour, std::uint64_t> colours;
  std::vector<bool> met;          // a bit for each of the 2^24 colours, once needed
  std::uint64_t coloursInUse = 0; // distinct colours set
  static constexpr std::size_t MOST_COUNTED_COLOURS_S = 4096;
};

// A preview sheet built an element at a time: every element is counted, the first `rows` are
// kept as rows (without their parsed element), so that memory does not grow with the scene.
class VEKPreviewSheet {
public:
  explicit VEKPreviewSheet(std::size_t rows = PREVIEW_ROWS_S);

  // Counts `report` and keeps it as a row while fewer than `rows` are kept.
  void Add(VEKElementReport report);
  // Counts an element skipped for its type, and keeps it while fewer than `rows` are kept.
  void AddSkipped(const VEKSkippedElement& element);

  // The sheet as SVG text: a heading with the scales, the summary (group `summary`, swatches
  // `swatch-N` most used first), then one row per kept element in document order, and a line
  // `left-out` saying how many were not drawn. Each row is a group `row-N` (N from 1)
  // translated to the row's top left corner; its drawing is `row-N-stroke`, `row-N-swatch`,
  // `row-N-symbol` or `row-N-marks`; then a line `skipped-N` for each skipped element kept.
  // Written through pugixml.
  std::string Svg(const std::string& scene) const;

  const VEKPreviewSummary& Summary() const { return summary_; }

private:
  std::size_t rows_;
  VEKPreviewSummary summary_;
  std::vector<VEKElementReport> reports_;
  std::vector<VEKSkippedElement> skipped_;
};

#endif
