// SPDX-License-Identifier: MIT
#include "VEKXmlDtd.h"

#include "VEKXmlMessage.h"
#include "VEKXmlValues.h"

#include <cstring>

namespace {

// Parses the markup declarations of the internal subset. Declaration picks a parser by keyword and
// gives it a copy of the cursor; the caller's cursor moves only once the closing '>' has been
// read, so a step stopped for more text can be read again from its "<!". Attribute lists and
// entities are stored only at that point, and later declarations use what earlier ones stored.
// Element content models and notations are checked for syntax and not kept.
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
  // This also resets the flags held in `entities`, such as `standalone` and `keepDeclarations`, so
  // a caller sets them after Clear, not before.
  entities.Clear();
  elements_.clear();
}

bool VEKXmlDtd::Declaration(VEKXmlExpect& expect, VEKXmlNameTable& names, const char*& p) {
  const char* q = p;
  bool read = false;
  // The next keyword is tried only after NO. MORE or FAILED falls through the whole chain with
  // `read` still false, and the input already holds the reason for stopping.
  VEKXmlScan scan = expect.Match(q, "<!ELEMENT");
  if (scan == VEKXmlScan::MATCHED) {
    read = ElementDeclaration(expect, q);
  } else if (scan == VEKXmlScan::NO &&
             (scan = expect.Match(q, "<!ATTLIST")) == VEKXmlScan::MATCHED) {
    read = AttlistDeclaration(expect, names, q);
  } else if (scan == VEKXmlScan::NO &&
             (scan = expect.Match(q, "<!ENTITY")) == VEKXmlScan::MATCHED) {
    read = EntityDeclaration(expect, q);
  } else if (scan == VEKXmlScan::NO &&
             (scan = expect.Match(q, "<!NOTATION")) == VEKXmlScan::MATCHED) {
    read = NotationDeclaration(expect, q);
  }
  // Still NO here means that none of the four keywords matched, since a match or a stop leaves
  // another value in `scan`.
  if (scan == VEKXmlScan::NO) {
    return expect.Input().Fail(p, VEKXmlError::SYNTAX,
                               "Unknown markup declaration in the internal subset");
  }
  if (!read) {
    return false;
  }
  p = q;
  return true;
}

// `p` may have moved even when this gives false, so callers pass a working copy. When the system
// literal is left out, `p` ends just past the public literal, with the blanks after it unread.
bool VEKXmlDtd::ExternalId(VEKXmlExpect& expect, const char*& p, bool publicOnly,
                           const char* what) {
  VEKXmlInput& input = expect.Input();
  VEKXmlSpan literal;
  const VEKXmlScan system = expect.Match(p, "SYSTEM");
  if (system == VEKXmlScan::MATCHED) {
    return expect.Blanks(p, true, what) && expect.Quoted(p, literal, what) &&
           expect.Chars(literal, what);
  }
  if (VEKXmlStops(system)) {
    return false;
  }
  if (!expect.Word(p, "PUBLIC", what) || !expect.Blanks(p, true, what) ||
      !expect.Quoted(p, literal, what)) {
    return false;
  }
  for (std::size_t i = 0; i < literal.size; ++i) {
    if (!IsPubidChar(literal.p[i])) {
      return input.Fail(literal.p + i, VEKXmlError::SYNTAX,
                        std::string("Character not allowed in a public identifier in ") + what);
    }
  }
  // Looks ahead on a copy: in `PUBLIC "a" >` the blank belongs to the caller, which reads it
  // before '>'. OptionalBlanks is used because an entity's text may end right here.
  const char* q = p;
  bool any = false;
  if (!expect.OptionalBlanks(q, any)) {
    return false;
  }
  if (q < input.Top().end && (*q == '"' || *q == '\'')) {
    // The blank is required only once a second literal is seen: `PUBLIC "a""b"` fails here, while
    // `PUBLIC "a">` goes on to the `publicOnly` test.
    if (!any) {
      return input.Fail(q, VEKXmlError::SYNTAX, std::string("Expected a blank in ") + what);
    }
    p = q;
    return expect.Quoted(p, literal, what) && expect.Chars(literal, what);
  }
  if (!publicOnly) {
    return input.Fail(q, VEKXmlError::SYNTAX, std::string("Expected a system literal in ") + what);
  }
  return true;
}

bool VEKXmlDtd::ElementDeclaration(VEKXmlExpect& expect, const char*& p) {
  const char* const what = "an element declaration";
  const char* q = p;
  VEKXmlSpan name;
  if (!expect.Blanks(q, true, what) || !expect.Name(q, name, what) ||
      !expect.Blanks(q, true, what)) {
    return false;
  }
  VEKXmlScan scan = expect.Match(q, "EMPTY");
  if (scan == VEKXmlScan::NO) {
    scan = expect.Match(q, "ANY");
  }
  // NO means neither keyword was there, so a content model must follow; after a match only the
  // blanks and '>' are left.
  if (scan == VEKXmlScan::NO ? !ContentModel(expect, q) : VEKXmlStops(scan)) {
    return false;
  }
  // Match compares only the bytes of the keyword, so this is also what refuses `EMPTYX>`: EMPTY
  // matches, then 'X' is found where '>' must be.
  if (!expect.Blanks(q, false, what) || !expect.Word(q, ">", what)) {
    return false;
  }
  p = q;
  return true;
}

// A content model: mixed content or element children, groups nested without recursion.
bool VEKXmlDtd::ContentModel(VEKXmlExpect& expect, const char*& p) {
  const char* const what = "a content model";
  VEKXmlInput& input = expect.Input();
  const char* const end = input.Top().end;
  const char* q = p;
  // Blanks gives true only when a byte follows within the frame, which is why `*q` is read after
  // it without a test against `end`, here and in the other declarations.
  if (!expect.Word(q, "(", what) || !expect.Blanks(q, false, what)) {
    return false;
  }
  const VEKXmlScan mixed = expect.Match(q, "#PCDATA");
  if (mixed == VEKXmlScan::MATCHED) {
    bool names = false;
    for (;;) {
      if (!expect.Blanks(q, false, what)) {
        return false;
      }
      if (*q == ')') {
        ++q;
        // Whether a '*' follows can only be told from the next byte, so a text ending at ')' is
        // short rather than accepted.
        if (q == end) {
          return input.Short(q, what);
        }
        if (*q == '*') {
          ++q;
        } else if (names) {
          // `(#PCDATA)` may stand without '*', but `(#PCDATA|a)` must end in ')*'.
          return input.Fail(q, VEKXmlError::SYNTAX,
                            "Expected ')*' after mixed content with element names");
        }
        p = q;
        return true;
      }
      VEKXmlSpan name;
      if (!expect.Word(q, "|", what) || !expect.Blanks(q, false, what) ||
          !expect.Name(q, name, what)) {
        return false;
      }
      names = true;
    }
  }
  if (VEKXmlStops(mixed)) {
    return false;
  }
  // Each open group: its separator so far (0 until a second particle).
  std::vector<char> groups(1, 0);
  // True at the start and after '(' or a separator, so `()` and `(a,)` fail for want of a name.
  // For `(a,(b|c)*)`, `groups` goes from {0} to {','}, then {',', 0} and {',', '|'}; the inner ')'
  // pops it back to {','} and the outer one empties it, which ends the model.
  bool wantParticle = true;
  for (;;) {
    if (!expect.Blanks(q, false, what)) {
      return false;
    }
    if (wantParticle) {
      if (*q == '(') {
        ++q;
        groups.push_back(0);
        continue;
      }
      VEKXmlSpan name;
      if (!expect.Name(q, name, what)) {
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
      // `wantParticle` stays false: the closed group counts as a particle of the group around it,
      // so a separator or another ')' comes next.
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
    // In `(a,b|c)` the ',' is recorded first and the '|' then fails; `(a,(b|c))` passes because
    // the inner group has its own entry.
    if (groups.back() != 0 && groups.back() != c) {
      return input.Fail(q, VEKXmlError::SYNTAX,
                        "',' and '|' mixed in one group of a content model");
    }
    groups.back() = c;
    ++q;
    wantParticle = true;
  }
}

bool VEKXmlDtd::AttlistDeclaration(VEKXmlExpect& expect, VEKXmlNameTable& names, const char*& p) {
  const char* const what = "an attribute-list declaration";
  VEKXmlInput& input = expect.Input();
  const char* q = p;
  VEKXmlSpan element;
  if (!expect.Blanks(q, true, what) || !expect.Name(q, element, what)) {
    return false;
  }
  struct Pending {
    VEKXmlSpan name;
    bool cdata;
    bool hasDefault;
    std::string value;
  };
  // Attributes gather here until '>' is read, so a declaration that stops halfway leaves nothing
  // in `elements_`. Their names are spans into the input's text, which a refill moves, so they
  // must be interned before the step ends.
  std::vector<Pending> pending;
  for (;;) {
    const char* before = q;
    if (!expect.Blanks(q, false, what)) {
      return false;
    }
    if (*q == '>') {
      ++q;
      break;
    }
    // No blank is needed before '>', but one is before each attribute: in `b CDATA "x"c` the 'c'
    // right after the quote fails here.
    if (q == before) {
      return input.Fail(q, VEKXmlError::SYNTAX, std::string("Expected a blank in ") + what);
    }
    Pending def{};
    if (!expect.Name(q, def.name, what) || !expect.Blanks(q, true, what)) {
      return false;
    }
    // The type: a keyword, or an enumeration (of names after NOTATION and a blank).
    bool notation = false;
    const bool enumeration = *q == '(';
    if (enumeration) {
      def.cdata = false;
    } else {
      VEKXmlSpan type;
      if (!expect.Name(q, type, what)) {
        return false;
      }
      const std::string_view t = type.View();
      def.cdata = t == "CDATA";
      if (t == "NOTATION") {
        notation = true;
        if (!expect.Blanks(q, true, what)) {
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
    // In both cases `q` is at the '(', which the increment steps over. The tokens are checked and
    // dropped: names after NOTATION, name tokens in a plain enumeration, and at least one of them.
    if (enumeration || notation) {
      ++q;
      for (;;) {
        VEKXmlSpan token;
        if (!expect.Blanks(q, false, what) ||
            !(notation ? expect.Name(q, token, what) : expect.Nmtoken(q, token, what)) ||
            !expect.Blanks(q, false, what)) {
          return false;
        }
        if (*q == ')') {
          ++q;
          break;
        }
        if (!expect.Word(q, "|", what)) {
          return false;
        }
      }
    }
    if (!expect.Blanks(q, true, what)) {
      return false;
    }
    // The default.
    if (*q == '#') {
      ++q;
      VEKXmlSpan keyword;
      if (!expect.Name(q, keyword, what)) {
        return false;
      }
      const std::string_view k = keyword.View();
      if (k == "FIXED") {
        if (!expect.Blanks(q, true, what)) {
          return false;
        }
      } else if (k != "REQUIRED" && k != "IMPLIED") {
        return input.Fail(keyword.p, VEKXmlError::SYNTAX,
                          "Unknown attribute default '#" + VEKXmlQuote(k) + "'");
      }
      // #REQUIRED and #IMPLIED carry no value. #FIXED is followed by one and is stored just like a
      // plain default, without a mark that it was fixed.
      def.hasDefault = k == "FIXED";
    } else {
      def.hasDefault = true;
    }
    // The value is worked out now, against the entities declared so far, not when a start tag
    // later uses it.
    if (def.hasDefault) {
      VEKXmlSpan raw;
      if (!expect.Quoted(q, raw, what) ||
          !VEKXmlValues::AttributeValue(expect, entities, raw, def.cdata, def.value)) {
        return false;
      }
    }
    pending.push_back(std::move(def));
  }
  // The syntax has been checked in full by now; the attributes are dropped and not even an empty
  // entry is made for the element.
  if (!entities.keepDeclarations) {
    p = q;
    return true;
  }
  // The first declaration of an attribute binds.
  VEKXmlElementDecl& decl = elements_[names.Intern(element.p, element.size)];
  // Several lists for one element add to the same entry, so a name already there may come from an
  // earlier list or from this one.
  for (Pending& def : pending) {
    const VEKXmlName* name = names.Intern(def.name.p, def.name.size);
    if (decl.index.count(name) != 0) {
      continue;
    }
    // The size before the push_back is the position the attribute will get: with two stored, the
    // third is recorded as 2 in `index` and, if it has a default, in `defaults`. Both must
    // therefore be written before the push.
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

bool VEKXmlDtd::EntityDeclaration(VEKXmlExpect& expect, const char*& p) {
  const char* const what = "an entity declaration";
  VEKXmlInput& input = expect.Input();
  const char* q = p;
  if (!expect.Blanks(q, true, what)) {
    return false;
  }
  bool parameter = false;
  if (*q == '%') {
    parameter = true;
    ++q;
    if (!expect.Blanks(q, true, what)) {
      return false;
    }
  }
  VEKXmlSpan name;
  if (!expect.Name(q, name, what) || !expect.Blanks(q, true, what)) {
    return false;
  }
  auto entity = std::make_unique<VEKXmlEntity>();
  entity->name = std::string(name.View());
  // Records that the declaration was read from a parameter entity's text; a standalone document
  // may not refer to such an entity.
  entity->inParameter = !input.InDocument();
  if (*q == '"' || *q == '\'') {
    VEKXmlSpan raw;
    if (!expect.Quoted(q, raw, what) || !VEKXmlValues::EntityValue(expect, raw, entity->text)) {
      return false;
    }
  } else {
    if (!ExternalId(expect, q, false, what)) {
      return false;
    }
    entity->external = true;
    // NDATA is looked for on a copy. Only a match moves `q`; otherwise the blanks are read again
    // before '>'.
    const char* r = q;
    bool any = false;
    if (!expect.OptionalBlanks(r, any)) {
      return false;
    }
    const char* const keyword = r;
    const VEKXmlScan ndata = expect.Match(r, "NDATA");
    if (ndata == VEKXmlScan::MATCHED) {
      if (!any) {
        return input.Fail(keyword, VEKXmlError::SYNTAX, "Expected a blank before NDATA");
      }
      if (parameter) {
        return input.Fail(keyword, VEKXmlError::SYNTAX,
                          "A parameter entity cannot be unparsed (NDATA)");
      }
      VEKXmlSpan notation;
      if (!expect.Blanks(r, true, what) || !expect.Name(r, notation, what)) {
        return false;
      }
      entity->unparsed = true;
      q = r;
    } else if (VEKXmlStops(ndata)) {
      return false;
    }
  }
  if (!expect.Blanks(q, false, what) || !expect.Word(q, ">", what)) {
    return false;
  }
  // Handed over only after '>' has been read. Declare may still drop the entity, for instance when
  // its name is taken, and that is no error.
  entities.Declare(std::move(entity), parameter);
  p = q;
  return true;
}

bool VEKXmlDtd::NotationDeclaration(VEKXmlExpect& expect, const char*& p) {
  const char* const what = "a notation declaration";
  const char* q = p;
  VEKXmlSpan name;
  // With `publicOnly` true a notation may give a public identifier alone. The name is not
  // recorded, so NDATA and NOTATION types are not checked against declared notations.
  if (!expect.Blanks(q, true, what) || !expect.Name(q, name, what) ||
      !expect.Blanks(q, true, what) || !ExternalId(expect, q, true, what) ||
      !expect.Blanks(q, false, what) || !expect.Word(q, ">", what)) {
    return false;
  }
  p = q;
  return true;
}
