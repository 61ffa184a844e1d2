// SPDX-License-Identifier: MIT
// Literal text made into what it stands for: attribute values normalised (references expanded,
// blanks made spaces, and for types other than CDATA trimmed and collapsed), and entity values
// made into replacement text (character references expanded, line ends normalised).
#ifndef VEK_XML_VALUES_H
#define VEK_XML_VALUES_H

#include "VEKXmlExpect.h"

#include <string>

class VEKXmlEntities;

class VEKXmlValues {
public:
  // Appends to `out` the normalised value of the literal `raw` (the bytes between its quotes,
  // in the top frame); `cdata` false trims and collapses spaces.
  static bool AttributeValue(VEKXmlExpect& expect, const VEKXmlEntities& entities,
                             const VEKXmlSpan& raw, bool cdata, std::string& out);
  // Trims and collapses the spaces of `out` from `from` on.
  static void Collapse(std::string& out, std::size_t from);
  // Sets `out` to the replacement text of the entity value `raw` (between its quotes).
  static bool EntityValue(VEKXmlExpect& expect, const VEKXmlSpan& raw, std::string& out);
};

#endif
