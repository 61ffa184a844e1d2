// SPDX-License-Identifier: MIT
#include "VEKLightXmlElementItf.h"

// Defines the interface's destructor and one shared empty text.
VEKLightXmlElementItf::~VEKLightXmlElementItf() = default;

const VEKUnicodeString& VEKEmptyString() {
  // Static, so the returned reference outlives the call.
  static const VEKUnicodeString empty;
  return empty;
}
