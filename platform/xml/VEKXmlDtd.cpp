// SPDX-License-Identifier: MIT
#include "VEKXmlDtd.h"

#include "VEKXmlMessage.h"
#include "VEKXmlValues.h"

#include <cstring>

namespace {

bool IsPubidChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr(" \r\n-'()+,./:=?;!*#@$_%", c) != nullptr;
}

// Reads an optional '?', '*' or '+' after a content particle.
void Modifier(const char*& p, const char* end) {
  if (p < end && (*p == '?' || *p == '*' || *p == '+')) {
    ++p;
  }
}

} // namespace

void VEKXmlDtd::Clear() {
  entities.Clear();
  elements_.clear();
}

bool VEKXmlDtd::Declaration(VEKXmlInput& input, VEKXmlNameTable& names, const char*& p) {
  if (input.Sees(p, "<!ELEMENT")) {
    return ElementDeclaration(input, p);
  }
  if (input.Status() == VEKXmlStatus::OK && input.Sees(p, "<!ATTLIST")) {
    return AttlistDeclaration(input, names, p);
  }
  if (input.Status() == VEKXmlStatus::OK && input.Sees(p, "<!ENTITY")) {
    return EntityDeclaration(input, p);
  }
  if (input.Status() == VEKXmlStatus::OK && input.Sees(p, "<!NOTATION")) {
    return NotationDeclaration(input, p);
  }
  if (input.Status() != VEKXmlStatus::OK) {
    return false;
  }
  return input.Fail(p, VEKXmlError::SYNTAX, "Unknown markup declaration in the internal subset");
}

bool VEKXmlDtd::ExternalId(VEKXmlInput& input, const char*& p, bool publicOnly, const char* what) {
  VEKXmlSpan literal;
  if (input.Sees(p, "SYSTEM")) {
    p += 6;
    return input.Blanks(p, true, what) && input.Quoted(p, literal, what) &&
           input.Chars(literal, what);
  }
  if (input.Status() != VEKXmlStatus::OK) {
    return false;
  }
  if (!input.Word(p, "PUBLIC", what) || !input.Blanks(p, true, what) ||
      !input.Quoted(p, literal, what)) {
    return false;
  }
  for (std::size_t i = 0; i < literal.size; ++i) {
    if (!IsPubidChar(literal.p[i])) {
      return input.Fail(literal.p + i, VEKXmlError::SYNTAX,
                        std::string("Character not allowed in a public identifier in ") + what);
    }
  }
  const char* q = p;
  bool any = false;
  if (!input.OptionalBlanks(q, any)) {
    return false;
  }
  if (q < input.Top().end && (*q == '"' || *q == '\'')) {
    if (!any) {
      return input.Fail(q, VEKXmlError::SYNTAX, std::string("Expected a blank in ") + what);
    }
    p = q;
    return input.Quoted(p, literal, what) && input.Chars(literal, what);
  }
  if (!publicOnly) {
    return input.Fail(q, VEKXmlError::SYNTAX, std::string("Expected a system literal in ") + what);
  }
  return true;
}

bool VEKXmlDtd::ElementDeclaration(VEKXmlInput& input, const char*& p) {
  const char* const what = "an element declaration";
  const char* q = p + 9;
  VEKXmlSpan name;
  if (!input.Blanks(q, true, what) || !input.Name(q, name, what) || !input.Blanks(q, true, what)) {
    return false;
  }
  if (input.Sees(q, "EMPTY")) {
    q += 5;
  } else if (input.Status() == VEKXmlStatus::OK && input.Sees(q, "ANY")) {
    q += 3;
  } else if (input.Status() != VEKXmlStatus::OK || !ContentModel(input, q)) {
    return false;
  }
  if (!input.Blanks(q, false, what) || !input.Word(q, ">", what)) {
    return false;
  }
  p = q;
  return true;
}

// A content model: mixed content or element children, groups nested without recursion.
bool VEKXmlDtd::ContentModel(VEKXmlInput& input, const char*& p) {
  const char* const what = "a content model";
  const char* const end = input.Top().end;
  const char* q = p;
  if (!input.Word(q, "(", what) || !input.Blanks(q, false, what)) {
    return false;
  }
  if (input.Sees(q, "#PCDATA")) {
    q += 7;
    bool names = false;
    for (;;) {
      if (!input.Blanks(q, false, what)) {
        return false;
      }
      if (*q == ')') {
        ++q;
        if (q == end) {
          return input.Short(q, what);
        }
        if (*q == '*') {
          ++q;
        } else if (names) {
          return input.Fail(q, VEKXmlError::SYNTAX,
                            "Expected ')*' after mixed content with element names");
        }
        p = q;
        return true;
      }
      VEKXmlSpan name;
      if (!input.Word(q, "|", what) || !input.Blanks(q, false, what) ||
          !input.Name(q, name, what)) {
        return false;
      }
      names = true;
    }
  }
  if (input.Status() != VEKXmlStatus::OK) {
    return false;
  }
  // Each open group: its separator so far (0 until a second particle).
  std::vector<char> groups(1, 0);
  bool wantParticle = true;
  for (;;) {
    if (!input.Blanks(q, false, what)) {
      return false;
    }
    if (wantParticle) {
      if (*q == '(') {
        ++q;
        groups.push_back(0);
        continue;
      }
      VEKXmlSpan name;
      if (!input.Name(q, name, what)) {
        return false;
      }
      if (q == end) {
        return input.Short(q, what);
      }
      Modifier(q, end);
      wantParticle = false;
      continue;
    }
    const char c = *q;
    if (c == ')') {
      ++q;
      groups.pop_back();
      if (q == end) {
        return input.Short(q, what);
      }
      Modifier(q, end);
      if (groups.empty()) {
        p = q;
        return true;
      }
      continue;
    }
    if (c != ',' && c != '|') {
      return input.Fail(q, VEKXmlError::SYNTAX, "Expected ',', '|' or ')' in a content model");
    }
    if (groups.back() != 0 && groups.back() != c) {
      return input.Fail(q, VEKXmlError::SYNTAX,
                        "',' and '|' mixed in one group of a content model");
    }
    groups.back() = c;
    ++q;
    wantParticle = true;
  }
}

bool VEKXmlDtd::AttlistDeclaration(VEKXmlInput& input, VEKXmlNameTable& names, const char*& p) {
  const char* const what = "an attribute-list declaration";
  const char* q = p + 9;
  VEKXmlSpan element;
  if (!input.Blanks(q, true, what) || !input.Name(q, element, what)) {
    return false;
  }
  struct Pending {
    VEKXmlSpan name;
    bool cdata;
    bool hasDefault;
    std::string value;
  };
  std::vector<Pending> pending;
  VEKXmlValues values;
  for (;;) {
    const char* before = q;
    if (!input.Blanks(q, false, what)) {
      return false;
    }
    if (*q == '>') {
      ++q;
      break;
    }
    if (q == before) {
      return input.Fail(q, VEKXmlError::SYNTAX, std::string("Expected a blank in ") + what);
    }
    Pending def{};
    if (!input.Name(q, def.name, what) || !input.Blanks(q, true, what)) {
      return false;
    }
    // The type: a keyword, or an enumeration (of names after NOTATION and a blank).
    bool notation = false;
    const bool enumeration = *q == '(';
    if (enumeration) {
      def.cdata = false;
    } else {
      VEKXmlSpan type;
      if (!input.Name(q, type, what)) {
        return false;
      }
      const std::string_view t = type.View();
      def.cdata = t == "CDATA";
      if (t == "NOTATION") {
        notation = true;
        if (!input.Blanks(q, true, what)) {
          return false;
        }
        if (*q != '(') {
          return input.Fail(q, VEKXmlError::SYNTAX, "Expected '(' after NOTATION");
        }
      } else if (!(def.cdata || t == "ID" || t == "IDREF" || t == "IDREFS" || t == "ENTITY" ||
                   t == "ENTITIES" || t == "NMTOKEN" || t == "NMTOKENS")) {
        return input.Fail(type.p, VEKXmlError::SYNTAX,
                          "Unknown attribute type '" + VEKXmlQuote(t) + "'");
      }
    }
    if (enumeration || notation) {
      ++q;
      for (;;) {
        VEKXmlSpan token;
        if (!input.Blanks(q, false, what) ||
            !(notation ? input.Name(q, token, what) : input.Nmtoken(q, token, what)) ||
            !input.Blanks(q, false, what)) {
          return false;
        }
        if (*q == ')') {
          ++q;
          break;
        }
        if (!input.Word(q, "|", what)) {
          return false;
        }
      }
    }
    if (!input.Blanks(q, true, what)) {
      return false;
    }
    // The default.
    if (*q == '#') {
      ++q;
      VEKXmlSpan keyword;
      if (!input.Name(q, keyword, what)) {
        return false;
      }
      const std::string_view k = keyword.View();
      if (k == "FIXED") {
        if (!input.Blanks(q, true, what)) {
          return false;
        }
      } else if (k != "REQUIRED" && k != "IMPLIED") {
        return input.Fail(keyword.p, VEKXmlError::SYNTAX,
                          "Unknown attribute default '#" + VEKXmlQuote(k) + "'");
      }
      def.hasDefault = k == "FIXED";
    } else {
      def.hasDefault = true;
    }
    if (def.hasDefault) {
      VEKXmlSpan raw;
      if (!input.Quoted(q, raw, what) ||
          !values.AttributeValue(input, entities, raw, def.cdata, def.value)) {
        return false;
      }
    }
    pending.push_back(std::move(def));
  }
  if (!entities.keepDeclarations) {
    p = q;
    return true;
  }
  // The first declaration of an attribute binds.
  VEKXmlElementDecl& decl = elements_[names.Intern(element.p, element.size)];
  for (Pending& def : pending) {
    const VEKXmlName* name = names.Intern(def.name.p, def.name.size);
    if (decl.index.count(name) != 0) {
      continue;
    }
    decl.index.emplace(name, decl.attributes.size());
    if (def.hasDefault) {
      decl.defaults.push_back(decl.attributes.size());
    }
    decl.attributes.push_back(
        VEKXmlAttributeDef{name, def.cdata, def.hasDefault, std::move(def.value)});
  }
  p = q;
  return true;
}

bool VEKXmlDtd::EntityDeclaration(VEKXmlInput& input, const char*& p) {
  const char* const what = "an entity declaration";
  const char* q = p + 8;
  if (!input.Blanks(q, true, what)) {
    return false;
  }
  bool parameter = false;
  if (*q == '%') {
    parameter = true;
    ++q;
    if (!input.Blanks(q, true, what)) {
      return false;
    }
  }
  VEKXmlSpan name;
  if (!input.Name(q, name, what) || !input.Blanks(q, true, what)) {
    return false;
  }
  auto entity = std::make_unique<VEKXmlEntity>();
  entity->name = std::string(name.View());
  entity->inParameter = !input.InDocument();
  if (*q == '"' || *q == '\'') {
    VEKXmlSpan raw;
    if (!input.Quoted(q, raw, what) || !VEKXmlValues::EntityValue(input, raw, entity->text)) {
      return false;
    }
  } else {
    if (!ExternalId(input, q, false, what)) {
      return false;
    }
    entity->external = true;
    const char* r = q;
    bool any = false;
    if (!input.OptionalBlanks(r, any)) {
      return false;
    }
    if (input.Sees(r, "NDATA")) {
      if (!any) {
        return input.Fail(r, VEKXmlError::SYNTAX, "Expected a blank before NDATA");
      }
      if (parameter) {
        return input.Fail(r, VEKXmlError::SYNTAX, "A parameter entity cannot be unparsed (NDATA)");
      }
      r += 5;
      VEKXmlSpan notation;
      if (!input.Blanks(r, true, what) || !input.Name(r, notation, what)) {
        return false;
      }
      entity->unparsed = true;
      q = r;
    } else if (input.Status() != VEKXmlStatus::OK) {
      return false;
    }
  }
  if (!input.Blanks(q, false, what) || !input.Word(q, ">", what)) {
    return false;
  }
  entities.Declare(std::move(entity), parameter);
  p = q;
  return true;
}

bool VEKXmlDtd::NotationDeclaration(VEKXmlInput& input, const char*& p) {
  const char* const what = "a notation declaration";
  const char* q = p + 10;
  VEKXmlSpan name;
  if (!input.Blanks(q, true, what) || !input.Name(q, name, what) || !input.Blanks(q, true, what) ||
      !ExternalId(input, q, true, what) || !input.Blanks(q, false, what) ||
      !input.Word(q, ">", what)) {
    return false;
  }
  p = q;
  return true;
}
