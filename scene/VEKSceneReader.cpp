// SPDX-License-Identifier: MIT
#include "VEKSceneReader.h"

#include "VEKOrvoLightServices.h"
#include "VEKSceneWarnings.h"

#include "VEKKeyedHash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

const VEKUnicodeString NAME_S("name");

// Start tags between two calls of the ticker.
constexpr std::size_t TICK_TAGS_S = 4096;

// True when `head` starts with the two bytes that open every gzip file.
bool IsGzipHead(const unsigned char* head, std::size_t size) {
  return size >= 2 && head[0] == 0x1F && head[1] == 0x8B;
}

// True when the regular file behind `fd`, from `offset` on, starts with gzip's two bytes. pread
// leaves the file's offset and any stream over it as they were; pipes and terminals are not
// looked at.
bool IsGzipFile(int fd, off_t offset) {
  struct stat info {};
  unsigned char head[2];
  return fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && offset >= 0 &&
         pread(fd, head, sizeof head, offset) == static_cast<ssize_t>(sizeof head) &&
         IsGzipHead(head, sizeof head);
}

// True when `file` starts, from where it stands, with gzip's bytes: both of them for a regular
// file, read in place; the first alone for a pipe, a terminal or a stream with no descriptor of
// its own, whose byte is put back. No XML text starts with the byte 1F, so that the second byte
// would decide nothing there.
bool IsGzipStream(std::FILE* file) {
  struct stat info {};
  if (fileno(file) >= 0 && fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode)) {
    return IsGzipFile(fileno(file), ftello(file));
  }
  const int first = std::getc(file);
  if (first != EOF) {
    std::ungetc(first, file);
  }
  return first == 0x1F;
}

bool IsGzipPath(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const bool gzip = IsGzipFile(fd, 0);
  if (fd >= 0) {
    close(fd);
  }
  return gzip;
}

// The reason at the end of a reader's message about its source ("...: No such file or
// directory"), so that the scene's message names the file once.
std::string Reason(const VEKUnicodeString& message) {
  const std::string text = message.ToUtf8();
  const std::size_t colon = text.rfind(": ");
  return colon == std::string::npos ? text : text.substr(colon + 2);
}

// The place of an element's '<' (or of the '&' of the reference that brought it in).
VEKXmlPlace PlaceOf(const VEKLightXmlParsedElement& element) {
  return {element.GetOffset() == 0 ? 0 : element.GetOffset() - 1, element.GetLine(),
          element.GetColumn()};
}

// True when `element` may be an attribute element or one skipped for its type: it has a type
// attribute, or a tag name of the point tag's length. One pass over the attributes, as most
// elements of a scene are neither.
bool MayMatter(const VEKLightXmlParsedElement& element) {
  const VEKUnicodeString& tag = element.GetTagName();
  if (tag.GetSizeInBytes() == sizeof POINT_ATTRIBUTES_TAG_S - 1) {
    return true;
  }
  const int count = element.GetAttributeCount();
  for (int i = 0; i < count; ++i) {
    if (element.GetAttributeName(i) == XSI_TYPE_S) {
      return true;
    }
  }
  return false;
}

} // namespace

VEKSceneReader::VEKSceneReader() = default;
VEKSceneReader::~VEKSceneReader() = default;

VEKSceneStatus VEKSceneReader::Opened(HRESULT result) {
  depth_ = 0;
  chosen_ = false;
  queue_.clear();
  skipped_.clear();
  skippedCount_ = 0;
  skippedEntities_.clear();
  skippedEntityCount_ = 0;
  message_.clear();
  errorPlace_ = {};
  errorReason_.clear();
  errorCode_ = VEKXmlError::NONE;
  if (FAILED(result)) {
    errorCode_ = reader_.GetErrorCode();
    status_ = VEKSceneStatus::Unreadable;
    message_ = name_ + ": cannot open: " + Reason(reader_.GetErrorMessage());
    return status_;
  }
  reader_.SetSelector(&VEKSceneReader::Select, this);
  untilTick_ = TICK_TAGS_S;
  status_ = VEKSceneStatus::Loaded;
  return status_;
}

VEKSceneStatus VEKSceneReader::Open(const std::string& path) {
  if (path == "-") {
    return OpenStream(stdin, "-");
  }
  name_ = path;
  text_.clear();
  const VEKSceneStatus status = Opened(reader_.OpenFile(path.c_str()));
  compressed_ = status == VEKSceneStatus::Loaded && IsGzipPath(path);
  return status;
}

VEKSceneStatus VEKSceneReader::OpenStream(std::FILE* file, const std::string& name) {
  name_ = name;
  text_.clear();
  compressed_ = file != nullptr && IsGzipStream(file);
  return Opened(reader_.OpenStream(file));
}

VEKSceneStatus VEKSceneReader::OpenText(const std::string& name, std::string text) {
  name_ = name;
  text_ = std::move(text);
  compressed_ = IsGzipHead(reinterpret_cast<const unsigned char*>(text_.data()), text_.size());
  return Opened(reader_.OpenText(text_.data(), text_.size()));
}

// The counts of an element's children by tag name, once the kinds are many.
struct VEKSceneReader::CountIndex {
  std::unordered_map<std::string_view, std::size_t, VEKKeyedTextHash> at; // into counts
};

inline VEKSceneReader::Level::Count& VEKSceneReader::CountOf(Level& parent,
                                                             const VEKUnicodeString& tag) {
  if (parent.countsUsed <= LISTED_COUNTS_S) {
    // Children of one element are few kinds as a rule: a short list beats a hash table.
    for (std::size_t i = 0; i < parent.countsUsed; ++i) {
      // Tag names are shared texts of the reader's name table: the same address is the same
      // name, and the text decides only when they differ.
      if (parent.counts[i].tag == &tag || *parent.counts[i].tag == tag) {
        return parent.counts[i];
      }
    }
    return NewCount(parent, tag);
  }
  const auto found = parent.byTag->at.find(std::string_view(tag.ToUtf8(), tag.GetSizeInBytes()));
  return found != parent.byTag->at.end() ? parent.counts[found->second] : NewCount(parent, tag);
}

VEKSceneReader::Level::Count& VEKSceneReader::NewCount(Level& parent, const VEKUnicodeString& tag) {
  if (parent.countsUsed == parent.counts.size()) {
    parent.counts.push_back({nullptr, 0});
  }
  Level::Count& count = parent.counts[parent.countsUsed++];
  count.tag = &tag;
  count.count = 0;
  if (parent.countsUsed > LISTED_COUNTS_S) {
    if (!parent.byTag) {
      parent.byTag = std::make_unique<CountIndex>();
    }
    // Past the list's last kind, every kind so far goes into the table; after it, each new one.
    for (std::size_t i = parent.countsUsed == LISTED_COUNTS_S + 1 ? 0 : parent.countsUsed - 1;
         i < parent.countsUsed; ++i) {
      const VEKUnicodeString& kind = *parent.counts[i].tag;
      parent.byTag->at.emplace(std::string_view(kind.ToUtf8(), kind.GetSizeInBytes()), i);
    }
  }
  return count;
}

void VEKSceneReader::OpenLevel(std::vector<Level>& levels, std::size_t depth,
                               const VEKLightXmlParsedElement& element, bool paths) {
  if (levels.size() <= depth) {
    levels.resize(depth + 1);
  }
  Level& level = levels[depth];
  level.named = depth == 0 ? NONE_S : levels[depth - 1].named;
  // Tags and sibling counts serve paths alone.
  if (paths) {
    level.tag = &element.GetTagName();
    ForgetCounts(level);
    level.index = 0;
  }
  if (paths && depth != 0) {
    level.index = ++CountOf(levels[depth - 1], *level.tag).count;
  }
  const VEKUnicodeString& name = element.GetAttribute(NAME_S);
  if (name.GetSizeInBytes() != 0) {
    level.name.assign(name.ToUtf8(), name.GetSizeInBytes());
    level.named = depth;
  }
}

void VEKSceneReader::ForgetCounts(Level& level) {
  level.countsUsed = 0;
  if (level.byTag) {
    level.byTag->at.clear();
  }
}

void VEKSceneReader::AppendPath(const std::vector<Level>& levels, std::size_t count,
                                std::string& path) {
  // Room for every step at once, written through a pointer: an append of its own for each
  // of the five pieces of a step costs more than its bytes.
  std::size_t most = 0;
  for (std::size_t i = 0; i < count; ++i) {
    most += levels[i].tag->GetSizeInBytes() + 23; // '/', '[', ']' and 20 digits
  }
  const std::size_t from = path.size();
  path.resize(from + most);
  char* p = &path[from];
  char* const end = p + most;
  for (std::size_t i = 0; i < count; ++i) {
    *p++ = '/';
    const VEKUnicodeString& tag = *levels[i].tag;
    std::memcpy(p, tag.ToUtf8(), tag.GetSizeInBytes());
    p += tag.GetSizeInBytes();
    if (i != 0) {
      *p++ = '[';
      p = std::to_chars(p, end, levels[i].index).ptr;
      *p++ = ']';
    }
  }
  path.resize(static_cast<std::size_t>(p - path.data()));
}

const std::string* VEKSceneReader::OwnerOf(const std::vector<Level>& levels, std::size_t count) {
  const std::size_t named = count == 0 ? NONE_S : levels[count - 1].named;
  return named == NONE_S ? nullptr : &levels[named].name;
}

std::size_t VEKSceneReader::OwnerStepsOf(const std::vector<Level>& levels, std::size_t count) {
  const std::size_t named = count == 0 ? NONE_S : levels[count - 1].named;
  return named == NONE_S ? 0 : named + 1;
}

void VEKSceneReader::Skip(const VEKLightXmlParsedElement& element, std::string& why,
                          const std::vector<Level>& levels, std::size_t count) {
  VEKSkippedElement skipped;
  if (paths_) {
    AppendPath(levels, count, skipped.path);
  }
  skipped.place = PlaceOf(element);
  skipped.why = std::move(why);
  ++skippedCount_;
  if (skipHandler_ != nullptr) {
    skipHandler_(skipContext_, skipped);
  } else if (skipped_.size() < MAX_SKIPPED_KEPT_S) {
    skipped_.push_back(std::move(skipped));
  }
}

bool VEKSceneReader::Select(void* context, const VEKLightXmlParsedElement& element,
                            std::size_t depth) {
  auto& self = *static_cast<VEKSceneReader*>(context);
  if (self.ticker_ != nullptr && --self.untilTick_ == 0) {
    self.untilTick_ = TICK_TAGS_S;
    self.ticker_(self.tickerContext_);
  }
  // A start tag at `depth` closes every level at that depth or deeper.
  OpenLevel(self.levels_, depth, element, self.paths_);
  self.depth_ = depth + 1;
  VEKAttributeKind kind;
  if (!MayMatter(element)) {
    return false;
  }
  if (VEKAttributeKindOf(element, kind)) {
    // The stream reader hands it out, with its subtree, once it has been read whole.
    self.chosen_ = true;
    self.chosenKind_ = kind;
    return true;
  }
  if (VEKSkippedForType(element, self.why_)) {
    self.Skip(element, self.why_, self.levels_, self.depth_);
  }
  return false;
}

const VEKLightXmlParsedElement* VEKSceneReader::NextInWalk() {
  while (!frames_.empty()) {
    Frame& parent = frames_.back();
    if (parent.next == nullptr) {
      frames_.pop_back();
      continue;
    }
    const auto* child =
        static_cast<const VEKLightXmlParsedElement*>(parent.element->GetNextChild(parent.next));
    if (child != nullptr) {
      frames_.push_back({child, child->GetFirstChildPosition()});
      return child;
    }
  }
  return nullptr;
}

bool VEKSceneReader::HoldsAny(const VEKLightXmlParsedElement& chosen) {
  // The common case, an element with a colour child and no more, settled without the levels.
  frames_.push_back({&chosen, chosen.GetFirstChildPosition()});
  bool any = false;
  while (!any) {
    const VEKLightXmlParsedElement* child = NextInWalk();
    if (child == nullptr) {
      break;
    }
    VEKAttributeKind kind;
    any =
        MayMatter(*child) && (VEKAttributeKindOf(*child, kind) || VEKSkippedForType(*child, why_));
  }
  frames_.clear();
  return any;
}

void VEKSceneReader::WalkSubtree(const VEKLightXmlParsedElement& chosen) {
  // A walk in document order without recursion, that keeps one level a depth as the scene's
  // own levels are kept; inner_[0] stands for the chosen element itself.
  frames_.clear();
  if (chosen.GetFirstChildPosition() == nullptr || !HoldsAny(chosen)) {
    return;
  }
  if (inner_.size() < depth_) {
    inner_.resize(depth_);
  }
  // The chosen element's own level and its ancestors, so that paths and owners inside it
  // carry on from them.
  for (std::size_t i = 0; i < depth_; ++i) {
    Level& level = inner_[i];
    level.tag = levels_[i].tag;
    level.index = levels_[i].index;
    level.name = levels_[i].name;
    level.named = levels_[i].named;
    ForgetCounts(level);
  }
  frames_.push_back({&chosen, chosen.GetFirstChildPosition()});
  std::vector<Queued> found;
  while (const VEKLightXmlParsedElement* child = NextInWalk()) {
    // frames_ holds the chosen element, the child's ancestors below it and the child.
    const std::size_t depth = depth_ - 2 + frames_.size();
    OpenLevel(inner_, depth, *child, true);
    VEKAttributeKind kind;
    if (VEKAttributeKindOf(*child, kind)) {
      Queued queued{kind, child, PlaceOf(*child), std::string(), 0, std::string()};
      queued.ownerSteps = OwnerStepsOf(inner_, depth + 1);
      if (const std::string* owner = owners_ ? OwnerOf(inner_, depth + 1) : nullptr) {
        queued.owner = *owner;
      }
      if (paths_) {
        AppendPath(inner_, depth + 1, queued.path);
      }
      found.push_back(std::move(queued));
    } else if (VEKSkippedForType(*child, why_)) {
      Skip(*child, why_, inner_, depth + 1);
    }
  }
  queue_.assign(std::make_move_iterator(found.rbegin()), std::make_move_iterator(found.rend()));
}

void VEKSceneReader::Fail() {
  errorCode_ = reader_.GetErrorCode();
  if (reader_.HasSourceFailed()) {
    status_ = VEKSceneStatus::Unreadable;
    message_ = name_ + ": cannot read: " + Reason(reader_.GetErrorMessage());
    return;
  }
  const VEKXmlPlace place = reader_.GetErrorPlace();
  status_ = VEKSceneStatus::NotXml;
  errorPlace_ = place;
  if (compressed_) {
    // Compressed text is never well-formed; what the XML reader says of its bytes helps no one.
    errorReason_ = "gzip-compressed, not XML text: decompress it first, for example with " +
                   (name_ == "-" ? std::string("gunzip -c") : "gunzip -k " + name_);
    message_ = name_ + ": " + errorReason_;
    errorCode_ = VEKXmlError::ENCODING;
    return;
  }
  errorReason_ = reader_.GetErrorMessage().ToUtf8();
  message_ = name_ + ": not well-formed XML at line " + std::to_string(place.line) + ", column " +
             std::to_string(place.column) + ": " + errorReason_;
}

bool VEKSceneReader::Next(VEKSceneElement& element) {
  skipped_.clear();
  if (!queue_.empty()) {
    Queued& queued = queue_.back();
    element.kind = queued.kind;
    element.element = queued.element;
    element.place = queued.place;
    element.end = chosenEnd_;
    element.owner.swap(queued.owner);
    element.ownerSteps = queued.ownerSteps;
    element.path.swap(queued.path);
    element.nested = true;
    queue_.pop_back();
    return true;
  }
  if (status_ != VEKSceneStatus::Loaded) {
    return false;
  }
  const VEKLightXmlParsedElement* chosen = nullptr;
  const HRESULT result = reader_.Next(chosen);
  for (std::size_t i = 0; skippedEntities_.size() < VEKXmlSkippedEntity::MAX_KEPT_S; ++i) {
    const VEKXmlSkippedEntity* entity = reader_.GetSkippedEntity(i);
    if (entity == nullptr) {
      break;
    }
    skippedEntities_.push_back(*entity);
  }
  skippedEntityCount_ += reader_.GetSkippedEntityCount();
  if (FAILED(result)) {
    Fail();
    return false;
  }
  if (result != S_OK || !chosen_) {
    return false;
  }
  chosen_ = false;
  element.kind = chosenKind_;
  element.element = chosen;
  element.place = PlaceOf(*chosen);
  element.end = chosenEnd_ = reader_.GetElementEnd();
  const std::string* owner = owners_ ? OwnerOf(levels_, depth_) : nullptr;
  if (owner != nullptr) {
    element.owner.assign(*owner);
  } else {
    element.owner.clear();
  }
  element.ownerSteps = OwnerStepsOf(levels_, depth_);
  element.path.clear();
  if (paths_) {
    AppendPath(levels_, depth_, element.path);
  }
  element.nested = false;
  // The chosen element is closed once handed out: its level stays for the walk below, and the
  // next start tag at its depth or above replaces it.
  WalkSubtree(*chosen);
  return true;
}
