#include "VEKLightXmlDocument.h"

#include "VEKXmlNames.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

bool IsName(const VEKUnicodeString& text) {
  return VEKIsXmlName(text.ToUtf8(), text.GetSizeInBytes());
}

bool IsText(const VEKUnicodeString& text) {
  return VEKIsXmlText(text.ToUtf8(), text.GetSizeInBytes());
}

// Appends pugixml's output to a string.
class StringWriter final : public pugi::xml_writer {
public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, std::size_t size) override {
    out_.append(static_cast<const char*>(data), size);
  }

private:
  std::string& out_;
};

// Copies `element` into `node` (an empty element node); false when a name or value cannot be
// written as XML. Works without recursion, so that deep trees cannot exhaust the stack.
bool CopyTree(const VEKLightXmlElement& element, pugi::xml_node node) {
  std::vector<std::pair<const VEKLightXmlElement*, pugi::xml_node>> pending;
  pending.emplace_back(&element, node);
  while (!pending.empty()) {
    const VEKLightXmlElement* source = pending.back().first;
    pugi::xml_node target = pending.back().second;
    pending.pop_back();
    if (!IsName(source->GetTagName())) {
      return false;
    }
    // pugixml reports its own allocation failures by returning false.
    if (!target.set_name(source->GetTagName().ToUtf8())) {
      throw std::bad_alloc();
    }
    for (int i = 0; i < source->GetAttributeCount(); ++i) {
      const VEKUnicodeString& name = source->GetAttributeName(i);
      const VEKUnicodeString& value = source->GetAttributeValue(i);
      if (!IsName(name) || !IsText(value)) {
        return false;
      }
      if (!target.append_attribute(name.ToUtf8()).set_value(value.ToUtf8())) {
        throw std::bad_alloc();
      }
    }
    // Children are appended now and filled later; the stack takes them in reverse so that
    // errors are met in document order.
    const std::size_t first = pending.size();
    for (int i = 0; i < source->GetChildCount(); ++i) {
      pending.emplace_back(source->GetChild(i), target.append_child(pugi::node_element));
    }
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
  }
  return true;
}

} // namespace

HRESULT VEKWriteXml(const VEKLightXmlElement& root, std::string& text, unsigned flags) {
  pugi::xml_document document;
  if (!CopyTree(root, document.append_child(pugi::node_element))) {
    return E_INVALIDARG;
  }
  std::string out;
  if ((flags & VEK_XML_WRITE_DECLARATION) != 0) {
    out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  }
  StringWriter writer(out);
  const bool indent = (flags & VEK_XML_WRITE_INDENT) != 0;
  document.save(writer, "  ",
                (indent ? pugi::format_indent : pugi::format_raw) | pugi::format_no_declaration,
                pugi::encoding_utf8);
  text = std::move(out);
  return S_OK;
}
