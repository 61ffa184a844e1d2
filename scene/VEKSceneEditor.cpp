// SPDX-License-Identifier: MIT
#include "VEKSceneEditor.h"

#include "VEKOrvoLightServices.h"
#include "VEKXmlWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Where the raw bytes come from: the caller's text, a second handle on the file read in order,
// or the caller's file read by offset.
struct VEKSceneEditor::Source {
  const std::string* text = nullptr;
  std::FILE* file = nullptr; // ours: closed at the end
  int descriptor = -1;       // the caller's, read by offset from `base`
  std::uint64_t base = 0;
  std::uint64_t position = 0; // where `file` stands
  std::string error;

  ~Source() {
    if (file != nullptr) {
      std::fclose(file);
    }
  }

  // Reads up to `size` bytes at `offset` into `to`: how many, 0 at the end, -1 on a failure.
  long Read(std::uint64_t offset, char* to, std::size_t size) {
    if (text != nullptr) {
      if (offset >= text->size()) {
        return 0;
      }
      const std::size_t count = std::min<std::size_t>(size, text->size() - offset);
      std::memcpy(to, text->data() + offset, count);
      return static_cast<long>(count);
    }
    if (descriptor >= 0) {
      ssize_t count;
      do {
        count = ::pread(descriptor, to, size, static_cast<off_t>(base + offset));
      } while (count < 0 && errno == EINTR);
      if (count < 0) {
        error = std::strerror(errno);
      }
      return static_cast<long>(count);
    }
    if (offset != position && fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) {
      error = std::strerror(errno);
      return -1;
    }
    const std::size_t count = std::fread(to, 1, size, file);
    position = offset + count;
    if (count == 0 && std::ferror(file)) {
      error = std::strerror(errno);
      return -1;
    }
    return static_cast<long>(count);
  }

  // The descriptor to copy from by offset, and the offset of byte 0 there; -1 for a text.
  int Descriptor(std::uint64_t& start) const {
    start = descriptor >= 0 ? base : 0;
    return descriptor >= 0 ? descriptor : file != nullptr ? fileno(file) : -1;
  }
};

// Where the output goes: a file, a text, or nowhere (a dry run).
// Stretches of at least this many bytes are copied file to file by the kernel.
constexpr std::uint64_t DIRECT_COPY_S = std::uint64_t{256} * 1024;

struct VEKSceneEditor::Sink {
  std::FILE* file = nullptr;
  std::string* text = nullptr;
  std::string error;

  // False for a dry run, which writes nothing.
  bool Wants() const { return file != nullptr || text != nullptr; }

  bool Write(const char* data, std::size_t size) {
    if (text != nullptr) {
      text->append(data, size);
    } else if (file != nullptr && size != 0 && std::fwrite(data, 1, size, file) != size) {
      error = std::strerror(errno);
      return false;
    }
    return true;
  }
  bool Flush() {
    if (file != nullptr && std::fflush(file) != 0) {
      error = std::strerror(errno);
      return false;
    }
    return true;
  }

  // Copies bytes [from, to) of the file `in` (from `start` on) straight from file to file in the
  // kernel, as the stretches between rewritten elements are nearly the whole scene and a copy
  // through a buffer costs a read and a write of each byte: how far it came. Gives `from` when
  // the two files cannot be copied so (a pipe, a device): the caller copies through a buffer.
  std::uint64_t CopyRange(int in, std::uint64_t start, std::uint64_t from, std::uint64_t to) {
    // A short stretch goes through the buffer: a flush and a call of its own would cost more.
    if (file == nullptr || in < 0 || to <= from || to - from < DIRECT_COPY_S || !Flush()) {
      return from;
    }
    auto offset = static_cast<off_t>(start + from);
    std::uint64_t at = from;
    while (at < to) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(to - at, std::uint64_t{1} << 30));
      const ssize_t count = ::copy_file_range(in, &offset, fileno(file), nullptr, want, 0);
      if (count <= 0) {
        if (count < 0 && errno == EINTR) {
          continue;
        }
        break; // the buffer's way goes on from here and reports a real failure
      }
      at += static_cast<std::uint64_t>(count);
    }
    return at;
  }
};

namespace {

const VEKUnicodeString* const GENERAL_OWNED_S[] = {&XSI_TYPE_S, &VISIBLE_S, &SELECTABLE_S};
const VEKUnicodeString* const SURFACE_OWNED_S[] = {&XSI_TYPE_S};
const VEKUnicodeString* const LINE_OWNED_S[] = {&XSI_TYPE_S, &LINE_TYPE_S, &THICKNESS_S};
const VEKUnicodeString* const POINT_OWNED_S[] = {&SYMBOL_TYPE_S};

// A list of attribute names.
struct Owned {
  const VEKUnicodeString* const* names = nullptr;
  std::size_t count = 0;
  template <std::size_t N>
  explicit Owned(const VEKUnicodeString* const (&list)[N]) : names(list), count(N) {}
  Owned() = default;
};

// The attributes that the converter of `kind` reads and writes.
Owned OwnedOf(VEKAttributeKind kind) {
  switch (kind) {
  case VEKAttributeKind::General:
    return Owned(GENERAL_OWNED_S);
  case VEKAttributeKind::Surface:
    return Owned(SURFACE_OWNED_S);
  case VEKAttributeKind::Line:
    return Owned(LINE_OWNED_S);
  case VEKAttributeKind::Point:
    return Owned(POINT_OWNED_S);
  }
  return Owned();
}

// The type attribute's value of `kind`; null for points, which have none.
const VEKUnicodeString* TypeOf(VEKAttributeKind kind) {
  switch (kind) {
  case VEKAttributeKind::General:
    return &GENERAL_ATTRIBUTES_TYPE_S;
  case VEKAttributeKind::Surface:
    return &SURFACE_ATTRIBUTES_TYPE_S;
  case VEKAttributeKind::Line:
    return &LINE_ATTRIBUTES_TYPE_S;
  case VEKAttributeKind::Point:
    break;
  }
  return nullptr;
}

bool SameRecord(const VEKVisPropertiesValues& a, const VEKVisPropertiesValues& b) {
  unsigned int a1 = 0, a2 = 0, a3 = 0, b1 = 0, b2 = 0, b3 = 0;
  if (a.GetColor(a1, a2, a3) != b.GetColor(b1, b2, b3) || a1 != b1 || a2 != b2 || a3 != b3) {
    return false;
  }
  a1 = b1 = 0;
  if (a.GetOpacity(a1) != b.GetOpacity(b1) || a1 != b1) {
    return false;
  }
  a1 = b1 = 0;
  if (a.GetLineType(a1) != b.GetLineType(b1) || a1 != b1) {
    return false;
  }
  a1 = b1 = 0;
  if (a.GetWidth(a1) != b.GetWidth(b1) || a1 != b1) {
    return false;
  }
  VEKSymbolType symbolA = VEK_SYMBOL_DOT, symbolB = VEK_SYMBOL_DOT;
  if (a.GetSymbolType(symbolA) != b.GetSymbolType(symbolB) || symbolA != symbolB) {
    return false;
  }
  VEKShowAttribut showA = VEK_SHOW, showB = VEK_SHOW;
  if (a.GetShowAttr(showA) != b.GetShowAttr(showB) || showA != showB) {
    return false;
  }
  VEKPickAttribut pickA = VEK_PICK, pickB = VEK_PICK;
  if (a.GetPickAttr(pickA) != b.GetPickAttr(pickB) || pickA != pickB) {
    return false;
  }
  for (int type = 0; type < VEK_PROPERTY_TYPE_COUNT; ++type) {
    a1 = b1 = 0;
    const auto property = static_cast<VEKVisPropertyType>(type);
    if (a.GetInheritance(property, a1) != b.GetInheritance(property, b1) || a1 != b1) {
      return false;
    }
  }
  return true;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool Equals(const std::string& text, std::size_t begin, std::size_t end, const char* word) {
  const std::size_t size = std::strlen(word);
  return end - begin == size && text.compare(begin, size, word) == 0;
}

bool StartsAt(const std::string& text, std::size_t at, const char* word) {
  return text.compare(at, std::strlen(word), word) == 0;
}

// The attribute of `element` named `name`, or null: an attribute's presence, not its text.
const VEKUnicodeString* WrittenValue(const VEKLightXmlElement& element,
                                     const VEKUnicodeString& name) {
  for (int i = 0; i < element.GetAttributeCount(); ++i) {
    if (element.GetAttributeName(i) == name) {
      return &element.GetAttributeValue(i);
    }
  }
  return nullptr;
}

// Appends `value` as the text of an attribute quoted with `quote`.
void AppendEscaped(const VEKUnicodeString& value, char quote, std::string& out) {
  const char* p = value.ToUtf8();
  for (std::size_t i = 0; i < value.GetSizeInBytes(); ++i) {
    switch (p[i]) {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '\t':
      out += "&#9;";
      break;
    case '\n':
      out += "&#10;";
      break;
    case '\r':
      out += "&#13;";
      break;
    case '"':
      out += quote == '"' ? "&quot;" : "\"";
      break;
    case '\'':
      out += quote == '\'' ? "&apos;" : "'";
      break;
    default:
      out += p[i];
    }
  }
}

// The end of the tag starting at `at` (just past its '>'), quotes followed; npos if none.
std::size_t TagEnd(const std::string& text, std::size_t at) {
  char quote = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      quote = c == quote ? '\0' : quote;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::string::npos;
}

// Past the `close` that follows `at`; npos if none.
std::size_t Past(const std::string& text, std::size_t at, const char* close) {
  const std::size_t found = text.find(close, at);
  return found == std::string::npos ? found : found + std::strlen(close);
}

// What the content of an element holds: its first child element named Color, and whether a
// reference to an entity other than the predefined five stands anywhere in its text.
struct ContentScan {
  std::size_t colourBegin = std::string::npos;
  std::size_t colourEnd = std::string::npos;
  bool entity = false;
};

// Scans the content [begin, end) of a well-formed element; false when it is not as expected.
bool ScanContent(const std::string& text, std::size_t begin, std::size_t end, ContentScan& scan) {
  std::size_t depth = 0;
  bool inColour = false;
  std::size_t i = begin;
  while (i < end) {
    const char c = text[i];
    if (c == '&') {
      const std::size_t semicolon = text.find(';', i);
      if (semicolon == std::string::npos || semicolon >= end) {
        return false;
      }
      if (text[i + 1] != '#' && !Equals(text, i + 1, semicolon, "lt") &&
          !Equals(text, i + 1, semicolon, "gt") && !Equals(text, i + 1, semicolon, "amp") &&
          !Equals(text, i + 1, semicolon, "apos") && !Equals(text, i + 1, semicolon, "quot")) {
        scan.entity = true;
      }
      i = semicolon + 1;
      continue;
    }
    if (c != '<') {
      ++i;
      continue;
    }
    std::size_t next;
    if (StartsAt(text, i, "<!--")) {
      next = Past(text, i + 4, "-->");
    } else if (StartsAt(text, i, "<![CDATA[")) {
      next = Past(text, i + 9, "]]>");
    } else if (StartsAt(text, i, "<?")) {
      next = Past(text, i + 2, "?>");
    } else if (StartsAt(text, i, "</")) {
      next = Past(text, i + 2, ">");
      if (depth == 0) {
        return false;
      }
      if (--depth == 0 && inColour) {
        scan.colourEnd = next;
        inColour = false;
      }
    } else {
      next = TagEnd(text, i + 1);
      if (next == std::string::npos) {
        return false;
      }
      const bool empty = text[next - 2] == '/';
      std::size_t name = i + 1;
      while (name < next && !IsBlank(text[name]) && text[name] != '/' && text[name] != '>') {
        ++name;
      }
      if (depth == 0 && scan.colourBegin == std::string::npos &&
          Equals(text, i + 1, name, COLOR_S.ToUtf8())) {
        scan.colourBegin = i;
        if (empty) {
          scan.colourEnd = next;
        } else {
          inColour = true;
        }
      }
      if (!empty) {
        ++depth;
      }
    }
    if (next == std::string::npos || next > end) {
      return false;
    }
    i = next;
  }
  return depth == 0;
}

} // namespace

VEKSceneEditor::VEKSceneEditor() {
  reader_.SetPaths(true);
}
VEKSceneEditor::~VEKSceneEditor() = default;

bool VEKSceneEditor::Rewrite(VEKAttributeKind kind) {
  const std::string& raw = raw_;
  const VEKUnicodeString& tag = element_.element->GetTagName();
  written_ = VEKLightXmlElement();
  const HRESULT result = VEKWriteAttributes(kind, record_, tag, written_);
  if (FAILED(result)) {
    why_ = "the ";
    why_ += VEKAttributeKindName(kind);
    why_ += " writer refused the record (" + VEKResultName(result) + ")";
    return false;
  }
  // A writer that writes nothing for its record must not take the element's kind away.
  const VEKUnicodeString* type = TypeOf(kind);
  if (type != nullptr && WrittenValue(written_, XSI_TYPE_S) == nullptr) {
    written_.SetAttribute(XSI_TYPE_S, *type);
  }
  colour_.clear();
  const VEKLightXmlElement* colour = written_.GetChildCount() > 0 ? written_.GetChild(0) : nullptr;
  if (colour != nullptr && colour->GetTagName() == COLOR_S &&
      FAILED(VEKWriteXml(*colour, colour_))) {
    why_ = "the writer's colour element cannot be written as XML";
    return false;
  }
  const bool hasColour = !colour_.empty();

  why_ = "its text is not the element that was read";
  const std::size_t startEnd = TagEnd(raw, 1);
  if (startEnd == std::string::npos) {
    return false;
  }
  const bool empty = raw[startEnd - 2] == '/';
  ContentScan scan;
  if (!empty) {
    const std::size_t endTag = raw.rfind('<');
    if (endTag < startEnd || !ScanContent(raw, startEnd, endTag, scan)) {
      return false;
    }
    if (scan.entity) {
      why_ = "its content holds a reference to an entity, which could stand for a colour child";
      return false;
    }
  }

  // The start tag: the raw name, each raw attribute in order with an owned one's value from
  // the writer, then the writer's owned attributes that it lacked.
  const Owned ownedList = OwnedOf(kind);
  const VEKUnicodeString* const* owned = ownedList.names;
  const std::size_t ownedCount = ownedList.count;
  unsigned seen = 0;
  std::size_t i = 1;
  while (i < startEnd && !IsBlank(raw[i]) && raw[i] != '/' && raw[i] != '>') {
    ++i;
  }
  text_.assign(raw, 0, i);
  std::size_t rest = i;
  for (;;) {
    rest = i;
    while (i < startEnd && IsBlank(raw[i])) {
      ++i;
    }
    if (i >= startEnd || raw[i] == '/' || raw[i] == '>') {
      break;
    }
    const std::size_t name = i;
    while (i < startEnd && !IsBlank(raw[i]) && raw[i] != '=') {
      ++i;
    }
    const std::size_t nameEnd = i;
    while (i < startEnd && raw[i] != '"' && raw[i] != '\'') {
      ++i;
    }
    if (i >= startEnd) {
      return false;
    }
    const char quote = raw[i];
    const std::size_t valueEnd = raw.find(quote, i + 1);
    if (valueEnd >= startEnd) {
      return false;
    }
    std::size_t k = 0;
    while (k < ownedCount && !Equals(raw, name, nameEnd, owned[k]->ToUtf8())) {
      ++k;
    }
    if (k == ownedCount) {
      text_.append(raw, rest, valueEnd + 1 - rest);
    } else {
      seen |= 1u << k;
      if (const VEKUnicodeString* value = WrittenValue(written_, *owned[k])) {
        text_.append(raw, rest, i + 1 - rest);
        AppendEscaped(*value, quote, text_);
        text_ += quote;
      }
    }
    i = valueEnd + 1;
  }
  for (std::size_t k = 0; k < ownedCount; ++k) {
    const VEKUnicodeString* value = WrittenValue(written_, *owned[k]);
    if ((seen & (1u << k)) == 0 && value != nullptr) {
      text_ += ' ';
      text_.append(owned[k]->ToUtf8(), owned[k]->GetSizeInBytes());
      text_ += "=\"";
      AppendEscaped(*value, '"', text_);
      text_ += '"';
    }
  }

  // The rest of the start tag and the content, with the colour child replaced, removed or put
  // first.
  if (empty) {
    if (hasColour) {
      text_.append(raw, rest, startEnd - 2 - rest);
      text_ += '>';
      text_ += colour_;
      text_ += "</";
      text_.append(tag.ToUtf8(), tag.GetSizeInBytes());
      text_ += '>';
    } else {
      text_.append(raw, rest, startEnd - rest);
    }
  } else if (scan.colourBegin != std::string::npos) {
    text_.append(raw, rest, scan.colourBegin - rest);
    text_ += colour_;
    text_.append(raw, scan.colourEnd, std::string::npos);
  } else {
    text_.append(raw, rest, startEnd - rest);
    text_ += colour_;
    text_.append(raw, startEnd, std::string::npos);
  }
  return true;
}

VEKSceneEditOutcome VEKSceneEditor::Run(Source& source, Sink& sink, const Callback& callback,
                                        const Observer& observer) {
  VEKSceneEditOutcome outcome;
  buffer_.resize(chunkSize_);
  const std::string& name = reader_.Name();
  std::uint64_t copied = 0;
  // Copies the raw bytes from `copied` up to `to` (to the end for UINT64_MAX).
  auto copy = [&](std::uint64_t to) {
    if (!sink.Wants()) {
      // A dry run: nothing to copy, the place is all that counts.
      copied = to;
      return true;
    }
    std::uint64_t start = 0;
    const int in = source.Descriptor(start);
    const std::uint64_t before = copied;
    if (to != UINT64_MAX) {
      copied = sink.CopyRange(in, start, copied, to);
    } else {
      struct stat status {};
      if (in >= 0 && fstat(in, &status) == 0 && S_ISREG(status.st_mode) &&
          static_cast<std::uint64_t>(status.st_size) > start) {
        copied =
            sink.CopyRange(in, start, copied, static_cast<std::uint64_t>(status.st_size) - start);
      }
    }
    outcome.directBytes += copied - before;
    while (copied < to) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), to - copied));
      const long count = source.Read(copied, buffer_.data(), want);
      if (count < 0 || (count == 0 && to != UINT64_MAX)) {
        outcome.status = VEKSceneEditStatus::Unreadable;
        outcome.message =
            name + ": cannot read: " + (count < 0 ? source.error : "it ended before its end");
        return false;
      }
      if (count == 0) {
        return true;
      }
      if (!sink.Write(buffer_.data(), static_cast<std::size_t>(count))) {
        outcome.status = VEKSceneEditStatus::Unwritable;
        outcome.message = "cannot write the edited scene: " + sink.error;
        return false;
      }
      copied += static_cast<std::uint64_t>(count);
    }
    return true;
  };
  // Reads the element's own bytes into raw_.
  auto readRaw = [&](std::uint64_t from, std::uint64_t to) {
    raw_.resize(static_cast<std::size_t>(to - from));
    std::size_t got = 0;
    while (got < raw_.size()) {
      const long count = source.Read(from + got, &raw_[got], raw_.size() - got);
      if (count <= 0) {
        outcome.status = VEKSceneEditStatus::Unreadable;
        outcome.message =
            name + ": cannot read: " + (count < 0 ? source.error : "it ended before its end");
        return false;
      }
      got += static_cast<std::size_t>(count);
    }
    return true;
  };

  while (reader_.Next(element_)) {
    ++outcome.elements;
    const VEKReadout readout = VEKReadElement(element_.kind, *element_.element);
    record_ = readout.record;
    if (callback) {
      callback(element_, readout, record_);
    }
    if (SameRecord(record_, readout.record)) {
      continue;
    }
    const char* why = nullptr;
    if (element_.nested) {
      why = "it lies inside another attribute element";
    } else if (reader_.Transcoded()) {
      why = "the scene is not in UTF-8, so its places are not its bytes";
    } else {
      // Without a sink the copy goes nowhere: it still reads on to the element in order.
      if (!copy(element_.place.offset) || !readRaw(element_.place.offset, element_.end)) {
        return outcome;
      }
      if (raw_.empty() || raw_[0] == '&') {
        why = "it comes from an entity's replacement text";
      } else if (!Rewrite(element_.kind)) {
        why = why_.c_str();
      }
    }
    if (why != nullptr) {
      outcome.status = VEKSceneEditStatus::NotEditable;
      outcome.place = element_.place;
      outcome.message = name + ": " + (element_.path.empty() ? "the element" : element_.path) +
                        " at line " + std::to_string(element_.place.line) + ", column " +
                        std::to_string(element_.place.column) +
                        " cannot be rewritten in place: " + why;
      return outcome;
    }
    if (observer) {
      observer(element_, readout, record_);
    }
    if (!sink.Write(text_.data(), text_.size())) {
      outcome.status = VEKSceneEditStatus::Unwritable;
      outcome.message = "cannot write the edited scene: " + sink.error;
      return outcome;
    }
    copied = element_.end;
    ++outcome.changed;
  }
  if (reader_.Status() != VEKSceneStatus::Loaded) {
    outcome.status = reader_.Status() == VEKSceneStatus::NotXml ? VEKSceneEditStatus::NotXml
                                                                : VEKSceneEditStatus::Unreadable;
    outcome.message = reader_.Message();
    outcome.place = reader_.ErrorPlace();
    outcome.error = reader_.ErrorCode();
    return outcome;
  }
  if (!copy(UINT64_MAX)) {
    return outcome;
  }
  if (!sink.Flush()) {
    outcome.status = VEKSceneEditStatus::Unwritable;
    outcome.message = "cannot write the edited scene: " + sink.error;
  }
  return outcome;
}

namespace {

VEKSceneEditOutcome Failed(VEKSceneEditStatus status, std::string message) {
  VEKSceneEditOutcome outcome;
  outcome.status = status;
  outcome.message = std::move(message);
  return outcome;
}

} // namespace

VEKSceneEditOutcome VEKSceneEditor::EditFile(const std::string& path, std::FILE* out,
                                             const Callback& callback, const Observer& observer) {
  if (path == "-") {
    return EditStream(stdin, "-", out, callback, observer);
  }
  reader_.SetChunkSize(chunkSize_);
  if (reader_.Open(path) != VEKSceneStatus::Loaded) {
    return Failed(VEKSceneEditStatus::Unreadable, reader_.Message());
  }
  Source source;
  source.file = std::fopen(path.c_str(), "rb");
  if (source.file == nullptr) {
    return Failed(VEKSceneEditStatus::Unreadable, path + ": cannot open: " + std::strerror(errno));
  }
  struct stat status {};
  if (fstat(fileno(source.file), &status) != 0 || !S_ISREG(status.st_mode)) {
    return Failed(VEKSceneEditStatus::Unreadable,
                  path + ": cannot read: an edit needs a regular file, which it reads twice");
  }
  Sink sink;
  sink.file = out;
  return Run(source, sink, callback, observer);
}

VEKSceneEditOutcome VEKSceneEditor::EditStream(std::FILE* file, const std::string& name,
                                               std::FILE* out, const Callback& callback,
                                               const Observer& observer) {
  Source source;
  source.descriptor = file == nullptr ? -1 : fileno(file);
  const off_t base = file == nullptr ? -1 : ftello(file);
  if (source.descriptor < 0 || base < 0) {
    return Failed(VEKSceneEditStatus::Unreadable,
                  name + ": cannot read: an edit needs a regular file, which it reads twice");
  }
  source.base = static_cast<std::uint64_t>(base);
  reader_.SetChunkSize(chunkSize_);
  if (reader_.OpenStream(file, name) != VEKSceneStatus::Loaded) {
    return Failed(VEKSceneEditStatus::Unreadable, reader_.Message());
  }
  Sink sink;
  sink.file = out;
  return Run(source, sink, callback, observer);
}

VEKSceneEditOutcome VEKSceneEditor::EditText(const std::string& name, const std::string& text,
                                             std::string* out, const Callback& callback,
                                             const Observer& observer) {
  reader_.SetChunkSize(chunkSize_);
  if (reader_.OpenText(name, text) != VEKSceneStatus::Loaded) {
    return Failed(VEKSceneEditStatus::Unreadable, reader_.Message());
  }
  Source source;
  source.text = &text;
  Sink sink;
  sink.text = out;
  if (out != nullptr) {
    out->clear();
  }
  return Run(source, sink, callback, observer);
}
