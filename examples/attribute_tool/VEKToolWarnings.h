// SPDX-License-Identifier: MIT
// Warnings: what the readers quietly default or drop when an element strays from the format,
// and why a reader refused an element.
#ifndef VEK_TOOL_WARNINGS_H
#define VEK_TOOL_WARNINGS_H

#include "VEKResult.h"
#include "VEKToolScene.h"

#include <string>
#include <vector>

// One sentence for each text of `element` that its reader reads as a default or passes over:
// a line type or symbol name that matches no name, a show or pick text other than the two
// booleans, a thickness that holds no number or lies 1000 mm or more from every table width,
// a colour child with some but not all of red, green and blue, and an alpha the reader drops;
// a thickness with text after its number or below zero; and attribute names, child tag names,
// line type and symbol names that match the vocabulary only when letter case is ignored.
std::vector<std::string> VEKFindWarnings(const VEKSceneElement& element);

// For an element that is no attribute element: true, with the reason in `why`, when it has a
// type attribute that names no attribute type, or a tag name that is "PointAttributes" in
// another letter case; "did you mean ..." follows a name that differs only in letter case.
bool VEKSkippedForType(const VEKLightXmlParsedElement& element, std::string& why);

// Why the reader of `element` gave the failure `result`: the material child that comes first
// (E_NOTIMPL) or the colour texts that are no decimal integer 0..255 (E_FAIL).
std::string VEKExplainRefusal(const VEKSceneElement& element, HRESULT result);

#endif
