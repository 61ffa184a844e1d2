// SPDX-License-Identifier: MIT
#include "VEKXmlTextWriter.h"

#include "VEKXmlNames.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

const char DECLARATION[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const char INDENT[] = "  ";

// The bytes that pugixml escapes in attribute values, with the extra length of what stands for
// them: '&', '<' and '"' as entities, control characters (only tab, line feed and carriage return
// are XML text) as two-digit character references. NOT_PLAIN marks the bytes that need the full
// check: other control characters and every byte of a multi-byte sequence.
constexpr unsigned char NOT_PLAIN = 0xFF;

struct Escapes {
  unsigned char extra[256] = {};
  constexpr Escapes() {
    for (int c = 0; c < 256; ++c) {
      extra[c] = (c < 0x20 || c >= 0x80) ? NOT_PLAIN : 0;
    }
    extra[static_cast<unsigned char>('&')] = 4;  // &amp;
    extra[static_cast<unsigned char>('<')] = 3;  // &lt;
    extra[static_cast<unsigned char>('"')] = 5;  // &quot;
    extra[static_cast<unsigned char>('\t')] = 4; // &#09;
    extra[static_cast<unsigned char>('\n')] = 4; // &#10;
    extra[static_cast<unsigned char>('\r')] = 4; // &#13;
  }
  unsigned char Of(char c) const { return extra[static_cast<unsigned char>(c)]; }
};
constexpr Escapes ESCAPES;

// Checks that `value` is XML text and gives the bytes its escapes add; false for a value that
// cannot be written.
bool MeasureValue(const VEKUnicodeString& value, std::size_t& extra) {
  const char* text = value.ToUtf8();
  const std::size_t size = value.GetSizeInBytes();
  extra = 0;
  bool plain = true;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned char more = ESCAPES.Of(text[i]);
    if (more == NOT_PLAIN) {
      plain = false;
    } else {
      extra += more;
    }
  }
  return plain || VEKIsXmlText(text, size);
}

// Copies `size` bytes; the short pieces that make up most of the text go by two overlapping
// fixed-size moves each, without a call.
char* Put(char* out, const char* text, std::size_t size) {
  if (size >= 8 && size <= 16) {
    std::memcpy(out, text, 8);
    std::memcpy(out + size - 8, text + size - 8, 8);
  } else if (size >= 4 && size < 8) {
    std::memcpy(out, text, 4);
    std::memcpy(out + size - 4, text + size - 4, 4);
  } else if (size >= 2 && size < 4) {
    std::memcpy(out, text, 2);
    std::memcpy(out + size - 2, text + size - 2, 2);
  } else if (size == 1) {
    *out = *text;
  } else if (size != 0) {
    std::memcpy(out, text, size);
  }
  return out + size;
}

char* PutEscaped(char* out, const VEKUnicodeString& value) {
  const char* text = value.ToUtf8();
  const std::size_t size = value.GetSizeInBytes();
  std::size_t plain = 0; // start of the run of bytes written as they are
  for (std::size_t i = 0; i < size; ++i) {
    const char c = text[i];
    const unsigned char more = ESCAPES.Of(c);
    if (more == 0 || more == NOT_PLAIN) {
      continue; // plain, or part of a multi-byte character
    }
    out = Put(out, text + plain, i - plain);
    plain = i + 1;
    switch (c) {
    case '&':
      out = Put(out, "&amp;", 5);
      break;
    case '<':
      out = Put(out, "&lt;", 4);
      break;
    case '"':
      out = Put(out, "&quot;", 6);
      break;
    default: {
      const char reference[] = {'&', '#', static_cast<char>('0' + c / 10),
                                static_cast<char>('0' + c % 10), ';'};
      out = Put(out, reference, sizeof reference);
    }
    }
  }
  return Put(out, text + plain, size - plain);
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
    out = Put(out, INDENT, sizeof INDENT - 1);
  }
  return out;
}

void VEKXmlTextWriter::PutDeclaration() {
  Commit(Put(Reserve(sizeof DECLARATION - 1), DECLARATION, sizeof DECLARATION - 1));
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
  std::size_t size = (indent_ ? depth * (sizeof INDENT - 1) : 0) + 1 + tag.GetSizeInBytes() + 4;
  // Whether each of the first attributes' values has anything to escape.
  constexpr int REMEMBERED = 16;
  bool escapes[REMEMBERED] = {};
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
    if (i < REMEMBERED) {
      escapes[i] = extra != 0;
    }
    size += 1 + name.GetSizeInBytes() + 2 + value.GetSizeInBytes() + extra + 1;
  }
  char* p = PutIndent(Reserve(size), depth);
  *p++ = '<';
  p = Put(p, tag.ToUtf8(), tag.GetSizeInBytes());
  for (int i = 0; i < attributes; ++i) {
    const VEKUnicodeString& name = element.GetAttributeName(i);
    *p++ = ' ';
    p = Put(p, name.ToUtf8(), name.GetSizeInBytes());
    p = Put(p, "=\"", 2);
    const VEKUnicodeString& value = element.GetAttributeValue(i);
    p = i < REMEMBERED && !escapes[i] ? Put(p, value.ToUtf8(), value.GetSizeInBytes())
                                      : PutEscaped(p, value);
    *p++ = '"';
  }
  if (ending == Ending::Auto) {
    if (element.GetChildCount() == 0) {
      p = indent_ ? Put(p, " />\n", 4) : Put(p, "/>", 2);
    } else {
      p = indent_ ? Put(p, ">\n", 2) : Put(p, ">", 1);
    }
  }
  Commit(p);
  return VEKXmlWriteStatus::Written;
}

[[gnu::always_inline]] inline void VEKXmlTextWriter::PutEndTag(const VEKUnicodeString& tag,
                                                               std::size_t depth) {
  char* p = PutIndent(
      Reserve((indent_ ? depth * (sizeof INDENT - 1) : 0) + 4 + tag.GetSizeInBytes()), depth);
  p = Put(p, "</", 2);
  p = Put(p, tag.ToUtf8(), tag.GetSizeInBytes());
  p = indent_ ? Put(p, ">\n", 2) : Put(p, ">", 1);
  Commit(p);
}

VEKXmlWriteStatus VEKXmlTextWriter::PutOpenStartTag(const VEKLightXmlElement& element) {
  return PutStartTag(element, 0, Ending::Open);
}

void VEKXmlTextWriter::EndStartTag(bool empty) {
  if (empty) {
    Commit(indent_ ? Put(Reserve(4), " />\n", 4) : Put(Reserve(2), "/>", 2));
  } else {
    Commit(indent_ ? Put(Reserve(2), ">\n", 2) : Put(Reserve(1), ">", 1));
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
