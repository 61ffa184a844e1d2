// SPDX-License-Identifier: MIT
// A parsed tree in the other element forms: copied into a written element or into fake
// elements, and compared with a written one. None of them recurses, so deep trees take no stack.
#ifndef VEK_ELEMENT_TREE_H
#define VEK_ELEMENT_TREE_H

#include "VEKElementDouble.h"
#include "VEKLightXmlDocument.h"
#include "VEKLightXmlElement.h"

#include <deque>

// Copies `source` into `target`, which is empty. Attributes are set in document order, so
// duplicated names would collapse into one.
void VEKCopyTree(const VEKLightXmlParsedElement& source, VEKLightXmlElement& target);

// The same tree as fake elements, kept in `store`; gives the root.
VEKFakeElement* VEKFakeTree(const VEKLightXmlParsedElement& source,
                            std::deque<VEKFakeElement>& store);

// True when both have the same tags, attributes (in order) and children.
bool VEKSameTree(const VEKLightXmlElement& written, const VEKLightXmlParsedElement& parsed);

#endif
