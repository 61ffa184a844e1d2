// SPDX-License-Identifier: MIT
#include "VEKToolScene.h"

#include "VEKOrvoLightServices.h"
#include "VEKToolWarnings.h"

#include <iterator>
#include <utility>

namespace {

// Turns a stream of XML into a sequence of attribute elements, each with its path, place and
// owner. While the reader parses, it calls Select at start tags; Select keeps a stack of open
// levels and notes each element it chooses in `chosen_`. Next asks the reader for a chosen element
// read whole, pairs it with the oldest note and has QueueSubtree list the attribute elements
// inside it. It then hands these out one by one and advances the reader only when the queue is
// empty, since the queued pointers borrow from the reader. A scene must be opened before Next is
// called.
const VEKUnicodeString NAME_S("name");

// The reason at the end of a reader's message about its source ("...: No such file or
// directory"), so that the tool's message names the file once.
std::string Reason(const VEKUnicodeString& message) {
  // The last ": " is taken, so "a.xml: No such file or directory" gives "No such file or
  // directory". A message without one is returned whole.
  const std::string text = message.ToUtf8();
  const std::size_t colon = text.rfind(": ");
  return colon == std::string::npos ? text : text.substr(colon + 2);
}

// Null when the child is null or is not a parsed element; callers test for it.
const VEKLightXmlParsedElement* AsParsed(VEKLightXmlElementItf* element) {
  return dynamic_cast<const VEKLightXmlParsedElement*>(element);
}

VEKTextPlace PlaceOf(const VEKLightXmlParsedElement& element) {
  return {element.GetLine(), element.GetColumn()};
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

// The type is compared before the tag name, so an element with the point tag and a line type is a
// Line. `kind` is left as it was when the result is false.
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

// Clears what an earlier scene left, so that one object can read several scenes in turn. `name_`
// must be set before the call, because the failure message uses it.
VEKSceneStatus VEKSceneReader::Opened(HRESULT result) {
  levels_.clear();
  chosen_.clear();
  queue_.clear();
  skipped_.clear();
  message_.clear();
  errorPlace_ = {};
  errorReason_.clear();
  if (FAILED(result)) {
    status_ = VEKSceneStatus::Unreadable;
    message_ = name_ + ": cannot open: " + Reason(reader_.GetErrorMessage());
    return status_;
  }
  // Select must be in place before the first Next, since it fills `chosen_`. The reader calls back
  // with this object's address, so the object must stay where it is while reading.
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
  // The reader is given a pointer into `text_`, not into the argument, so the text outlives this
  // call. `text_` must not change while the scene is being read.
  return Opened(reader_.OpenText(text_.data(), text_.size()));
}

std::string VEKSceneReader::OpenPath() const {
  std::string path;
  // Joins the steps from the root down: "/Scene", "/Object[2]" and "/LineAttributes[1]" give
  // "/Scene/Object[2]/LineAttributes[1]".
  for (const Level& level : levels_) {
    path += level.step;
  }
  return path;
}

std::string VEKSceneReader::OpenOwner() const {
  // Each level stores the index of its nearest named level, so the owner is found without climbing
  // the stack.
  const std::size_t named = levels_.empty() ? NONE_S : levels_.back().named;
  return named == NONE_S ? std::string() : levels_[named].name;
}

bool VEKSceneReader::Select(void* context, const VEKLightXmlParsedElement& element,
                            std::size_t depth) {
  auto& self = *static_cast<VEKSceneReader*>(context);
  // A start tag at `depth` closes every level at that depth or deeper.
  self.levels_.resize(depth);
  const std::string tag = element.GetTagName().ToUtf8();
  Level level;
  if (depth == 0) {
    level.step = "/" + tag;
    level.named = NONE_S;
  } else {
    // The count starts at 0 for a new tag name, so the first such child gets [1]. The reference
    // must not be used after the push_back below, which may move the levels.
    Level& parent = self.levels_.back();
    level.step = "/" + tag + "[" + std::to_string(++parent.children[tag]) + "]";
    level.named = parent.named;
  }
  const VEKUnicodeString& name = element.GetAttribute(NAME_S);
  // An empty name counts as none, and the element keeps the named level inherited from its parent.
  if (name.GetSizeInBytes() != 0) {
    level.name = name.ToUtf8();
    level.named = depth;
  }
  // Pushed before the kind is tested, because OpenPath and OpenOwner describe the deepest level.
  self.levels_.push_back(std::move(level));
  VEKAttributeKind kind;
  std::string why;
  if (VEKAttributeKindOf(element, kind)) {
    // The reader hands it out, with its subtree, once it has been read whole.
    self.chosen_.push_back({kind, nullptr, self.OpenPath(), PlaceOf(element), self.OpenOwner()});
    return true;
  }
  if (VEKSkippedForType(element, why)) {
    self.skipped_.push_back({self.OpenPath(), PlaceOf(element), std::move(why)});
  }
  return false;
}

void VEKSceneReader::QueueSubtree(const VEKLightXmlParsedElement& chosen, VEKSceneElement top) {
  // A walk in document order without recursion, that keeps one level a depth as the scene's
  // own levels are kept, so that paths are made only for what is reported.
  struct Frame {
    const VEKLightXmlParsedElement* element;
    ChildPosition next;
    Level level;
  };
  // Copies, because `top` is moved into `found` below while the two lambdas still need its path
  // and owner.
  const std::string base = top.path;
  const std::string baseOwner = top.owner;
  const auto path = [&base](const std::vector<Frame>& frames) {
    std::string text = base;
    // Starts at 1, since frame 0 is the chosen element and its step is already the end of `base`.
    for (std::size_t i = 1; i < frames.size(); ++i) {
      text += frames[i].level.step;
    }
    return text;
  };
  const auto owner = [&baseOwner](const std::vector<Frame>& frames) {
    const std::size_t named = frames.back().level.named;
    return named == NONE_S ? baseOwner : frames[named].level.name;
  };
  std::vector<VEKSceneElement> found;
  std::vector<Frame> frames;
  // The first frame has no named level even if the chosen element has a name: `baseOwner` already
  // takes that name into account.
  frames.push_back({&chosen, chosen.GetFirstChildPosition(), Level{{}, "", "", NONE_S}});
  top.element = &chosen;
  found.push_back(std::move(top));
  while (!frames.empty()) {
    Frame& parent = frames.back();
    if (parent.next == nullptr) {
      frames.pop_back();
      continue;
    }
    // GetNextChild also moves the parent's position on, so the walk resumes at the next sibling
    // once this child's frame is popped. Skipping a null child therefore cannot loop for ever.
    const VEKLightXmlParsedElement* child = AsParsed(parent.element->GetNextChild(parent.next));
    if (child == nullptr) {
      continue;
    }
    const std::string tag = child->GetTagName().ToUtf8();
    Level level{{},
                "/" + tag + "[" + std::to_string(++parent.level.children[tag]) + "]",
                "",
                parent.level.named};
    const VEKUnicodeString& name = child->GetAttribute(NAME_S);
    if (name.GetSizeInBytes() != 0) {
      level.name = name.ToUtf8();
      // The size before the push is the index this child's frame is about to get.
      level.named = frames.size();
    }
    // `parent` may dangle from here on, as the vector can grow. The path and owner are made after
    // the push because they read the last frame.
    frames.push_back({child, child->GetFirstChildPosition(), std::move(level)});
    VEKAttributeKind kind;
    std::string why;
    if (VEKAttributeKindOf(*child, kind)) {
      found.push_back({kind, child, path(frames), PlaceOf(*child), owner(frames)});
    } else if (VEKSkippedForType(*child, why)) {
      skipped_.push_back({path(frames), PlaceOf(*child), std::move(why)});
    }
  }
  // Reversed so that Next can take from the back: found A, B, C is stored as C, B, A and handed
  // out as A, B, C.
  queue_.assign(std::make_move_iterator(found.rbegin()), std::make_move_iterator(found.rend()));
}

bool VEKSceneReader::Next(VEKSceneElement& element) {
  // After a failure the status is no longer Loaded, so the reader is not asked again and the first
  // message stays.
  if (queue_.empty() && status_ == VEKSceneStatus::Loaded) {
    const VEKLightXmlParsedElement* chosen = nullptr;
    const HRESULT result = reader_.Next(chosen);
    // Notes are taken in the order in which Select made them, which pairs each with the element
    // the reader hands out. A success other than S_OK queues nothing and so ends the scene.
    if (result == S_OK && !chosen_.empty()) {
      VEKSceneElement top = std::move(chosen_.front());
      chosen_.pop_front();
      QueueSubtree(*chosen, std::move(top));
    } else if (FAILED(result)) {
      const std::string why = reader_.GetErrorMessage().ToUtf8();
      // Separates a source that could not be read from text that is not XML; only the latter has a
      // place and a reason of its own.
      if (reader_.HasSourceFailed()) {
        status_ = VEKSceneStatus::Unreadable;
        message_ = name_ + ": cannot read: " + Reason(reader_.GetErrorMessage());
      } else {
        const VEKXmlPlace place = reader_.GetErrorPlace();
        status_ = VEKSceneStatus::NotXml;
        errorPlace_ = place;
        errorReason_ = why;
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
