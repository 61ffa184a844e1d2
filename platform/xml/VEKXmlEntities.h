// SPDX-License-Identifier: MIT
// The entities a document declares, general and parameter, and what decides whether a reference
// to one that is not declared is a fault: whether the document is standalone and whether it may
// declare entities where the reader does not read (an external subset, a parameter entity).
#ifndef VEK_XML_ENTITIES_H
#define VEK_XML_ENTITIES_H

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct VEKXmlEntity {
  std::string name;
  std::string text;         // the replacement text of an internal entity
  bool external = false;    // declared with a system or public identifier
  bool unparsed = false;    // declared with NDATA
  bool inParameter = false; // declared inside a parameter entity's replacement text
  bool open = false;        // being expanded
};

// The character of a predefined entity (lt gt amp apos quot), or 0.
char VEKXmlPredefined(std::string_view name);

class VEKXmlEntities {
public:
  void Clear();

  // An entity by name, null when undeclared.
  VEKXmlEntity* General(std::string_view name) const;
  VEKXmlEntity* Parameter(std::string_view name) const;
  // Declares `entity` unless its name is taken (the first declaration binds, and the predefined
  // general entities keep their meaning) or declarations are no longer used.
  void Declare(std::unique_ptr<VEKXmlEntity> entity, bool parameter);

  // A reference to an undeclared general entity is only a validity fault, and the entity is
  // skipped: the document is not standalone and may declare it where this reader does not read.
  bool MaySkipUndeclared() const { return !standalone && (parameterReferences || externalSubset); }
  // The message for a reference to `name`, which is not declared or, in a standalone document,
  // declared inside a parameter entity.
  std::string Undeclared(std::string_view name, bool parameter) const;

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

private:
  std::unordered_map<std::string, std::unique_ptr<VEKXmlEntity>> general_;
  std::unordered_map<std::string, std::unique_ptr<VEKXmlEntity>> parameter_;
};

#endif
