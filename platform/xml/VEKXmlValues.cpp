// SPDX-License-Identifier: MIT
#include "VEKXmlValues.h"

#include "VEKXmlCharClass.h"
#include "VEKXmlEntities.h"
#include "VEKXmlMessage.h"
#include "VEKXmlNames.h"
#include "VEKXmlScanner.h"

namespace {

// The length of the name at [p, end), 0 when there is none.
std::size_t NameLength(const char* p, const char* end) {
  const char* q = p;
  while (q < end && XML_CHAR_CLASS_S.Is(*q, VEKXmlCharClass::NAME_S)) {
    ++q;
  }
  const auto size = static_cast<std::size_t>(q - p);
  return size != 0 && VEKIsXmlName(p, size) ? size : 0;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  char bytes[4];
  out.append(bytes, VEKEncodeUtf8(code, bytes));
}

} // namespace

void VEKXmlValues::Collapse(std::string& out, std::size_t from) {
  std::size_t to = from;
  bool space = true; // drops leading spaces
  for (std::size_t i = from; i < out.size(); ++i) {
    if (out[i] == ' ') {
      if (!space) {
        out[to++] = ' ';
      }
      space = true;
    } else {
      out[to++] = out[i];
      space = false;
    }
  }
  if (to > from && out[to - 1] == ' ') {
    --to;
  }
  out.resize(to);
}

bool VEKXmlValues::AttributeValue(VEKXmlExpect& expect, const VEKXmlEntities& entities,
                                  const VEKXmlSpan& raw, bool cdata, std::string& out) {
  VEKXmlInput& input = expect.Input();
  const std::size_t from = out.size();
  pieces_.clear();
  pieces_.push_back(Piece{raw.p, raw.p + raw.size, nullptr});
  const char* anchor = raw.p; // where an error inside replacement text is placed
  // In the document a CR LF is one line end; in replacement text each is a character of its own
  // (one there came from character references).
  const bool lineEnds = input.InDocument();
  bool ok = true;
  while (ok && !pieces_.empty()) {
    Piece& piece = pieces_.back();
    if (piece.p == piece.end) {
      if (piece.entity != nullptr) {
        piece.entity->open = false;
      }
      pieces_.pop_back();
      continue;
    }
    const bool literal = piece.entity == nullptr;
    const char* p = piece.p;
    const char c = *p;
    if (literal) {
      anchor = p;
    }
    if (c == '<') {
      ok = input.Fail(literal ? p : anchor, VEKXmlError::ATTRIBUTE_VALUE,
                      literal ? "'<' in an attribute value"
                              : "'<' in an attribute value, from the replacement text of entity '" +
                                    VEKXmlQuote(piece.entity->name) + "'");
    } else if (c == '&') {
      if (piece.end - p >= 2 && p[1] == '#') {
        std::uint32_t code = 0;
        const char* q = p;
        if (literal) {
          ok = expect.CharRef(q, code);
        } else if (VEKXmlScanCharRef(q, piece.end, code) != VEKXmlScan::MATCHED) {
          ok = input.Fail(anchor, VEKXmlError::CHARACTER_REFERENCE,
                          "Malformed character reference, or one to a character not "
                          "allowed in XML, in the replacement text of entity '" +
                              VEKXmlQuote(piece.entity->name) + "'");
        }
        if (ok) {
          AppendUtf8(out, code);
          piece.p = q;
        }
        continue;
      }
      const std::size_t size = NameLength(p + 1, piece.end);
      if (size == 0 || p + 1 + size >= piece.end || p[1 + size] != ';') {
        ok = input.Fail(literal ? p : anchor, VEKXmlError::ATTRIBUTE_VALUE,
                        "'&' not starting a reference in an attribute value");
        continue;
      }
      const std::string_view name(p + 1, size);
      piece.p = p + size + 2;
      if (const char predefined = VEKXmlPredefined(name)) {
        out += predefined;
        continue;
      }
      VEKXmlEntity* entity = entities.General(name);
      if (entity == nullptr && entities.MaySkipUndeclared()) {
        input.Skip(name, false, anchor);
      } else if (entity == nullptr || (entity->inParameter && entities.standalone)) {
        ok = input.Fail(anchor, VEKXmlError::UNDECLARED_ENTITY, entities.Undeclared(name, false));
      } else if (entity->external || entity->unparsed) {
        ok = input.Fail(anchor, VEKXmlError::EXTERNAL_ENTITY,
                        "Entity '" + VEKXmlQuote(name) +
                            (entity->unparsed ? "' is an unparsed entity" : "' is external") +
                            ": not allowed in an attribute value");
      } else if (entity->open) {
        ok = input.Fail(anchor, VEKXmlError::RECURSIVE_ENTITY,
                        "Entity '" + VEKXmlQuote(name) + "' refers to itself");
      } else if (pieces_.size() > VEKXmlInput::MAX_ENTITY_DEPTH_S) {
        ok = input.Fail(anchor, VEKXmlError::ENTITY_BOUND, "Entities nest too deeply");
      } else if (input.Expand(entity->text.size(), anchor)) {
        entity->open = true;
        pieces_.push_back(
            Piece{entity->text.data(), entity->text.data() + entity->text.size(), entity});
      } else {
        ok = false;
      }
    } else if (literal) {
      if (c == '\t' || c == '\n') {
        out += ' ';
        piece.p = p + 1;
      } else if (c == '\r') {
        out += ' ';
        piece.p = p + 1 + (lineEnds && p + 1 < piece.end && p[1] == '\n' ? 1 : 0);
      } else if (XML_CHAR_CLASS_S.Is(c, VEKXmlCharClass::VALUE_S) || c == '"' || c == '\'') {
        out += c;
        piece.p = p + 1;
      } else {
        std::size_t length = 0;
        ok = expect.Char(p, length, "an attribute value");
        if (ok) {
          out.append(p, length);
          piece.p = p + length;
        }
      }
    } else {
      out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
      piece.p = p + 1;
    }
  }
  for (Piece& piece : pieces_) {
    if (piece.entity != nullptr) {
      piece.entity->open = false;
    }
  }
  pieces_.clear();
  if (ok && !cdata) {
    Collapse(out, from);
  }
  return ok;
}

bool VEKXmlValues::EntityValue(VEKXmlExpect& expect, const VEKXmlSpan& raw, std::string& out) {
  VEKXmlInput& input = expect.Input();
  out.clear();
  const char* p = raw.p;
  const char* const end = raw.p + raw.size;
  while (p < end) {
    const char c = *p;
    if (c == '%') {
      return input.Fail(p, VEKXmlError::SYNTAX,
                        "Parameter entity reference inside a markup declaration (not allowed "
                        "in the internal subset)");
    }
    if (c == '&') {
      if (end - p >= 2 && p[1] == '#') {
        std::uint32_t code = 0;
        if (!expect.CharRef(p, code)) {
          return false;
        }
        AppendUtf8(out, code);
        continue;
      }
      const std::size_t size = NameLength(p + 1, end);
      if (size == 0 || p + 1 + size >= end || p[1 + size] != ';') {
        return input.Fail(p, VEKXmlError::SYNTAX,
                          "'&' not starting a reference in an entity value");
      }
      out.append(p, size + 2); // general entities are expanded where the entity is used
      p += size + 2;
    } else if (c == '\r') {
      out += '\n';
      p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
    } else {
      std::size_t length = 1;
      if (!XML_CHAR_CLASS_S.Is(c, VEKXmlCharClass::CHAR_S) &&
          !expect.Char(p, length, "an entity value")) {
        return false;
      }
      out.append(p, length);
      p += length;
    }
  }
  return true;
}
