// SPDX-License-Identifier: MIT
#include "VEKToolScene.h"

#include "VEKOrvoLightServices.h"
#include "VEKToolWarnings.h"

#include <iterator>
#include <utility>

namespace {

const VEKUnicodeString NAME_S("name");

// The reason at the end of a reader's message about its source ("...: No such file or
// directory"), so that the tool's message names the file once.
std::string Reason(const VEKUnicodeString& message) {
  const std::string text = message.ToUtf8();
  const std::size_t colon = text.rfind(": ");
  return colon == std::string::npos ? text : text.substr(colon + 2);
}

const VEKLightXmlParsedElement* AsParsed(VEKLightXmlElementItf* element) {
  return dynamic_cast<const VEKLightXmlParsedElement*>(element);
}

VEKTextPlace PlaceOf(const VEKLightXmlParsedElement& element) {
  return {element.GetLine(), element.GetColumn()};
}

// The path of a child named `tag` below `parent`, counting it among its same-named siblings.
std::string ChildPath(const std::string& parent, const std::string& tag,
                      std::unordered_map<std::string, std::uint64_t>& siblings) {
  return parent + "/" + tag + "[" + std::to_string(++siblings[tag]) + "]";
}

// The owner below `owner`: the element's own name attribute when it has one.
std::string OwnerOf(const VEKLightXmlParsedElement& element, const std::string& owner) {
  const VEKUnicodeString& name = element.GetAttribute(NAME_S);
  return name.GetSizeInBytes() != 0 ? std::string(name.ToUtf8()) : owner;
}

} // namespace

const char* VEKAttributeKindName(VEKAttributeKind kind) {
  switch (kind) {
  case VEKAttributeKind::General:
    return "general";
  case VEKAttributeKind::Surface:
    return "surface";
  case VEKAttributeKind::Line:
    return "line";
  case VEKAttributeKind::Point:
    return "point";
  }
  return "unknown";
}

bool VEKAttributeKindOf(const VEKLightXmlElementItf& element, VEKAttributeKind& kind) {
  const VEKUnicodeString& type = element.GetAttribute(XSI_TYPE_S);
  if (type == GENERAL_ATTRIBUTES_TYPE_S) {
    kind = VEKAttributeKind::General;
  } else if (type == SURFACE_ATTRIBUTES_TYPE_S) {
    kind = VEKAttributeKind::Surface;
  } else if (type == LINE_ATTRIBUTES_TYPE_S) {
    kind = VEKAttributeKind::Line;
  } else if (element.GetTagName() == VEKUnicodeString(POINT_ATTRIBUTES_TAG_S)) {
    kind = VEKAttributeKind::Point;
  } else {
    return false;
  }
  return true;
}

VEKSceneStatus VEKSceneReader::Opened(HRESULT result) {
  levels_.clear();
  chosen_.clear();
  queue_.clear();
  skipped_.clear();
  message_.clear();
  errorPlace_ = {};
  if (FAILED(result)) {
    status_ = VEKSceneStatus::Unreadable;
    message_ = name_ + ": cannot open: " + Reason(reader_.GetErrorMessage());
    return status_;
  }
  reader_.SetSelector(&VEKSceneReader::Select, this);
  status_ = VEKSceneStatus::Loaded;
  return status_;
}

VEKSceneStatus VEKSceneReader::Open(const std::string& path) {
  if (path == "-") {
    return OpenStream(stdin, "-");
  }
  name_ = path;
  text_.clear();
  return Opened(reader_.OpenFile(path.c_str()));
}

VEKSceneStatus VEKSceneReader::OpenStream(std::FILE* file, const std::string& name) {
  name_ = name;
  text_.clear();
  return Opened(reader_.OpenStream(file));
}

VEKSceneStatus VEKSceneReader::OpenText(const std::string& name, std::string text) {
  name_ = name;
  text_ = std::move(text);
  return Opened(reader_.OpenText(text_.data(), text_.size()));
}

bool VEKSceneReader::Sort(const VEKLightXmlParsedElement& element, const std::string& path,
                          const std::string& owner, VEKSceneElement& found) {
  std::string why;
  if (VEKAttributeKindOf(element, found.kind)) {
    found.element = &element;
    found.path = path;
    found.place = PlaceOf(element);
    found.owner = owner;
    return true;
  }
  if (VEKSkippedForType(element, why)) {
    skipped_.push_back({path, PlaceOf(element), std::move(why)});
  }
  return false;
}

bool VEKSceneReader::Select(void* context, const VEKLightXmlParsedElement& element,
                            std::size_t depth) {
  auto& self = *static_cast<VEKSceneReader*>(context);
  // A start tag at `depth` closes every level at that depth or deeper.
  self.levels_.resize(depth);
  const std::string tag = element.GetTagName().ToUtf8();
  Level level;
  if (depth == 0) {
    level.path = "/" + tag;
    level.owner = OwnerOf(element, "");
  } else {
    Level& parent = self.levels_.back();
    level.path = ChildPath(parent.path, tag, parent.children);
    level.owner = OwnerOf(element, parent.owner);
  }
  VEKSceneElement found;
  const bool chosen = self.Sort(element, level.path, level.owner, found);
  if (chosen) {
    found.element = nullptr; // the reader hands it out, with its subtree, later
    self.chosen_.push_back(found);
  }
  self.levels_.push_back(std::move(level));
  return chosen;
}

void VEKSceneReader::QueueSubtree(const VEKLightXmlParsedElement& chosen, VEKSceneElement top) {
  struct Pending {
    const VEKLightXmlParsedElement* element;
    std::string path;
    std::string owner;
  };
  std::vector<VEKSceneElement> found;
  top.element = &chosen;
  std::vector<Pending> pending;
  const auto queueChildren = [&pending](const Pending& parent) {
    std::unordered_map<std::string, std::uint64_t> siblings;
    std::vector<Pending> children;
    ChildPosition position = parent.element->GetFirstChildPosition();
    while (position != nullptr) {
      if (const VEKLightXmlParsedElement* child =
              AsParsed(parent.element->GetNextChild(position))) {
        children.push_back({child, ChildPath(parent.path, child->GetTagName().ToUtf8(), siblings),
                            OwnerOf(*child, parent.owner)});
      }
    }
    pending.insert(pending.end(), std::make_move_iterator(children.rbegin()),
                   std::make_move_iterator(children.rend()));
  };
  queueChildren({&chosen, top.path, top.owner});
  found.push_back(std::move(top));
  while (!pending.empty()) {
    Pending current = std::move(pending.back());
    pending.pop_back();
    VEKSceneElement element;
    if (Sort(*current.element, current.path, current.owner, element)) {
      found.push_back(std::move(element));
    }
    queueChildren(current);
  }
  queue_.assign(std::make_move_iterator(found.rbegin()), std::make_move_iterator(found.rend()));
}

bool VEKSceneReader::Next(VEKSceneElement& element) {
  if (queue_.empty() && status_ == VEKSceneStatus::Loaded) {
    const VEKLightXmlParsedElement* chosen = nullptr;
    const HRESULT result = reader_.Next(chosen);
    if (result == S_OK && !chosen_.empty()) {
      VEKSceneElement top = std::move(chosen_.front());
      chosen_.pop_front();
      QueueSubtree(*chosen, std::move(top));
    } else if (FAILED(result)) {
      const std::string why = reader_.GetErrorMessage().ToUtf8();
      if (reader_.HasSourceFailed()) {
        status_ = VEKSceneStatus::Unreadable;
        message_ = name_ + ": cannot read: " + Reason(reader_.GetErrorMessage());
      } else {
        const VEKXmlPlace place = reader_.GetErrorPlace();
        status_ = VEKSceneStatus::NotXml;
        errorPlace_ = {place.line, place.column};
        message_ = name_ + ": not well-formed XML at line " + std::to_string(place.line) +
                   ", column " + std::to_string(place.column) + ": " + why;
      }
    }
  }
  if (queue_.empty()) {
    return false;
  }
  element = std::move(queue_.back());
  queue_.pop_back();
  return true;
}
