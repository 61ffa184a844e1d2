// SPDX-License-Identifier: MIT
#include "VEKXmlAncestors.h"

#include <new>

VEKXmlAncestors::~VEKXmlAncestors() {
  Records(records_).Free();
  Attributes(attributes_).Free();
  Elements(shown_).Free();
}

const VEKLightXmlParsedElement& VEKXmlAncestors::Open(const VEKXmlName& tag,
                                                      const VEKXmlPlace& place,
                                                      const VEKXmlAttributeView* views,
                                                      std::size_t count) {
  Attributes attributes(attributes_);
  const std::uint32_t before = attributes.GetSize();
  const auto n = static_cast<std::uint32_t>(count);
  attributes.AppendRun(n, [views](std::uint32_t i) {
    return Attribute{&views[i].name->text,
                     VEKUnicodeString(views[i].value, views[i].size, VEKUnicodeString::Inline())};
  });
  Records records(records_);
  try {
    records.AppendMade([&] { return Record{&tag, place, attributes.GetSize() - n, n}; });
  } catch (...) {
    while (attributes.GetSize() != before) {
      attributes.Pop();
    }
    throw;
  }
  Fill(current_, records[records.GetSize() - 1]);
  return current_;
}

void VEKXmlAncestors::Close() noexcept {
  Records records(records_);
  records.Pop();
  // Back to where the ancestor before it ends, which takes any padding before its run too.
  std::uint32_t end = 0;
  if (records.GetSize() != 0) {
    const Record& before = records[records.GetSize() - 1];
    end = before.first + before.count;
  }
  Attributes attributes(attributes_);
  while (attributes.GetSize() != end) {
    attributes.Pop();
  }
}

void VEKXmlAncestors::KeepNames(const VEKXmlNameTable& names) const {
  const ConstRecords records(records_);
  for (std::uint32_t i = 0; i < records.GetSize(); ++i) {
    names.Keep(*records[i].tag);
  }
  const ConstAttributes attributes(attributes_);
  for (std::uint32_t i = 0; i < attributes.GetSize(); ++i) {
    if (const VEKUnicodeString* name = attributes[i].name) { // null: padding before a run
      names.Keep(*names.Find(std::string_view(name->ToUtf8(), name->GetSizeInBytes())));
    }
  }
}

void VEKXmlAncestors::Clear() noexcept {
  Records(records_).Clear();
  Attributes(attributes_).Clear();
}

const VEKLightXmlParsedElement* VEKXmlAncestors::Get(std::size_t i) const {
  if (i >= records_.count) {
    return nullptr;
  }
  Elements shown(shown_);
  try {
    while (shown.GetSize() <= i) {
      shown.AppendMade([] { return VEKLightXmlParsedElement(); });
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  VEKLightXmlParsedElement& element = shown[static_cast<std::uint32_t>(i)];
  Fill(element, ConstRecords(records_)[static_cast<std::uint32_t>(i)]);
  return &element;
}

void VEKXmlAncestors::Fill(VEKLightXmlParsedElement& element, const Record& record) const {
  const Attribute* attributes =
      record.count == 0 ? nullptr : &ConstAttributes(attributes_)[record.first];
  VEKXmlTree::Fill(element, *record.tag, record.place, attributes, record.count);
}
