#include "VEKLightXmlDocument.h"

#include "VEKXmlNames.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// The text is the one pugixml writes for the same tree (raw: `<a b="c"><d/></a>`; indented: one
// element a line, `<d />`), made directly from the elements in one pass.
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

// Visits `root` and its descendants in document order without recursion, so that deep trees
// cannot exhaust the stack: open(element, depth) before the children, close(element, depth)
// after them. Stops, giving false, as soon as open does.
template <typename Open, typename Close>
bool Walk(const VEKLightXmlElement& root, Open open, Close close) {
  std::vector<std::pair<const VEKLightXmlElement*, int>> openElements; // and the next child
  if (!open(root, 0)) {
    return false;
  }
  openElements.emplace_back(&root, 0);
  while (!openElements.empty()) {
    auto& [element, next] = openElements.back();
    if (next == element->GetChildCount()) {
      const std::size_t depth = openElements.size() - 1;
      close(*element, depth);
      openElements.pop_back();
      continue;
    }
    const VEKLightXmlElement* child = element->GetChild(next++);
    if (!open(*child, openElements.size())) {
      return false;
    }
    openElements.emplace_back(child, 0); // may move `element` and `next`: not used below
  }
  return true;
}

bool IsName(const VEKUnicodeString& text) {
  return VEKIsXmlName(text.ToUtf8(), text.GetSizeInBytes());
}

// The output: a string that doubles as it fills, written through a pointer.
class Output {
public:
  // Room for `size` more bytes; valid until the next call.
  char* Reserve(std::size_t size) {
    if (used_ + size > text_.size()) {
      text_.resize(std::max({2 * text_.size(), used_ + size, std::size_t{256}}));
    }
    return &text_[used_];
  }
  void Commit(const char* end) { used_ = static_cast<std::size_t>(end - text_.data()); }
  std::string Take() {
    text_.resize(used_);
    return std::move(text_);
  }

private:
  std::string text_;
  std::size_t used_ = 0;
};

} // namespace

HRESULT VEKWriteXml(const VEKLightXmlElement& root, std::string& text, unsigned flags) {
  const bool indent = (flags & VEK_XML_WRITE_INDENT) != 0;
  const std::size_t indentSize = sizeof INDENT - 1;
  Output out;
  if ((flags & VEK_XML_WRITE_DECLARATION) != 0) {
    out.Commit(Put(out.Reserve(sizeof DECLARATION - 1), DECLARATION, sizeof DECLARATION - 1));
  }
  const auto putIndent = [&](char* p, std::size_t depth) {
    for (std::size_t i = 0; indent && i < depth; ++i) {
      p = Put(p, INDENT, indentSize);
    }
    return p;
  };

  // Each start tag is checked and measured, then written: one pass over the tree.
  const bool valid = Walk(
      root,
      [&](const VEKLightXmlElement& element, std::size_t depth) {
        const VEKUnicodeString& tag = element.GetTagName();
        if (!IsName(tag)) {
          return false;
        }
        const int attributes = element.GetAttributeCount();
        // `<tag`, then ` name="value"` for each attribute, then `/>`, ` />` and a line end, or
        // `>` (and a line end).
        std::size_t size = (indent ? depth * indentSize : 0) + 1 + tag.GetSizeInBytes() + 4;
        // Whether each of the first attributes' values has anything to escape.
        constexpr int REMEMBERED = 16;
        bool escapes[REMEMBERED] = {};
        for (int i = 0; i < attributes; ++i) {
          const VEKUnicodeString& name = element.GetAttributeName(i);
          const VEKUnicodeString& value = element.GetAttributeValue(i);
          std::size_t extra = 0;
          if (!IsName(name) || !MeasureValue(value, extra)) {
            return false;
          }
          if (i < REMEMBERED) {
            escapes[i] = extra != 0;
          }
          size += 1 + name.GetSizeInBytes() + 2 + value.GetSizeInBytes() + extra + 1;
        }
        char* p = putIndent(out.Reserve(size), depth);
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
        if (element.GetChildCount() == 0) {
          p = indent ? Put(p, " />\n", 4) : Put(p, "/>", 2);
        } else {
          p = indent ? Put(p, ">\n", 2) : Put(p, ">", 1);
        }
        out.Commit(p);
        return true;
      },
      [&](const VEKLightXmlElement& element, std::size_t depth) {
        if (element.GetChildCount() == 0) {
          return;
        }
        // `</tag>` (and a line end)
        const VEKUnicodeString& tag = element.GetTagName();
        char* p = putIndent(
            out.Reserve((indent ? depth * indentSize : 0) + 4 + tag.GetSizeInBytes()), depth);
        p = Put(p, "</", 2);
        p = Put(p, tag.ToUtf8(), tag.GetSizeInBytes());
        p = indent ? Put(p, ">\n", 2) : Put(p, ">", 1);
        out.Commit(p);
      });
  if (!valid) {
    return E_INVALIDARG;
  }
  text = out.Take();
  return S_OK;
}
