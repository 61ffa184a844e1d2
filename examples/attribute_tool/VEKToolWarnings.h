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
// a colour child with some but not all of red, green and blue, and an alpha the reader drops.
std::vector<std::string> VEKFindWarnings(const VEKSceneElement& element);

// Why the reader of `element` gave the failure `result`: the material child that comes first
// (E_NOTIMPL) or the colour texts that are no decimal integer 0..255 (E_FAIL).
std::string VEKExplainRefusal(const VEKSceneElement& element, HRESULT result);

#endif
