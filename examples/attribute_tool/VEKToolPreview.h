// SPDX-License-Identifier: MIT
// Preview: an SVG sheet with one row per attribute element, drawing what its reader set.
#ifndef VEK_TOOL_PREVIEW_H
#define VEK_TOOL_PREVIEW_H

#include "VEKToolDump.h"
#include "VEKToolScene.h"

#include <string>
#include <vector>

// Pixels of the sheet per millimetre of line thickness; no stroke is drawn thinner than 1 px.
inline constexpr double VEK_PREVIEW_PX_PER_MM = 8.0;

// The dash pattern of line type code 1 to 7 as an SVG stroke-dasharray in sheet pixels, the
// same at every width; "" for solid (code 1, and any code without a name).
std::string VEKPreviewDashPattern(unsigned int lineType);

// The preview sheet of `reports` as SVG text: a heading with the scales, then one row per
// element in document order. Each row is a group `row-N` (N from 1) translated to the row's
// top left corner; its drawing is `row-N-stroke`, `row-N-swatch`, `row-N-symbol` or
// `row-N-marks`. Written through pugixml.
std::string VEKPreviewSvg(const VEKScene& scene, const std::vector<VEKElementReport>& reports);

#endif
