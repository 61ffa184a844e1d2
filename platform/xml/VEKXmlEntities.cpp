// SPDX-License-Identifier: MIT
#include "VEKXmlEntities.h"

#include "VEKXmlMessage.h"

// Keeps declared entities by name in two tables, general and parameter, and words the message for
// a reference that cannot be used. The tables own the entities, so a pointer from General or
// Parameter holds until Clear. The predefined names are kept out of the general table only: a
// parameter entity may be called `lt`.
char VEKXmlPredefined(std::string_view name) {
  if (name == "lt") {
    return '<';
  }
  if (name == "gt") {
    return '>';
  }
  if (name == "amp") {
    return '&';
  }
  if (name == "apos") {
    return '\'';
  }
  if (name == "quot") {
    return '"';
  }
  return 0;
}

void VEKXmlEntities::Clear() {
  general_.clear();
  parameter_.clear();
  externalSubset = false;
  standalone = false;
  parameterReferences = false;
  keepDeclarations = true;
}

VEKXmlEntity* VEKXmlEntities::General(std::string_view name) const {
  if (general_.empty()) {
    return nullptr;
  }
  const auto found = general_.find(std::string(name));
  return found == general_.end() ? nullptr : found->second.get();
}

VEKXmlEntity* VEKXmlEntities::Parameter(std::string_view name) const {
  const auto found = parameter_.find(std::string(name));
  return found == parameter_.end() ? nullptr : found->second.get();
}

void VEKXmlEntities::Declare(std::unique_ptr<VEKXmlEntity> entity, bool parameter) {
  auto& table = parameter ? parameter_ : general_;
  // An entity that is not taken is destroyed on return, so callers must not keep a pointer to what
  // they passed in.
  if (keepDeclarations && table.count(entity->name) == 0 &&
      (parameter || VEKXmlPredefined(entity->name) == 0)) {
    std::string key = entity->name;
    table.emplace(std::move(key), std::move(entity));
  }
}

std::string VEKXmlEntities::Undeclared(std::string_view name, bool parameter) const {
  std::string message = std::string(parameter ? "Parameter entity '" : "Entity '") +
                        VEKXmlQuote(name) + "' is not declared";
  // Finding the name here means the caller refused a declared entity, so "not declared" would be
  // untrue and the message is replaced.
  if (!parameter && General(name) != nullptr) {
    message = "Entity '" + VEKXmlQuote(name) +
              "' is declared inside a parameter entity, which a standalone document cannot use";
  } else if (standalone && (externalSubset || parameterReferences)) {
    message += " (the document is standalone, so its entities must be declared in its internal "
               "subset)";
  } else if (externalSubset) {
    message += " (the document has an external DTD subset, whose declarations are not read)";
  }
  return message;
}
