// SPDX-License-Identifier: MIT
#include "VEKSceneReader.h"

#include "VEKOrvoLightServices.h"
#include "VEKSceneWarnings.h"

#include "VEKKeyedHash.h"
#include "VEKSmallBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace {

const VEKUnicodeString NAME_S("name");
const VEKUnicodeString NO_NAME_S;

// The room the formatted steps of the open levels start with: most paths fit.
constexpr std::size_t PREFIX_ROOM_S = 256;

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

// True when `element` may be an attribute element or one skipped for its type without a type
// attribute: its tag name has the point tag's length.
bool MayBePoint(const VEKLightXmlParsedElement& element) {
  return element.GetTagName().GetSizeInBytes() == sizeof POINT_ATTRIBUTES_TAG_S - 1;
}

// True when `element` may be an attribute element or one skipped for its type: it has a type
// attribute (an empty one too), or a tag name of the point tag's length. GetAttribute gives
// VEKEmptyString() itself for an absent attribute: one search of the names inside the platform,
// where a pass here costs a call for each attribute of every colour child.
bool MayMatter(const VEKLightXmlParsedElement& element) {
  return MayBePoint(element) || &element.GetAttribute(XSI_TYPE_S) != &VEKEmptyString();
}

// The name attribute of `element` (empty without one) and whether it has a type attribute, in
// one pass over its attributes for the start tags the stream reader meets.
const VEKUnicodeString& NameAndType(const VEKLightXmlParsedElement& element, bool& typed) {
  const VEKUnicodeString* name = &NO_NAME_S;
  typed = false;
  const int count = element.GetAttributeCount();
  for (int i = 0; i < count; ++i) {
    const VEKUnicodeString& attribute = element.GetAttributeName(i);
    if (attribute == XSI_TYPE_S) {
      typed = true;
    } else if (attribute == NAME_S && name == &NO_NAME_S) {
      name = &element.GetAttributeValue(i); // the first, as GetAttribute finds
    }
  }
  return *name;
}

} // namespace

VEKSceneReader::VEKSceneReader() = default;
VEKSceneReader::~VEKSceneReader() = default;

VEKSceneStatus VEKSceneReader::Opened(HRESULT result) {
  depth_ = 0;
  validSteps_ = 0;
  stepsFormatted_ = 0;
  indexesUsed_ = 0;
  named_.clear();
  names_.clear();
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

// The counts of an open element's children by tag name, once the kinds are many.
struct VEKSceneReader::CountIndex {
  std::size_t depth = 0; // of the level whose counts it finds
  std::unordered_map<std::string_view, std::size_t, VEKKeyedTextHash> at; // into counts_
};

inline VEKSceneReader::Count& VEKSceneReader::CountOf(std::size_t parent, Level& level,
                                                      std::size_t from,
                                                      const VEKUnicodeString& tag) {
  const std::size_t end = level.countsEnd;
  if (end - from <= LISTED_COUNTS_S) {
    // Children of one element are few kinds as a rule: a short list beats a hash table.
    for (std::size_t i = from; i < end; ++i) {
      if (counts_[i].tag == tag) {
        return counts_[i];
      }
    }
    return NewCount(parent, level, from, tag);
  }
  const auto& at = indexes_[indexesUsed_ - 1].at; // the parent's: every deeper one is closed
  const auto found = at.find(std::string_view(tag.ToUtf8(), tag.GetSizeInBytes()));
  return found != at.end() ? counts_[found->second] : NewCount(parent, level, from, tag);
}

inline VEKSceneReader::Count& VEKSceneReader::NewCount(std::size_t parent, Level& level,
                                                       std::size_t from,
                                                       const VEKUnicodeString& tag) {
  // The parent's counts end where the room past the open levels' begins.
  const std::size_t at = level.countsEnd++;
  if (at == counts_.Room()) {
    counts_.Grow();
  }
  Count& count = counts_[at];
  count.tag = tag;
  count.count = 0;
  if (at - from + 1 > LISTED_COUNTS_S) {
    IndexCount(parent, from, at);
  }
  return count;
}

void VEKSceneReader::IndexCount(std::size_t parent, std::size_t from, std::size_t at) {
  if (at - from == LISTED_COUNTS_S) {
    // Past the list's last kind, every kind so far goes into a table; after it, each new one.
    if (indexesUsed_ == indexes_.size()) {
      indexes_.emplace_back();
    }
    indexes_[indexesUsed_].depth = parent;
    indexes_[indexesUsed_++].at.clear();
  }
  auto& index = indexes_[indexesUsed_ - 1].at;
  for (std::size_t i = at - from == LISTED_COUNTS_S ? from : at; i <= at; ++i) {
    const VEKUnicodeString& kind = counts_[i].tag;
    index.emplace(std::string_view(kind.ToUtf8(), kind.GetSizeInBytes()), i);
  }
}

void VEKSceneReader::OpenLevel(std::size_t depth, const VEKUnicodeString& name,
                               const VEKLightXmlParsedElement& element) {
  // Every level at `depth` or deeper has closed, and with them their tables, names and steps.
  while (indexesUsed_ != 0 && indexes_[indexesUsed_ - 1].depth >= depth) {
    --indexesUsed_;
  }
  while (!named_.empty() && named_.back().depth >= depth) {
    named_.pop_back();
  }
  validSteps_ = std::min(validSteps_, depth);
  // Tags and sibling counts serve paths alone.
  if (paths_) {
    while (levels_.Room() <= depth) {
      levels_.Grow();
    }
    Level& level = levels_[depth];
    level.tag = &element.GetTagName();
    if (depth == 0) {
      level.index = 0;
      level.countsEnd = 0;
    } else {
      Level& parent = levels_[depth - 1];
      const std::size_t from = depth == 1 ? 0 : levels_[depth - 2].countsEnd;
      level.index = ++CountOf(depth - 1, parent, from, *level.tag).count;
      level.countsEnd = parent.countsEnd;
    }
  }
  if (name.GetSizeInBytes() != 0) {
    // Without owners only where the name stands is kept, not its text.
    names_.resize(named_.empty() ? 0 : named_.back().nameEnd);
    if (owners_) {
      names_.append(name.ToUtf8(), name.GetSizeInBytes());
    }
    named_.push_back({depth, names_.size()});
  }
}

char* VEKSceneReader::WriteStep(char* p, std::size_t i) const {
  const Level& level = levels_[i];
  *p++ = '/';
  p = VEKPutBytes(p, level.tag->ToUtf8(), level.tag->GetSizeInBytes());
  if (i != 0) {
    // Most indexes are a single digit: the first element of its name among its siblings.
    *p++ = '[';
    if (level.index < 10) {
      *p++ = static_cast<char>('0' + level.index);
    } else {
      p = std::to_chars(p, p + 20, level.index).ptr;
    }
    *p++ = ']';
  }
  return p;
}

void VEKSceneReader::FormatSteps(std::size_t count) {
  // Each step written through a pointer: an append of its own for each of its pieces costs more
  // than its bytes. The string only grows, its size the room.
  std::size_t at = validSteps_ == 0 ? 0 : stepEnds_[validSteps_ - 1];
  for (std::size_t i = validSteps_; i < count; ++i) {
    const std::size_t most = at + levels_[i].tag->GetSizeInBytes() + 23; // '/', '[', ']', digits
    if (prefix_.size() < most) {
      prefix_.resize(std::max({most, 2 * prefix_.size(), PREFIX_ROOM_S}));
    }
    at = static_cast<std::size_t>(WriteStep(&prefix_[at], i) - prefix_.data());
    stepEnds_[i] = at;
  }
  stepsFormatted_ += count - validSteps_;
  validSteps_ = count;
}

void VEKSceneReader::AppendPath(std::size_t count, std::string& path) {
  if (count > MAX_PATH_STEPS_S) {
    AppendLongPath(count, path);
    return;
  }
  if (validSteps_ < count) {
    FormatSteps(count);
  }
  path.append(prefix_.data(), count == 0 ? 0 : stepEnds_[count - 1]);
}

void VEKSceneReader::AppendLongPath(std::size_t count, std::string& path) {
  // A long path keeps its first and last steps: the steps in between, which a deep scene
  // would repeat for each element below them, are left out.
  const std::size_t tail = count - PATH_TAIL_STEPS_S;
  if (validSteps_ < PATH_HEAD_STEPS_S) {
    FormatSteps(PATH_HEAD_STEPS_S);
  }
  const std::size_t head = stepEnds_[PATH_HEAD_STEPS_S - 1];
  std::size_t most = head + 24; // "/..." and 20 digits
  for (std::size_t i = tail; i < count; ++i) {
    most += levels_[i].tag->GetSizeInBytes() + 23;
  }
  const std::size_t from = path.size();
  path.resize(from + most);
  char* p = &path[from];
  p = std::copy(prefix_.data(), prefix_.data() + head, p);
  const std::string_view elision = "/...";
  p = std::copy(elision.begin(), elision.end(), p);
  p = std::to_chars(p, p + 20, tail - PATH_HEAD_STEPS_S).ptr;
  for (std::size_t i = tail; i < count; ++i) {
    p = WriteStep(p, i);
  }
  stepsFormatted_ += PATH_TAIL_STEPS_S;
  path.resize(static_cast<std::size_t>(p - path.data()));
}

std::string_view VEKSceneReader::Owner() const {
  if (named_.empty()) {
    return {};
  }
  const std::size_t from = named_.size() == 1 ? 0 : named_[named_.size() - 2].nameEnd;
  return std::string_view(names_.data() + from, named_.back().nameEnd - from);
}

std::size_t VEKSceneReader::OwnerSteps() const {
  return named_.empty() ? 0 : named_.back().depth + 1;
}

void VEKSceneReader::Skip(const VEKLightXmlParsedElement& element, std::string& why,
                          std::size_t count) {
  VEKSkippedElement skipped;
  if (paths_) {
    AppendPath(count, skipped.path);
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
  bool typed = false;
  self.OpenLevel(depth, NameAndType(element, typed), element);
  self.depth_ = depth + 1;
  VEKAttributeKind kind;
  if (!typed && !MayBePoint(element)) {
    return false;
  }
  if (VEKAttributeKindOf(element, kind)) {
    // The stream reader hands it out, with its subtree, once it has been read whole.
    self.chosen_ = true;
    self.chosenKind_ = kind;
    return true;
  }
  if (VEKSkippedForType(element, self.why_)) {
    self.Skip(element, self.why_, self.depth_);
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

bool VEKSceneReader::Matters(const VEKLightXmlParsedElement& element) {
  VEKAttributeKind kind;
  return MayMatter(element) &&
         (VEKAttributeKindOf(element, kind) || VEKSkippedForType(element, why_));
}

bool VEKSceneReader::HoldsAny(const VEKLightXmlParsedElement& chosen) {
  // The common case, an element with a colour child and no more, settled without the levels;
  // children without children of their own, without the walk's frames either.
  bool deep = false;
  for (ChildPosition at = chosen.GetFirstChildPosition(); at != nullptr && !deep;) {
    const auto* child = static_cast<const VEKLightXmlParsedElement*>(chosen.GetNextChild(at));
    if (child == nullptr) {
      continue;
    }
    if (Matters(*child)) {
      return true;
    }
    deep = child->GetFirstChildPosition() != nullptr;
  }
  if (!deep) {
    return false;
  }
  frames_.push_back({&chosen, chosen.GetFirstChildPosition()});
  bool any = false;
  while (!any) {
    const VEKLightXmlParsedElement* child = NextInWalk();
    if (child == nullptr) {
      break;
    }
    any = Matters(*child);
  }
  frames_.clear();
  return any;
}

void VEKSceneReader::WalkSubtree(const VEKLightXmlParsedElement& chosen) {
  // A walk in document order without recursion, whose levels go on from the chosen element's
  // own, so that paths and owners inside it carry on from its ancestors'. The next start tag
  // the stream reader meets lies outside the chosen element and reopens its levels.
  frames_.clear();
  if (chosen.GetFirstChildPosition() == nullptr || !HoldsAny(chosen)) {
    return;
  }
  frames_.push_back({&chosen, chosen.GetFirstChildPosition()});
  std::vector<Queued> found;
  while (const VEKLightXmlParsedElement* child = NextInWalk()) {
    // frames_ holds the chosen element, the child's ancestors below it and the child.
    const std::size_t depth = depth_ - 2 + frames_.size();
    OpenLevel(depth, child->GetAttribute(NAME_S), *child);
    VEKAttributeKind kind;
    if (VEKAttributeKindOf(*child, kind)) {
      Queued queued{kind, child, PlaceOf(*child), std::string(), OwnerSteps(), std::string()};
      if (owners_) {
        queued.owner = Owner();
      }
      if (paths_) {
        AppendPath(depth + 1, queued.path);
      }
      found.push_back(std::move(queued));
    } else if (VEKSkippedForType(*child, why_)) {
      Skip(*child, why_, depth + 1);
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
  element.owner.assign(Owner());
  element.ownerSteps = OwnerSteps();
  element.path.clear();
  if (paths_) {
    AppendPath(depth_, element.path);
  }
  element.nested = false;
  // The chosen element is closed once handed out: its level stays for the walk below, and the
  // next start tag at its depth or above replaces it.
  WalkSubtree(*chosen);
  return true;
}
