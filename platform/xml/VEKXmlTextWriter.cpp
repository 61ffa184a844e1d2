// SPDX-License-Identifier: MIT
#include "VEKXmlTextWriter.h"

#include "VEKSmallBytes.h"
#include "VEKXmlCharClass.h"
#include "VEKXmlNames.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

const char DECLARATION_S[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const char INDENT_S[] = "  ";

// The reference written for `c`, a byte of ESCAPED_S, in an attribute value: an entity, or a
// two-digit character reference for a tab or a line end, as pugixml writes them.
std::string_view EscapeOf(char c) {
  switch (c) {
  case '&':
    return "&amp;";
  case '<':
    return "&lt;";
  case '"':
    return "&quot;";
  case '\t':
    return "&#09;";
  case '\n':
    return "&#10;";
  default: // '\r'
    return "&#13;";
  }
}

// The second pass of MeasureValue, for a value with a byte to escape or to check; kept out of
// line so that the first pass inlines into the start tag's loop.
[[gnu::noinline]] bool MeasureEscapes(const char* text, std::size_t size, std::size_t& extra) {
  bool ascii = true; // of ASCII XML characters only, which need no check
  for (std::size_t i = 0; i < size; ++i) {
    if (XML_CHAR_CLASS_S.Is(text[i], VEKXmlCharClass::ESCAPED_S)) {
      extra += EscapeOf(text[i]).size() - 1;
    } else if (!XML_CHAR_CLASS_S.Is(text[i], VEKXmlCharClass::CHAR_S)) {
      ascii = false;
    }
  }
  return ascii || VEKIsXmlText(text, size);
}

// Checks that `value` is XML text and gives the bytes its escapes add; false for a value that
// cannot be written. The common value, all bytes copied as they are, takes one pass that ands
// their classes.
inline bool MeasureValue(const VEKUnicodeString& value, std::size_t& extra) {
  const char* text = value.ToUtf8();
  const std::size_t size = value.GetSizeInBytes();
  extra = 0;
  unsigned char every = VEKXmlCharClass::COPIED_S;
  for (std::size_t i = 0; i < size; ++i) {
    every &= XML_CHAR_CLASS_S.Of(text[i]);
  }
  return every != 0 || MeasureEscapes(text, size, extra);
}

char* PutEscaped(char* out, const VEKUnicodeString& value) {
  const char* text = value.ToUtf8();
  const std::size_t size = value.GetSizeInBytes();
  std::size_t plain = 0; // start of the run of bytes written as they are
  for (std::size_t i = 0; i < size; ++i) {
    if (!XML_CHAR_CLASS_S.Is(text[i], VEKXmlCharClass::ESCAPED_S)) {
      continue;
    }
    out = VEKPutBytes(out, text + plain, i - plain);
    plain = i + 1;
    const std::string_view reference = EscapeOf(text[i]);
    out = VEKPutBytes(out, reference.data(), reference.size());
  }
  return VEKPutBytes(out, text + plain, size - plain);
}

bool IsName(const VEKUnicodeString& text) {
  return VEKIsXmlName(text.ToUtf8(), text.GetSizeInBytes());
}

} // namespace

char* VEKXmlTextWriter::Reserve(std::size_t size) {
  if (used_ + size > text_.size()) {
    text_.resize(std::max({2 * text_.size(), used_ + size, std::size_t{256}}));
  }
  return &text_[used_];
}

std::string VEKXmlTextWriter::Take() {
  text_.resize(used_);
  used_ = 0;
  return std::move(text_);
}

char* VEKXmlTextWriter::PutIndent(char* out, std::size_t depth) const {
  for (std::size_t i = 0; indent_ && i < depth; ++i) {
    out = VEKPutBytes(out, INDENT_S, sizeof INDENT_S - 1);
  }
  return out;
}

void VEKXmlTextWriter::PutDeclaration() {
  Commit(VEKPutBytes(Reserve(sizeof DECLARATION_S - 1), DECLARATION_S, sizeof DECLARATION_S - 1));
}

// The start tag is checked and measured, then written: one pass over the element. Inlined into
// the tree walk, where it is most of the work of writing.
[[gnu::always_inline]] inline VEKXmlWriteStatus
VEKXmlTextWriter::PutStartTag(const VEKLightXmlElement& element, std::size_t depth, Ending ending) {
  const VEKUnicodeString& tag = element.GetTagName();
  if (!IsName(tag)) {
    return VEKXmlWriteStatus::BadName;
  }
  const int attributes = element.GetAttributeCount();
  // `<tag`, then ` name="value"` for each attribute, then `/>`, ` />` and a line end, or `>`
  // (and a line end).
  std::size_t size = (indent_ ? depth * (sizeof INDENT_S - 1) : 0) + 1 + tag.GetSizeInBytes() + 4;
  // Whether each of the first attributes' values has anything to escape.
  constexpr int REMEMBERED_S = 16;
  bool escapes[REMEMBERED_S] = {};
  for (int i = 0; i < attributes; ++i) {
    const VEKUnicodeString& name = element.GetAttributeName(i);
    const VEKUnicodeString& value = element.GetAttributeValue(i);
    std::size_t extra = 0;
    if (!IsName(name)) {
      return VEKXmlWriteStatus::BadName;
    }
    if (!MeasureValue(value, extra)) {
      return VEKXmlWriteStatus::BadValue;
    }
    if (i < REMEMBERED_S) {
      escapes[i] = extra != 0;
    }
    size += 1 + name.GetSizeInBytes() + 2 + value.GetSizeInBytes() + extra + 1;
  }
  char* p = PutIndent(Reserve(size), depth);
  *p++ = '<';
  p = VEKPutBytes(p, tag.ToUtf8(), tag.GetSizeInBytes());
  for (int i = 0; i < attributes; ++i) {
    const VEKUnicodeString& name = element.GetAttributeName(i);
    *p++ = ' ';
    p = VEKPutBytes(p, name.ToUtf8(), name.GetSizeInBytes());
    p = VEKPutBytes(p, "=\"", 2);
    const VEKUnicodeString& value = element.GetAttributeValue(i);
    p = i < REMEMBERED_S && !escapes[i] ? VEKPutBytes(p, value.ToUtf8(), value.GetSizeInBytes())
                                        : PutEscaped(p, value);
    *p++ = '"';
  }
  if (ending == Ending::Auto) {
    if (element.GetChildCount() == 0) {
      p = indent_ ? VEKPutBytes(p, " />\n", 4) : VEKPutBytes(p, "/>", 2);
    } else {
      p = indent_ ? VEKPutBytes(p, ">\n", 2) : VEKPutBytes(p, ">", 1);
    }
  }
  Commit(p);
  return VEKXmlWriteStatus::Written;
}

[[gnu::always_inline]] inline void VEKXmlTextWriter::PutEndTag(const VEKUnicodeString& tag,
                                                               std::size_t depth) {
  char* p = PutIndent(
      Reserve((indent_ ? depth * (sizeof INDENT_S - 1) : 0) + 4 + tag.GetSizeInBytes()), depth);
  p = VEKPutBytes(p, "</", 2);
  p = VEKPutBytes(p, tag.ToUtf8(), tag.GetSizeInBytes());
  p = indent_ ? VEKPutBytes(p, ">\n", 2) : VEKPutBytes(p, ">", 1);
  Commit(p);
}

VEKXmlWriteStatus VEKXmlTextWriter::PutOpenStartTag(const VEKLightXmlElement& element) {
  return PutStartTag(element, 0, Ending::Open);
}

void VEKXmlTextWriter::EndStartTag(bool empty) {
  if (empty) {
    Commit(indent_ ? VEKPutBytes(Reserve(4), " />\n", 4) : VEKPutBytes(Reserve(2), "/>", 2));
  } else {
    Commit(indent_ ? VEKPutBytes(Reserve(2), ">\n", 2) : VEKPutBytes(Reserve(1), ">", 1));
  }
}

void VEKXmlTextWriter::PutEndTag(const VEKUnicodeString& tag) {
  PutEndTag(tag, 0);
}

// Visits the tree in document order without recursion, so that deep trees cannot exhaust the
// stack: the start tag before the children, the end tag (for an element with children) after.
VEKXmlWriteStatus VEKXmlTextWriter::PutTree(const VEKLightXmlElement& element, std::size_t depth) {
  VEKXmlWriteStatus status = PutStartTag(element, depth, Ending::Auto);
  if (status != VEKXmlWriteStatus::Written || element.GetChildCount() == 0) {
    return status;
  }
  open_.clear();
  open_.emplace_back(&element, 0);
  while (!open_.empty()) {
    auto& [parent, next] = open_.back();
    if (next == parent->GetChildCount()) {
      PutEndTag(parent->GetTagName(), depth + open_.size() - 1);
      open_.pop_back();
      continue;
    }
    const VEKLightXmlElement* child = parent->GetChild(next++);
    status = PutStartTag(*child, depth + open_.size(), Ending::Auto);
    if (status != VEKXmlWriteStatus::Written) {
      return status;
    }
    if (child->GetChildCount() != 0) {
      open_.emplace_back(child, 0); // may move `parent` and `next`: not used below
    }
  }
  return VEKXmlWriteStatus::Written;
}
