// SPDX-License-Identifier: MIT
// The element a parsed document and the stream reader hand out: read-only, its tag name, its
// attributes and its children.
#ifndef VEK_LIGHT_XML_PARSED_ELEMENT_H
#define VEK_LIGHT_XML_PARSED_ELEMENT_H

#include "VEKLightXmlElementItf.h"
#include "VEKPlatformExport.h"
#include "VEKUnicodeString.h"

#include <cstdint>

class VEKLightXmlElementCopiesImpl;
class VEKXmlTree;
class VEKXmlAncestors;

// A read-only element of a parsed document: its tag name, its attributes in document order and
// its children. Owned by its document and valid while the document lives and is not parsed again.
class VEKPLATFORM_API VEKLightXmlParsedElement final : public VEKLightXmlElementItf {
public:
  ChildPosition GetFirstChildPosition() const override;
  VEKLightXmlElementItf* GetNextChild(ChildPosition& position) const override;
  const VEKUnicodeString& GetTagName() const override;
  const VEKUnicodeString& GetAttribute(const VEKUnicodeString& attributeName) const override;

  // Number of attributes.
  int GetAttributeCount() const;
  // Name of attribute `i`, in document order; an empty text when `i` is out of range.
  const VEKUnicodeString& GetAttributeName(int i) const;
  // Value of attribute `i`; an empty text when `i` is out of range.
  const VEKUnicodeString& GetAttributeValue(int i) const;
  // Byte offset in the parsed text (as UTF-8) of the element's tag name (just after its '<').
  // An element from an entity's replacement text has the place of the outermost reference
  // (here: one past its '&').
  std::uint64_t GetOffset() const { return offset_; }
  // The 1-based line and column (in characters) of the element's '<'.
  std::uint64_t GetLine() const { return line_; }
  std::uint64_t GetColumn() const { return column_; }

private:
  friend class VEKXmlTree;
  friend class VEKXmlAncestors;
  friend class VEKLightXmlElementCopiesImpl;
  VEKLightXmlParsedElement() = default;

  // An attribute: its name, one text the document shares among all names alike, and its value.
  struct Attribute {
    const VEKUnicodeString* name;
    VEKUnicodeString value;
  };
  // An element with no children yet: `offset` is the tag name's (one past '<').
  VEKLightXmlParsedElement(const VEKUnicodeString* tag, const Attribute* attributes,
                           std::uint32_t count, std::uint64_t offset, std::uint64_t line,
                           std::uint64_t column)
      : tagName_(tag), attributes_(attributes), offset_(offset), line_(line), column_(column),
        attributeCount_(count) {}

  const VEKUnicodeString* tagName_ = nullptr; // shared as the attribute names are
  const Attribute* attributes_ = nullptr;
  VEKLightXmlParsedElement* firstChild_ = nullptr;
  VEKLightXmlParsedElement* nextSibling_ = nullptr;
  std::uint64_t offset_ = 0;
  std::uint64_t line_ = 1;
  std::uint64_t column_ = 1;
  std::uint32_t attributeCount_ = 0;
};

#endif
