// SPDX-License-Identifier: MIT
// The document type as the internal subset declares it: its entities, and the attribute lists of
// elements (types and defaults); and the parser of its markup declarations.
// External entities and the external subset are noted, never read.
#ifndef VEK_XML_DTD_H
#define VEK_XML_DTD_H

#include "VEKXmlEntities.h"
#include "VEKXmlExpect.h"
#include "VEKXmlTree.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// A declared attribute: its type (CDATA or another, whose values are trimmed and collapsed) and
// its default value, normalised, when it has one.
struct VEKXmlAttributeDef {
  const VEKXmlName* name;
  bool cdata;
  bool hasDefault;
  std::string value;
};

struct VEKXmlElementDecl {
  std::vector<VEKXmlAttributeDef> attributes;
  std::unordered_map<const VEKXmlName*, std::size_t> index;
  // The attributes with a default, in declaration order: a start tag looks at these alone, so
  // that one with many declared attributes and few defaults costs what its defaults do.
  std::vector<std::size_t> defaults;
  // The declaration of `name`, or null.
  const VEKXmlAttributeDef* Find(const VEKXmlName* name) const {
    const auto found = index.find(name);
    return found == index.end() ? nullptr : &attributes[found->second];
  }
};

class VEKXmlDtd {
public:
  void Clear();

  // The attribute list of the element `name`, null when none is declared.
  const VEKXmlElementDecl* Element(const VEKXmlName* name) const {
    if (elements_.empty()) {
      return nullptr;
    }
    const auto found = elements_.find(name);
    return found == elements_.end() ? nullptr : &found->second;
  }

  // Parses the markup declaration at `p` (its "<!"): ELEMENT, ATTLIST, ENTITY or NOTATION.
  bool Declaration(VEKXmlExpect& expect, VEKXmlNameTable& names, const char*& p);
  // Parses an external identifier at `p`: SYSTEM literal or PUBLIC literal literal (the system
  // literal optional when `publicOnly` allows it).
  static bool ExternalId(VEKXmlExpect& expect, const char*& p, bool publicOnly, const char* what);

  // The entities declared, and the document's facts that judge references to others.
  VEKXmlEntities entities;

private:
  // Each declaration from just past its keyword ("<!ELEMENT" and the like) to past its '>'.
  bool ElementDeclaration(VEKXmlExpect& expect, const char*& p);
  bool ContentModel(VEKXmlExpect& expect, const char*& p);
  bool AttlistDeclaration(VEKXmlExpect& expect, VEKXmlNameTable& names, const char*& p);
  bool EntityDeclaration(VEKXmlExpect& expect, const char*& p);
  bool NotationDeclaration(VEKXmlExpect& expect, const char*& p);

  std::unordered_map<const VEKXmlName*, VEKXmlElementDecl> elements_;
  std::string scratch_;
};

#endif
