// SPDX-License-Identifier: MIT
#include "VEKToolRoundtrip.h"

#include "VEKSceneDiff.h"

namespace {

// Passes a record through the writer of its kind, reads the written element back and turns each
// difference between the two readouts into one line of text. When the writer produces no element,
// the comparison is skipped and a single line gives its result instead.
std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

} // namespace

VEKRoundtrip VEKRoundtripElement(const VEKSceneElement& element, const VEKReadout& readout) {
  VEKRoundtrip roundtrip;
  VEKVisPropertiesValues record = readout.record;
  roundtrip.result =
      VEKWriteAttributes(element.kind, record, element.element->GetTagName(), roundtrip.written);
  if (roundtrip.written.GetTagName().GetLengthInChar() == 0) {
    roundtrip.changes.push_back("the writer wrote nothing (" + VEKResultName(roundtrip.result) +
                                "): the record holds nothing it writes");
    return roundtrip;
  }
  const VEKReadout back = VEKReadElement(element.kind, roundtrip.written);
  for (const VEKScenePropertyChange& change : VEKCompareReadouts(readout, back)) {
    // An empty text stands for a property that side did not set: "" before and "3" after gives
    // "added", the reverse "dropped".
    if (change.before.empty()) {
      roundtrip.changes.push_back(change.property + "=" + Quoted(change.after) + " added");
    } else if (change.after.empty()) {
      roundtrip.changes.push_back(change.property + "=" + Quoted(change.before) + " dropped");
    } else {
      roundtrip.changes.push_back(change.property + " " + Quoted(change.before) + " became " +
                                  Quoted(change.after));
    }
  }
  return roundtrip;
}
