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
  // The scan only finds where the run of name characters ends. VEKIsXmlName then judges the run as
  // a whole, so a run that is not a name gives 0, as an empty one does.
  while (q < end && XML_CHAR_CLASS_S.Is(*q, VEKXmlCharClass::NAME_S)) {
    ++q;
  }
  const auto size = static_cast<std::size_t>(q - p);
  return size != 0 && VEKIsXmlName(p, size) ? size : 0;
}

constexpr const char* NOT_A_REFERENCE_S = "'&' not starting a reference in an attribute value";

// The length of the entity reference ('&', a name, ';') at `p` within [p, end); 0 when there
// is none.
std::size_t ReferenceLength(const char* p, const char* end) {
  const std::size_t size = NameLength(p + 1, end);
  return size == 0 || p + 1 + size >= end || p[1 + size] != ';' ? 0 : size + 2;
}

// The general entity reference to `name` in an attribute value (`at`, in the literal, places
// its failures): a predefined character appended, the entity skipped, or its replacement text
// entered on the input's frames; false, failed, when it is not allowed there.
bool Expand(VEKXmlInput& input, const VEKXmlEntities& entities, std::string_view name,
            const char* at, std::string& out) {
  if (const char predefined = VEKXmlPredefined(name)) {
    out += predefined;
    return true;
  }
  VEKXmlEntity* entity = entities.General(name);
  if (entity == nullptr && entities.MaySkipUndeclared()) {
    input.Skip(name, false, at);
    return true;
  }
  if (entity == nullptr || (entity->inParameter && entities.standalone)) {
    return input.Fail(at, VEKXmlError::UNDECLARED_ENTITY, entities.Undeclared(name, false));
  }
  if (entity->external || entity->unparsed) {
    return input.Fail(at, VEKXmlError::EXTERNAL_ENTITY,
                      "Entity '" + VEKXmlQuote(name) +
                          (entity->unparsed ? "' is an unparsed entity" : "' is external") +
                          ": not allowed in an attribute value");
  }
  return input.Enter(*entity, at, at, 0);
}

void AppendUtf8(std::string& out, std::uint32_t code) {
  char bytes[4];
  out.append(bytes, VEKEncodeUtf8(code, bytes));
}

} // namespace

// Works in place, since `to` never passes `i`. Only ' ' counts as a space: a tab or line feed that
// came from a character reference stays. "  a  b " becomes "a b".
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
  // Runs are already down to one space, so at most one is left at the end. The test against `from`
  // protects the text before it.
  if (to > from && out[to - 1] == ' ') {
    --to;
  }
  out.resize(to);
}

bool VEKXmlValues::AttributeValue(VEKXmlExpect& expect, const VEKXmlEntities& entities,
                                  const VEKXmlSpan& raw, bool cdata, std::string& out) {
  VEKXmlInput& input = expect.Input();
  const std::size_t from = out.size();
  // The literal lies in the top frame; the entities it refers to are entered above it, on the
  // frames of content, with the same checks.
  const std::size_t base = input.FrameCount();
  const char* p = raw.p;
  const char* const end = raw.p + raw.size;
  const char* anchor = raw.p; // where an error inside replacement text is placed
  // In the document a CR LF is one line end; in replacement text each is a character of its own
  // (one there came from character references).
  const bool lineEnds = input.InDocument();
  bool ok = true;
  while (ok) {
    if (input.FrameCount() == base) {
      if (p == end) {
        break;
      }
      anchor = p;
      const char c = *p;
      if (c == '<') {
        ok = input.Fail(p, VEKXmlError::ATTRIBUTE_VALUE, "'<' in an attribute value");
      } else if (c == '&') {
        std::uint32_t code = 0;
        if (end - p >= 2 && p[1] == '#') {
          ok = expect.CharRef(p, code);
          if (ok) {
            AppendUtf8(out, code);
          }
        } else if (const std::size_t length = ReferenceLength(p, end)) {
          const std::string_view name(p + 1, length - 2);
          p += length;
          ok = Expand(input, entities, name, anchor, out);
        } else {
          ok = input.Fail(anchor, VEKXmlError::ATTRIBUTE_VALUE, NOT_A_REFERENCE_S);
        }
      } else if (c == '\t' || c == '\n') {
        out += ' ';
        ++p;
      } else if (c == '\r') {
        out += ' ';
        p += 1 + (lineEnds && p + 1 < end && p[1] == '\n' ? 1 : 0);
      } else if (XML_CHAR_CLASS_S.Is(c, VEKXmlCharClass::VALUE_S) || c == '"' || c == '\'') {
        out += c;
        ++p;
      } else {
        std::size_t length = 0;
        ok = expect.Char(p, length, "an attribute value");
        if (ok) {
          out.append(p, length);
          p += length;
        }
      }
      continue;
    }
    // Replacement text, checked when it was declared.
    VEKXmlInput::Frame& frame = input.Top();
    if (frame.pos == frame.end) {
      input.Leave();
      continue;
    }
    const char c = *frame.pos;
    if (c == '<') {
      ok = input.Fail(anchor, VEKXmlError::ATTRIBUTE_VALUE,
                      "'<' in an attribute value, from the replacement text of entity '" +
                          VEKXmlQuote(frame.entity->name) + "'");
    } else if (c == '&' && frame.end - frame.pos >= 2 && frame.pos[1] == '#') {
      std::uint32_t code = 0;
      if (VEKXmlScanCharRef(frame.pos, frame.end, code) == VEKXmlScan::MATCHED) {
        AppendUtf8(out, code);
      } else {
        ok = input.Fail(anchor, VEKXmlError::CHARACTER_REFERENCE,
                        "Malformed character reference, or one to a character not allowed in "
                        "XML, in the replacement text of entity '" +
                            VEKXmlQuote(frame.entity->name) + "'");
      }
    } else if (c == '&') {
      if (const std::size_t length = ReferenceLength(frame.pos, frame.end)) {
        const std::string_view name(frame.pos + 1, length - 2);
        frame.pos += length; // before Expand, whose frame may move this one
        ok = Expand(input, entities, name, anchor, out);
      } else {
        ok = input.Fail(anchor, VEKXmlError::ATTRIBUTE_VALUE, NOT_A_REFERENCE_S);
      }
    } else {
      out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
      ++frame.pos;
    }
  }
  while (input.FrameCount() > base) {
    input.Leave();
  }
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
      const std::size_t length = ReferenceLength(p, end);
      if (length == 0) {
        return input.Fail(p, VEKXmlError::SYNTAX,
                          "'&' not starting a reference in an entity value");
      }
      out.append(p, length); // general entities are expanded where the entity is used
      p += length;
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
