// SPDX-License-Identifier: MIT
// Round trip: writes a record back with the writer of its element's kind and compares the
// rewritten element with the original by what the reader reads from each.
#ifndef VEK_TOOL_ROUNDTRIP_H
#define VEK_TOOL_ROUNDTRIP_H

#include "VEKLightXmlElement.h"
#include "VEKSceneReader.h"
#include "VEKSceneReadout.h"

#include <string>
#include <vector>

// A rewritten element and how it differs from the original.
struct VEKRoundtrip {
  HRESULT result = S_OK;            // of the writer
  VEKLightXmlElement written;       // named as the original
  std::vector<std::string> changes; // empty when the two are equal
};

// Writes `readout.record` with the writer of `element`'s kind, under the original tag name,
// reads the written element back and lists the properties read otherwise than from the
// original (VEKCompareReadouts), so that texts that read the same ("3.10" and "3.1") count as
// equal. A writer that leaves the element untouched gives one change that says so.
VEKRoundtrip VEKRoundtripElement(const VEKSceneElement& element, const VEKReadout& readout);

#endif
