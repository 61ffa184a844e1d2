// SPDX-License-Identifier: MIT
#include "VEKLightXmlDocument.h"

#include "VEKXmlNames.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// A parse builds its tree from pugixml's nodes in one pass. A larger text is handed to pugixml a
// piece at a time: the prolog with the root's start tag, then runs of the root's children of a
// thirty-second of the text each (4 to 64 KiB), so that pugixml's nodes (some five times the
// size of their text) are held for one run at a time beside the tree, never for the whole text.
// A run that pugixml parses as a fragment is balanced; any surprise (a run that fails, an
// unusual prolog or epilog, a fault in a name) sends the parse the whole way, in one piece,
// which also gives the messages and offsets of every fault.
class VEKLightXmlDocumentImpl {
public:
  HRESULT Parse(const char* text, std::size_t size);
  VEKLightXmlParsedElement* Root() const;

  VEKUnicodeString message;
  std::size_t offset = 0;

private:
  using Attribute = VEKLightXmlParsedElement::Attribute;
  class Tree;
  class Builder;

  HRESULT Fail(const char* why, std::size_t where);
  HRESULT ParseWhole(const char* text, std::size_t size);
  // Builds the tree from runs of the text; null when the whole way must be taken.
  std::unique_ptr<Tree> ParseInRuns(const char* text, std::size_t size);

  std::unique_ptr<Tree> tree_;
};

namespace {

// Texts below four runs of the smallest size go the whole way.
constexpr std::size_t SMALLEST_RUN = std::size_t{4} * 1024;
constexpr std::size_t LARGEST_RUN = std::size_t{64} * 1024;
constexpr std::size_t ELEMENT_BLOCK = 128;
constexpr std::size_t ATTRIBUTE_BLOCK = 256;
constexpr int RUN_ATTEMPTS = 8;
constexpr unsigned PARSE_OPTIONS = pugi::parse_default | pugi::parse_fragment;

pugi::xml_node NextElementSibling(pugi::xml_node node) {
  do {
    node = node.next_sibling();
  } while (node && node.type() != pugi::node_element);
  return node;
}

pugi::xml_node FirstElementChild(const pugi::xml_node& node) {
  pugi::xml_node child = node.first_child();
  return (child && child.type() != pugi::node_element) ? NextElementSibling(child) : child;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::uint64_t Load8(const char* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

std::uint32_t Load4(const char* p) {
  std::uint32_t word = 0;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// True when the `size` bytes at `a` and `b` are the same, for sizes up to 24, by two or three
// overlapping loads on each side.
bool SameBytes(const char* a, const char* b, std::size_t size) {
  if (size >= 8) {
    const std::uint64_t middle = size > 16 ? Load8(a + 8) ^ Load8(b + 8) : 0;
    return ((Load8(a) ^ Load8(b)) | (Load8(a + size - 8) ^ Load8(b + size - 8)) | middle) == 0;
  }
  if (size >= 4) {
    return ((Load4(a) ^ Load4(b)) | (Load4(a + size - 4) ^ Load4(b + size - 4))) == 0;
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) {
      return false;
    }
  }
  return true;
}

// True when the C string `name`, of which `readable` bytes may be read, holds exactly the bytes
// of `text`, which holds no null byte.
bool SameName(const char* name, std::size_t readable, const VEKUnicodeString& text) {
  const char* bytes = text.ToUtf8();
  const std::size_t size = text.GetSizeInBytes();
  if (size < readable && size <= 24) {
    return SameBytes(name, bytes, size) && name[size] == '\0';
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (name[i] != bytes[i]) {
      return false; // also at the end of `name`
    }
  }
  return name[size] == '\0';
}

// Bytes that may go on a run of plain XML text: every ASCII character from the blank up, tab,
// line feed and carriage return. The null that ends a C string may not.
struct PlainText {
  bool of[256] = {};
  constexpr PlainText() {
    for (int c = 0x20; c < 0x80; ++c) {
      of[c] = true;
    }
    of[static_cast<unsigned char>('\t')] = true;
    of[static_cast<unsigned char>('\n')] = true;
    of[static_cast<unsigned char>('\r')] = true;
  }
};
constexpr PlainText PLAIN_TEXT;

// The length of the C string `value` when it is XML text, else npos. ASCII is checked on the
// way; anything else by the full check.
std::size_t TextLength(const char* value) {
  const char* p = value;
  while (PLAIN_TEXT.of[static_cast<unsigned char>(*p)]) {
    ++p;
  }
  if (*p == '\0') {
    return static_cast<std::size_t>(p - value);
  }
  const std::size_t size = static_cast<std::size_t>(p - value) + std::strlen(p);
  return VEKIsXmlText(value, size) ? size : std::string_view::npos;
}

// Loads `size` bytes at `text` into `document`; pugixml's own out-of-memory becomes bad_alloc.
pugi::xml_parse_result Load(pugi::xml_document& document, const char* text, std::size_t size) {
  const pugi::xml_parse_result result =
      document.load_buffer(text, size, PARSE_OPTIONS, pugi::encoding_utf8);
  if (result.status == pugi::status_out_of_memory) {
    throw std::bad_alloc();
  }
  return result;
}

const char* Find(const char* from, const char* end, const char* what) {
  const std::size_t length = std::strlen(what);
  const char* found =
      std::search(from, end, what, what + length); // short words, in texts read once
  return found == end ? nullptr : found;
}

// The end of the tag that starts at `p` (the position of its '>'), past quoted values; null when
// the text ends first.
const char* TagEnd(const char* p, const char* end) {
  for (; p < end; ++p) {
    if (*p == '"' || *p == '\'') {
      const void* close = std::memchr(p + 1, *p, static_cast<std::size_t>(end - p - 1));
      if (close == nullptr) {
        return nullptr;
      }
      p = static_cast<const char*>(close);
    } else if (*p == '>') {
      return p;
    }
  }
  return nullptr;
}

// The '>' that ends the root's start tag, after a prolog of blanks, processing instructions,
// comments and a document type without internal subset; null for anything else.
const char* RootStartTagEnd(const char* text, const char* end) {
  const char* p = text;
  for (;;) {
    while (p < end && IsBlank(*p)) {
      ++p;
    }
    if (end - p < 2 || *p != '<') {
      return nullptr;
    }
    if (p[1] == '?') {
      const char* close = Find(p + 2, end, "?>");
      if (close == nullptr) {
        return nullptr;
      }
      p = close + 2;
    } else if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
      const char* close = Find(p + 4, end, "-->");
      if (close == nullptr) {
        return nullptr;
      }
      p = close + 3;
    } else if (end - p >= 9 && std::memcmp(p, "<!DOCTYPE", 9) == 0) {
      const char* close = TagEnd(p + 9, end);
      if (close == nullptr || std::find(p, close, '[') != close) {
        return nullptr;
      }
      p = close + 1;
    } else if (p[1] == '!' || p[1] == '/') {
      return nullptr;
    } else {
      const char* close = TagEnd(p + 1, end);
      return (close == nullptr || close[-1] == '/') ? nullptr : close;
    }
  }
}

// True when [p, end) holds only blanks, comments and processing instructions.
bool IsEpilog(const char* p, const char* end) {
  for (;;) {
    while (p < end && IsBlank(*p)) {
      ++p;
    }
    if (p == end) {
      return true;
    }
    const char* close = nullptr;
    if (end - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
      close = Find(p + 4, end, "-->");
      p = close == nullptr ? nullptr : close + 3;
    } else if (end - p >= 2 && std::memcmp(p, "<?", 2) == 0) {
      close = Find(p + 2, end, "?>");
      p = close == nullptr ? nullptr : close + 2;
    }
    if (close == nullptr) {
      return false;
    }
  }
}

// True when "<!DOCTYPE" appears in [p, end); a '!' is rare outside comments, so that the search
// mostly runs at memchr's pace.
bool HasDocumentType(const char* begin, const char* end) {
  const std::string_view word = "<!DOCTYPE";
  for (const char* p = begin;;) {
    const auto* mark =
        static_cast<const char*>(std::memchr(p, '!', static_cast<std::size_t>(end - p)));
    if (mark == nullptr) {
      return false;
    }
    if (mark > begin && static_cast<std::size_t>(end - mark) >= word.size() - 1 &&
        std::string_view(mark - 1, word.size()) == word) {
      return true;
    }
    p = mark + 1;
  }
}

// The name of the first element that starts in [p, end), or an empty view.
std::string_view FirstTagName(const char* p, const char* end) {
  for (; p < end - 1; ++p) {
    p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
    if (p == nullptr || p >= end - 1) {
      break;
    }
    if (p[1] != '/' && p[1] != '!' && p[1] != '?') {
      const char* name = p + 1;
      const char* stop = name;
      while (stop < end && !IsBlank(*stop) && *stop != '>' && *stop != '/') {
        ++stop;
      }
      return std::string_view(name, static_cast<std::size_t>(stop - name));
    }
  }
  return std::string_view();
}

// Where a run may end, at or beyond `target`: just after an end tag that another tag follows,
// of `tag` (the name of the run's first element, whose siblings are likely alike) when `tag` is
// not empty. `end` when there is none.
const char* RunEnd(const char* target, const char* end, std::string_view tag) {
  const char* p = target;
  while (p < end) {
    const auto* open =
        static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
    if (open == nullptr || end - open < 2) {
      return end;
    }
    p = open + 1;
    if (open[1] != '/') {
      continue;
    }
    const auto* close =
        static_cast<const char*>(std::memchr(open, '>', static_cast<std::size_t>(end - open)));
    if (close == nullptr) {
      return end;
    }
    const std::string_view name(open + 2, static_cast<std::size_t>(close - open - 2));
    if (!tag.empty() && (name.substr(0, tag.size()) != tag ||
                         !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(tag.size()),
                                      name.end(), IsBlank))) {
      continue;
    }
    const char* next = close + 1;
    while (next < end && IsBlank(*next)) {
      ++next;
    }
    if (next < end - 1 && *next == '<' && next[1] != '/') {
      return close + 1;
    }
  }
  return end;
}

} // namespace

// The storage of a parsed tree: elements and attributes in blocks that never move, and the
// names, each kept once.
class VEKLightXmlDocumentImpl::Tree {
public:
  Tree() = default;
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;
  // Elements own nothing, and attributes only their long values: unless there are some, the
  // blocks go without a pass over what they hold.
  ~Tree() {
    for (Block<VEKLightXmlParsedElement>& block : elements_) {
      ::operator delete(block.items);
    }
    for (Block<Attribute>& block : attributes_) {
      for (std::size_t i = 0; i < block.used && longValues_ != 0; ++i) {
        block.items[i].~Attribute();
      }
      ::operator delete(block.items);
    }
  }

  VEKLightXmlParsedElement* NewElement() {
    if (elements_.empty() || elements_.back().used == elements_.back().capacity) {
      AddBlock(elements_, ELEMENT_BLOCK);
    }
    Block<VEKLightXmlParsedElement>& block = elements_.back();
    auto* element = new (block.items + block.used) VEKLightXmlParsedElement();
    ++block.used;
    return element;
  }

  // Appends an attribute to the run of `count` attributes that starts at `run` (set here for
  // the first), keeping the run side by side: a full block hands the run on to a new one.
  void Append(Attribute*& run, std::size_t count, const VEKUnicodeString* name, const char* value,
              std::size_t size) {
    if (attributes_.empty() || attributes_.back().used == attributes_.back().capacity) {
      AddBlock(attributes_, std::max(ATTRIBUTE_BLOCK, 2 * (count + 1)));
      if (count != 0) {
        Block<Attribute>& old = attributes_[attributes_.size() - 2];
        Block<Attribute>& fresh = attributes_.back();
        for (std::size_t i = 0; i < count; ++i) {
          new (fresh.items + i) Attribute(std::move(run[i]));
          run[i].~Attribute();
        }
        old.used -= count;
        fresh.used = count;
        run = fresh.items;
      }
    }
    Block<Attribute>& block = attributes_.back();
    Attribute* slot = block.items + block.used;
    new (slot) Attribute{name, VEKUnicodeString(value, size)};
    ++block.used;
    // A value whose bytes lie outside the string itself owns heap memory.
    const char* bytes = slot->value.ToUtf8();
    const auto* inside = reinterpret_cast<const char*>(&slot->value);
    longValues_ += (bytes < inside || bytes >= inside + sizeof slot->value) ? 1 : 0;
    if (count == 0) {
      run = slot;
    }
  }

  // The one text of `name`; `added` tells whether it is new to the tree.
  const VEKUnicodeString* Name(const char* name, bool& added) {
    const auto found = index_.find(std::string_view(name));
    if (found != index_.end()) {
      added = false;
      return found->second;
    }
    names_.emplace_back(name);
    const VEKUnicodeString* text = &names_.back();
    try {
      index_.emplace(std::string_view(text->ToUtf8(), text->GetSizeInBytes()), text);
    } catch (...) {
      names_.pop_back();
      throw;
    }
    added = true;
    return text;
  }

  VEKLightXmlParsedElement* root = nullptr;

private:
  template <typename T> struct Block {
    T* items;
    std::size_t used;
    std::size_t capacity;
  };
  template <typename T> static void AddBlock(std::vector<Block<T>>& blocks, std::size_t capacity) {
    if (blocks.size() == blocks.capacity()) {
      blocks.reserve(2 * blocks.size() + 16); // first, so that the push below cannot throw
    }
    blocks.push_back(Block<T>{static_cast<T*>(::operator new(capacity * sizeof(T))), 0, capacity});
  }

  std::vector<Block<VEKLightXmlParsedElement>> elements_;
  std::vector<Block<Attribute>> attributes_;
  std::size_t longValues_ = 0;
  std::deque<VEKUnicodeString> names_;
  std::unordered_map<std::string_view, const VEKUnicodeString*> index_;
};

// Adds elements from pugixml's nodes to a tree, checking what pugixml lets through: names with
// characters that XML names may not hold, values that are not XML text, repeated attributes.
class VEKLightXmlDocumentImpl::Builder {
public:
  explicit Builder(Tree& tree) : tree_(tree) {}

  // The first fault met, at the start tag of its element.
  const char* why = nullptr;
  std::size_t where = 0;

  // Adds `node` (an element) and its descendants, in document order and without recursion, as
  // the next child of `parent` after `previous` (none: the first; no parent: the root); `base`
  // is the offset of pugixml's text in the parsed one. Gives the element, null at the first
  // fault.
  VEKLightXmlParsedElement* AddTree(const pugi::xml_node& node, VEKLightXmlParsedElement* parent,
                                    VEKLightXmlParsedElement* previous, std::size_t base) {
    // pugixml parses in place: a name's offset in its text is its distance from the start.
    buffer_ = node.name() - node.offset_debug();
    VEKLightXmlParsedElement* top = AddElement(node, parent, previous, 0, base);
    if (top == nullptr) {
      return nullptr;
    }
    // Each frame is an open element: the next child to visit, and the last child added.
    frames_.clear();
    frames_.push_back(Frame{FirstElementChild(node), top, nullptr});
    while (!frames_.empty()) {
      Frame& frame = frames_.back();
      if (!frame.next) {
        frames_.pop_back();
        continue;
      }
      const pugi::xml_node child = frame.next;
      frame.next = NextElementSibling(child);
      frame.last = AddElement(child, frame.element, frame.last, frames_.size(), base);
      if (frame.last == nullptr) {
        return nullptr;
      }
      frames_.push_back(Frame{FirstElementChild(child), frame.last, nullptr}); // moves `frame`
    }
    return top;
  }

private:
  struct Frame {
    pugi::xml_node next;
    VEKLightXmlParsedElement* element;
    VEKLightXmlParsedElement* last;
  };

  bool Fault(const char* reason, const pugi::xml_node& node, std::size_t base) {
    why = reason;
    where = base + static_cast<std::size_t>(node.offset_debug());
    return false;
  }

  // The tree's text of a name, of which `readable` bytes may be read (pugixml's text goes on
  // after it); names met again at the same depth and place are found without a search. Null
  // for a name that is not an XML name.
  const VEKUnicodeString* Name(const char* name, std::size_t readable, std::size_t depth,
                               std::size_t place) {
    const VEKUnicodeString*& recent = recent_[depth % RECENT][std::min(place, RECENT - 1)];
    if (recent != nullptr && SameName(name, readable, *recent)) {
      return recent;
    }
    recent = NewName(name);
    return recent;
  }

  [[gnu::noinline]] const VEKUnicodeString* NewName(const char* name) {
    bool added = false;
    const VEKUnicodeString* text = tree_.Name(name, added);
    if (added && !VEKIsXmlName(text->ToUtf8(), text->GetSizeInBytes())) {
      return nullptr; // the fault ends the parse; the tree goes with it
    }
    return text;
  }

  VEKLightXmlParsedElement* AddElement(const pugi::xml_node& node, VEKLightXmlParsedElement* parent,
                                       VEKLightXmlParsedElement* previous, std::size_t depth,
                                       std::size_t base) {
    const pugi::xml_attribute first = node.first_attribute();
    const char* tagName = node.name();
    // The tag's bytes run up to the first attribute's name, when there is one.
    const std::size_t tagBytes = first && first.name() > tagName
                                     ? static_cast<std::size_t>(first.name() - tagName)
                                     : std::size_t{0};
    const VEKUnicodeString* tag = Name(tagName, tagBytes, depth, 0);
    if (tag == nullptr) {
      Fault("Invalid character in a tag name", node, base);
      return nullptr;
    }
    VEKLightXmlParsedElement* element = tree_.NewElement();
    element->tagName_ = tag;
    element->offset_ = base + static_cast<std::size_t>(tagName - buffer_);
    Attribute* attributes = nullptr;
    std::size_t count = 0;
    for (pugi::xml_attribute attribute = first; attribute; attribute = attribute.next_attribute()) {
      // An attribute's name runs up to its value.
      const char* attributeName = attribute.name();
      const char* value = attribute.value();
      const std::size_t nameBytes =
          value > attributeName ? static_cast<std::size_t>(value - attributeName) : 0;
      const VEKUnicodeString* name = Name(attributeName, nameBytes, depth, count + 1);
      const std::size_t size = TextLength(value);
      if (name == nullptr || size == std::string_view::npos) {
        Fault("Invalid character in an attribute", node, base);
        return nullptr;
      }
      tree_.Append(attributes, count++, name, value, size);
    }
    element->attributes_ = attributes;
    element->attributeCount_ = static_cast<std::uint32_t>(count);
    if (HasDuplicate(attributes, count)) {
      Fault("Duplicate attribute", node, base);
      return nullptr;
    }
    if (parent == nullptr) {
      tree_.root = element;
    } else if (previous == nullptr) {
      parent->firstChild_ = element;
    } else {
      previous->nextSibling_ = element;
    }
    return element;
  }

  // Names are kept once, so that two attributes of one name share the text.
  bool HasDuplicate(const Attribute* attributes, std::size_t count) {
    if (count <= 16) {
      for (std::size_t i = 1; i < count; ++i) {
        for (std::size_t j = 0; j < i; ++j) {
          if (attributes[i].name == attributes[j].name) {
            return true;
          }
        }
      }
      return false;
    }
    names_.clear();
    for (std::size_t i = 0; i < count; ++i) {
      names_.push_back(attributes[i].name);
    }
    std::sort(names_.begin(), names_.end());
    return std::adjacent_find(names_.begin(), names_.end()) != names_.end();
  }

  static constexpr std::size_t RECENT = 8;

  Tree& tree_;
  const char* buffer_ = nullptr; // the start of pugixml's text of the nodes being added
  std::vector<Frame> frames_;
  std::vector<const VEKUnicodeString*> names_;
  const VEKUnicodeString* recent_[RECENT][RECENT] = {};
};

VEKLightXmlParsedElement* VEKLightXmlDocumentImpl::Root() const {
  return tree_ ? tree_->root : nullptr;
}

HRESULT VEKLightXmlDocumentImpl::Fail(const char* why, std::size_t where) {
  tree_.reset();
  message = VEKUnicodeString(why);
  offset = where;
  return E_FAIL;
}

HRESULT VEKLightXmlDocumentImpl::Parse(const char* text, std::size_t size) {
  tree_.reset();
  message = VEKUnicodeString();
  offset = 0;

  // pugixml would take a null character for the end of the text and ignore what follows.
  if (const void* null = std::memchr(text, '\0', size)) {
    return Fail("Null character in the text",
                static_cast<std::size_t>(static_cast<const char*>(null) - text));
  }
  if (size >= 4 * SMALLEST_RUN) {
    if (std::unique_ptr<Tree> tree = ParseInRuns(text, size)) {
      tree_ = std::move(tree);
      return S_OK;
    }
  }
  return ParseWhole(text, size);
}

HRESULT VEKLightXmlDocumentImpl::ParseWhole(const char* text, std::size_t size) {
  // As a fragment, pugixml keeps the text outside the document element, which is refused
  // below, instead of dropping it.
  pugi::xml_document document;
  const pugi::xml_parse_result result = Load(document, text, size);
  if (!result) {
    // pugixml may place the offset one past the end of the text.
    return Fail(result.description(), std::min(static_cast<std::size_t>(result.offset), size));
  }

  // Without any element the text is no document at all; otherwise the first text or second
  // element outside the document element is the fault.
  pugi::xml_node root;
  pugi::xml_node stray;
  for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
    const bool isText = node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
    const bool isElement = node.type() == pugi::node_element;
    if (!stray && (isText || (isElement && root))) {
      stray = node;
    }
    if (isElement && !root) {
      root = node;
    }
  }
  if (!root) {
    return Fail("No document element found", size);
  }
  if (stray) {
    return Fail(stray.type() == pugi::node_element ? "More than one document element"
                                                   : "Text outside the document element",
                stray.offset_debug());
  }

  // The tree is built aside and kept only once complete: a fault or an allocation failure
  // leaves none.
  auto tree = std::make_unique<Tree>();
  Builder builder(*tree);
  if (builder.AddTree(root, nullptr, nullptr, 0) == nullptr) {
    return Fail(builder.why, builder.where);
  }
  tree_ = std::move(tree);
  return S_OK;
}

std::unique_ptr<VEKLightXmlDocumentImpl::Tree>
VEKLightXmlDocumentImpl::ParseInRuns(const char* text, std::size_t size) {
  const char* const end = text + size;
  // The root's start tag, read with the prolog as an empty element.
  const char* startEnd = RootStartTagEnd(text, end);
  if (startEnd == nullptr) {
    return nullptr;
  }
  std::string head(text, static_cast<std::size_t>(startEnd - text));
  head += "/>";
  pugi::xml_document document;
  if (!Load(document, head.data(), head.size())) {
    return nullptr;
  }
  pugi::xml_node root;
  for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata ||
        (node.type() == pugi::node_element && root)) {
      return nullptr;
    }
    if (node.type() == pugi::node_element) {
      root = node;
    }
  }
  if (!root || root.first_child()) {
    return nullptr;
  }
  // The root's end tag: the last one of its name, with blanks, comments and processing
  // instructions only after it.
  const std::string closing = "</" + std::string(root.name());
  const std::string_view whole(text, size);
  const std::size_t found = whole.rfind(closing);
  if (found == std::string_view::npos || found <= static_cast<std::size_t>(startEnd - text)) {
    return nullptr;
  }
  const char* const endTag = text + found;
  const char* p = endTag + closing.size();
  while (p < end && IsBlank(*p)) {
    ++p;
  }
  if (p == end || *p != '>' || !IsEpilog(p + 1, end)) {
    return nullptr;
  }

  auto tree = std::make_unique<Tree>();
  Builder builder(*tree);
  if (builder.AddTree(root, nullptr, nullptr, 0) == nullptr) {
    return nullptr;
  }
  document.reset();
  head = std::string();

  // The children, a run at a time.
  const std::size_t runSize = std::clamp(size / 32, SMALLEST_RUN, LARGEST_RUN);
  VEKLightXmlParsedElement* const parent = tree->root;
  VEKLightXmlParsedElement* previous = nullptr;
  const char* from = startEnd + 1;
  while (from < endTag) {
    // A run that does not parse may have been cut inside an element: a few later ends are
    // tried, the likely ones first, before the whole way is taken.
    const std::string_view tag = FirstTagName(from, endTag);
    const char* to = endTag - from <= static_cast<std::ptrdiff_t>(runSize)
                         ? endTag
                         : RunEnd(from + runSize, endTag, tag);
    for (int attempt = 1;; ++attempt) {
      if (Load(document, from, static_cast<std::size_t>(to - from))) {
        break;
      }
      if (to == endTag || attempt == RUN_ATTEMPTS) {
        return nullptr;
      }
      to = RunEnd(to, endTag, attempt < RUN_ATTEMPTS / 2 ? tag : std::string_view());
    }
    // pugixml lets a document type through at the top of a text, which a run is not.
    if (HasDocumentType(from, to)) {
      return nullptr;
    }
    const auto base = static_cast<std::size_t>(from - text);
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
      if (node.type() == pugi::node_element) {
        previous = builder.AddTree(node, parent, previous, base);
        if (previous == nullptr) {
          return nullptr;
        }
      }
    }
    from = to;
  }
  return tree;
}

ChildPosition VEKLightXmlParsedElement::GetFirstChildPosition() const {
  return reinterpret_cast<ChildPosition>(firstChild_);
}

VEKLightXmlElementItf* VEKLightXmlParsedElement::GetNextChild(ChildPosition& position) const {
  auto* child = reinterpret_cast<VEKLightXmlParsedElement*>(position);
  if (child != nullptr) {
    position = reinterpret_cast<ChildPosition>(child->nextSibling_);
  }
  return child;
}

const VEKUnicodeString& VEKLightXmlParsedElement::GetTagName() const {
  return *tagName_;
}

const VEKUnicodeString& VEKLightXmlParsedElement::GetAttribute(const VEKUnicodeString& name) const {
  for (std::uint32_t i = 0; i < attributeCount_; ++i) {
    if (*attributes_[i].name == name) {
      return attributes_[i].value;
    }
  }
  return VEKEmptyString();
}

int VEKLightXmlParsedElement::GetAttributeCount() const {
  return static_cast<int>(attributeCount_);
}

const VEKUnicodeString& VEKLightXmlParsedElement::GetAttributeName(int i) const {
  return (i >= 0 && static_cast<std::uint32_t>(i) < attributeCount_) ? *attributes_[i].name
                                                                     : VEKEmptyString();
}

const VEKUnicodeString& VEKLightXmlParsedElement::GetAttributeValue(int i) const {
  return (i >= 0 && static_cast<std::uint32_t>(i) < attributeCount_) ? attributes_[i].value
                                                                     : VEKEmptyString();
}

VEKLightXmlDocument::VEKLightXmlDocument() : impl_(new VEKLightXmlDocumentImpl) {}
VEKLightXmlDocument::~VEKLightXmlDocument() = default;
VEKLightXmlDocument::VEKLightXmlDocument(VEKLightXmlDocument&& other) noexcept = default;
VEKLightXmlDocument& VEKLightXmlDocument::operator=(VEKLightXmlDocument&& other) noexcept = default;

HRESULT VEKLightXmlDocument::Parse(const char* text, std::size_t size) {
  if (text == nullptr && size != 0) {
    return E_INVALIDARG;
  }
  if (!impl_) {
    impl_ = std::make_unique<VEKLightXmlDocumentImpl>();
  }
  return impl_->Parse(text == nullptr ? "" : text, size);
}

HRESULT VEKLightXmlDocument::Parse(const VEKUnicodeString& text) {
  return Parse(text.ToUtf8(), text.GetSizeInBytes());
}

VEKLightXmlParsedElement* VEKLightXmlDocument::GetRoot() const {
  return impl_ ? impl_->Root() : nullptr;
}

const VEKUnicodeString& VEKLightXmlDocument::GetErrorMessage() const {
  return impl_ ? impl_->message : VEKEmptyString();
}

std::size_t VEKLightXmlDocument::GetErrorOffset() const {
  return impl_ ? impl_->offset : 0;
}
