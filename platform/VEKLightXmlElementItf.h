// SPDX-License-Identifier: MIT
// Read interface of an XML element.
#ifndef VEK_LIGHT_XML_ELEMENT_ITF_H
#define VEK_LIGHT_XML_ELEMENT_ITF_H

#include "VEKPlatformExport.h"
#include "VEKUnicodeString.h"

struct VEKChildPositionTag;                 // opaque
typedef VEKChildPositionTag* ChildPosition; // null: no (further) child

// Read-only view of an element: its tag name, its attributes and its children.
class VEKPLATFORM_API VEKLightXmlElementItf {
public:
  virtual ~VEKLightXmlElementItf();
  // Position of the first child; null when the element has no children.
  virtual ChildPosition GetFirstChildPosition() const = 0;
  // The child at `position`, which moves to the next child (null after the last).
  virtual VEKLightXmlElementItf* GetNextChild(ChildPosition& position) const = 0;
  // The tag name.
  virtual const VEKUnicodeString& GetTagName() const = 0;
  // The value of the attribute `attributeName`; an empty text when there is none.
  virtual const VEKUnicodeString& GetAttribute(const VEKUnicodeString& attributeName) const = 0;

protected:
  // Made, copied and assigned as part of a derived element only.
  VEKLightXmlElementItf() = default;
  VEKLightXmlElementItf(const VEKLightXmlElementItf&) = default;
  VEKLightXmlElementItf& operator=(const VEKLightXmlElementItf&) = default;
};

// The empty text that GetAttribute gives for an absent attribute.
VEKPLATFORM_API const VEKUnicodeString& VEKEmptyString();

#endif
