// SPDX-License-Identifier: MIT
// The document type as the internal subset declares it: general and parameter entities, and the
// attribute lists of elements (types and defaults); and the parser of its markup declarations.
// External entities and the external subset are noted, never read.
#ifndef VEK_XML_DTD_H
#define VEK_XML_DTD_H

#include "VEKXmlInput.h"
#include "VEKXmlTree.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct VEKXmlEntity {
  std::string name;
  std::string text;         // the replacement text of an internal entity
  bool external = false;    // declared with a system or public identifier
  bool unparsed = false;    // declared with NDATA
  bool inParameter = false; // declared inside a parameter entity's replacement text
  bool open = false;        // being expanded
};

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
  bool hasDefaults = false;
  // The declaration of `name`, or null.
  const VEKXmlAttributeDef* Find(const VEKXmlName* name) const {
    const auto found = index.find(name);
    return found == index.end() ? nullptr : &attributes[found->second];
  }
};

class VEKXmlDtd {
public:
  void Clear();

  // An entity by name, null when undeclared.
  VEKXmlEntity* General(std::string_view name) const;
  VEKXmlEntity* Parameter(std::string_view name) const;
  // The attribute list of the element `name`, null when none is declared.
  const VEKXmlElementDecl* Element(const VEKXmlName* name) const {
    if (elements_.empty()) {
      return nullptr;
    }
    const auto found = elements_.find(name);
    return found == elements_.end() ? nullptr : &found->second;
  }

  // Parses the markup declaration at `p` (its "<!"): ELEMENT, ATTLIST, ENTITY or NOTATION.
  bool Declaration(VEKXmlInput& input, VEKXmlNameTable& names, const char*& p);
  // Parses an external identifier at `p`: SYSTEM literal or PUBLIC literal literal (the system
  // literal optional when `publicOnly` allows it).
  static bool ExternalId(VEKXmlInput& input, const char*& p, bool publicOnly, const char* what);

  // The document names an external subset (whose declarations are not read).
  bool externalSubset = false;
  // The XML declaration says standalone="yes".
  bool standalone = false;
  // The internal subset holds a parameter entity reference.
  bool parameterReferences = false;
  // False after a reference to a parameter entity that is not read (one not declared, or an
  // external one) in a document that is not standalone: the declarations after it are checked
  // but not used, since that entity may have declared the same names first.
  bool keepDeclarations = true;

  // A reference to an undeclared general entity is only a validity fault, and the entity is
  // skipped: the document is not standalone and may declare it where this reader does not read.
  bool MaySkipUndeclared() const { return !standalone && (parameterReferences || externalSubset); }

private:
  bool ElementDeclaration(VEKXmlInput& input, const char*& p);
  bool ContentModel(VEKXmlInput& input, const char*& p);
  bool AttlistDeclaration(VEKXmlInput& input, VEKXmlNameTable& names, const char*& p);
  bool EntityDeclaration(VEKXmlInput& input, const char*& p);
  bool NotationDeclaration(VEKXmlInput& input, const char*& p);

  std::unordered_map<std::string, std::unique_ptr<VEKXmlEntity>> general_;
  std::unordered_map<std::string, std::unique_ptr<VEKXmlEntity>> parameter_;
  std::unordered_map<const VEKXmlName*, VEKXmlElementDecl> elements_;
  std::string scratch_;
};

#endif
