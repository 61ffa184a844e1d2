// SPDX-License-Identifier: MIT
#include "VEKXmlTree.h"

#include <algorithm>

// The parsed element's installed layout, which the tree fills.
static_assert(sizeof(VEKLightXmlParsedElement) == 72, "the parsed element's layout is fixed");

VEKXmlName* VEKXmlNameTable::Intern(const char* text, std::size_t size) {
  const auto found = index_.find(std::string_view(text, size));
  if (found != index_.end()) {
    return found->second;
  }
  const bool reused = !free_.empty();
  if (!reused) {
    names_.emplace_back();
  }
  VEKXmlName* name = reused ? free_.back() : &names_.back();
  try {
    name->text = VEKUnicodeString(text, size);
    name->bytes = std::string_view(name->text.ToUtf8(), size);
    index_.emplace(name->bytes, name);
  } catch (...) {
    name->text = VEKUnicodeString();
    name->bytes = std::string_view();
    if (!reused) {
      names_.pop_back();
    }
    throw;
  }
  if (reused) {
    free_.pop_back();
  }
  name->mark = 0;
  name->kept = 0;
  name->transient = transient_;
  if (transient_) {
    ++transientNames_;
    transientBytes_ += size;
  }
  return name;
}

const VEKXmlName* VEKXmlNameTable::Find(std::string_view text) const {
  const auto found = index_.find(text);
  return found != index_.end() ? found->second : nullptr;
}

void VEKXmlNameTable::Sweep() {
  ++sweeps_;
  free_.reserve(free_.size() + transientNames_); // so that no push below can fail
  transientNames_ = 0;
  transientBytes_ = 0;
  for (VEKXmlName& name : names_) {
    if (!name.transient || name.bytes.empty()) {
      continue;
    }
    if (name.kept == sweeps_) {
      ++transientNames_;
      transientBytes_ += name.bytes.size();
      continue;
    }
    index_.erase(name.bytes);
    name.text = VEKUnicodeString();
    name.bytes = std::string_view();
    free_.push_back(&name);
  }
  sweepNames_ = std::max(SWEEP_NAMES_S, 2 * transientNames_);
  sweepBytes_ = std::max(SWEEP_BYTES_S, 2 * transientBytes_);
}

VEKLightXmlParsedElement* VEKXmlTree::Add(const VEKXmlName& tag, const VEKXmlPlace& place,
                                          const VEKXmlAttributeView* views, std::size_t count,
                                          VEKLightXmlParsedElement* parent,
                                          VEKLightXmlParsedElement*& last) {
  return AddMade(
      tag, place, count, [views](std::size_t i) { return Made(views[i]); }, parent, last);
}

// A parsed element's destructor does nothing, nor does an attribute's unless its value is long:
// without long values the blocks go without a pass over their items, which costs 4 to 5% of
// parsing or streaming a scene of 10^5 lines.
void VEKXmlTree::Forget() noexcept {
  Elements(elements_).Forget();
  if (longValues_ == 0) {
    Attributes(attributes_).Forget();
  }
  longValues_ = 0;
}

void VEKXmlTree::ClearAll() {
  Forget();
  Elements(elements_).Clear();
  Attributes(attributes_).Clear();
  longRuns_.clear();
}

VEKXmlTree::~VEKXmlTree() {
  Forget();
  Elements(elements_).Free();
  Attributes(attributes_).Free();
}
