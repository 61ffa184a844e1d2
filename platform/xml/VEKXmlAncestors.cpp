// SPDX-License-Identifier: MIT
#include "VEKXmlAncestors.h"

#include <new>

// Keeps the open elements as a stack of records, with their attributes on a parallel stack or, for
// big runs, in vectors of their own. Open pushes onto both and Close pops them in reverse order,
// so the newest record always owns the tail of the attribute storage. Elements are built from the
// records by Fill, into one slot for Open and into a slot per index for Get.
VEKXmlAncestors::~VEKXmlAncestors() {
  Records(records_).Free();
  Attributes(attributes_).Free();
  Elements(shown_).Free();
}

const VEKLightXmlParsedElement& VEKXmlAncestors::Open(const VEKXmlName& tag,
                                                      const VEKXmlPlace& place,
                                                      const VEKXmlAttributeView* views,
                                                      std::size_t count) {
  const auto make = [views](std::size_t i) { return VEKXmlTree::Made(views[i]); };
  Attributes attributes(attributes_);
  const std::uint32_t before = attributes.GetSize();
  const auto n = static_cast<std::uint32_t>(count);
  // 256 attributes still go on the stack; 257 take a vector.
  const bool longRun = n > STACK_BLOCK_S; // a run lies in one block of the stack
  if (longRun) {
    longRuns_.push_back(VEKXmlTree::LongRun(count, make));
  } else {
    attributes.AppendRun(n, make);
  }
  Records records(records_);
  try {
    // Counted back from the end, since padding may precede the run: if 250 items grow to 266 for a
    // run of 10, `first` is 256 while `before` stays 250.
    const auto first =
        longRun ? static_cast<std::uint32_t>(longRuns_.size() - 1) : attributes.GetSize() - n;
    records.AppendMade([&] { return Record{&tag, place, before, first, n, longRun}; });
  } catch (...) {
    if (longRun) {
      longRuns_.pop_back();
    }
    // Pops padding as well as the run; after a long run nothing was pushed, so the loop does not
    // turn.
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
  const Record& last = records[records.GetSize() - 1];
  // Copied out because `last` refers into the record popped below.
  const std::uint32_t before = last.before; // which takes any padding before its run too
  if (last.longRun) {
    longRuns_.pop_back();
  }
  records.Pop();
  Attributes attributes(attributes_);
  while (attributes.GetSize() != before) {
    attributes.Pop();
  }
}

void VEKXmlAncestors::KeepNames(const VEKXmlNameTable& names) const {
  const ConstRecords records(records_);
  for (std::uint32_t i = 0; i < records.GetSize(); ++i) {
    names.Keep(*records[i].tag);
  }
  const auto keep = [&names](const VEKUnicodeString* name) {
    if (name != nullptr) { // null: padding before a run
      // An attribute holds only its name's text, so the name is looked up again; it must be in
      // `names`, as the result is dereferenced.
      names.Keep(*names.Find(std::string_view(name->ToUtf8(), name->GetSizeInBytes())));
    }
  };
  const ConstAttributes attributes(attributes_);
  for (std::uint32_t i = 0; i < attributes.GetSize(); ++i) {
    keep(attributes[i].name);
  }
  for (const std::vector<Attribute>& run : longRuns_) {
    for (const Attribute& attribute : run) {
      keep(attribute.name);
    }
  }
}

void VEKXmlAncestors::Clear() noexcept {
  Records(records_).Clear();
  Attributes(attributes_).Clear();
  longRuns_.clear();
}

const VEKLightXmlParsedElement* VEKXmlAncestors::Get(std::size_t i) const {
  if (i >= records_.count) {
    return nullptr;
  }
  Elements shown(shown_);
  try {
    // Get(3) on an empty `shown_` appends four elements; later calls refill them.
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
  // Without attributes `first` may equal the stack's size, so it must not be used as an index.
  const Attribute* attributes = record.count == 0 ? nullptr
                                : record.longRun  ? longRuns_[record.first].data()
                                                  : &ConstAttributes(attributes_)[record.first];
  element = VEKXmlTree::Made(*record.tag, record.place, attributes, record.count);
}
