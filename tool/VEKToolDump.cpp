// SPDX-License-Identifier: MIT
#include "VEKToolDump.h"

#include "VEKSceneWarnings.h"
#include "VEKToolJson.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Widths of the place, path and kind columns; longer texts push the rest along.
constexpr std::size_t PLACE_WIDTH_S = 8;
constexpr std::size_t PATH_WIDTH_S = 40;
// In a dump line nothing separates the kind from the result or the result from the readout, unlike
// place and path, which are followed by two blanks. These two widths therefore include the gap,
// and a name that fills its column touches the next text.
constexpr std::size_t KIND_WIDTH_S = 9;
constexpr std::size_t RESULT_WIDTH_S = 12;

std::string PlaceText(const VEKXmlPlace& place) {
  return std::to_string(place.line) + ":" + std::to_string(place.column);
}

// Never cuts: a text at or over the width comes back as it is, while "3:5" at width 8 gains five
// blanks.
std::string Padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Place, path and kind, padded: the start of every element's first text line.
std::string Lead(const VEKSceneElement& element) {
  // With no column overrun, what the caller appends starts after 8 + 2 + 40 + 2 + 9 = 61 bytes.
  return Padded(PlaceText(element.place), PLACE_WIDTH_S) + "  " +
         Padded(element.path, PATH_WIDTH_S) + "  " +
         Padded(VEKAttributeKindName(element.kind), KIND_WIDTH_S);
}

// A line below an element's first line.
std::string Indented(const std::string& text) {
  // Ten blanks, the place column and its gap, so the text starts under the path.
  return std::string(PLACE_WIDTH_S + 2, ' ') + text;
}

// The lines as text: each made printable and ended.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    // The newline is added after escaping, so each entry stays one line even when its text
    // contains a line break.
    text += VEKPrintable(line) + "\n";
  }
  return text;
}

std::string Plural(std::uint64_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The keys and their order match those VEKAppendDumpJson writes by hand; a change to one needs the
// same change in the other.
VEKJsonObject JsonLead(const std::string& scene, const VEKSceneElement& element) {
  VEKJsonObject object;
  object.Add("file", scene)
      .AddNumber("line", element.place.line)
      .AddNumber("column", element.place.column)
      .Add("path", element.path)
      .Add("kind", VEKAttributeKindName(element.kind));
  if (!element.owner.empty()) {
    object.Add("object", element.owner);
  }
  return object;
}

// Each text or JSON formatter for an element calls this once, so formatting the same element twice
// with the same counts would count it twice.
void Count(const VEKElementReport& report, VEKRunCounts& counts) {
  ++counts.elements;
  if (FAILED(report.readout.result)) {
    ++counts.refused;
  }
}

} // namespace

std::string VEKPrintable(const std::string& line) {
  std::string out;
  VEKAppendPrintable(line, out);
  return out;
}

namespace {

// The bytes VEKAppendPrintable escapes or must look at twice: control characters, DEL, the
// backslash and the lead byte of the C1 controls.
struct PrintableBytes {
  bool special[256] = {};
  constexpr PrintableBytes() {
    for (int c = 0; c < 0x20; ++c) {
      special[c] = true;
    }
    special[0x7F] = true;
    special[static_cast<unsigned char>('\\')] = true;
    // This byte also leads harmless characters such as U+00A0, so the flag means only that the
    // byte after it has to be looked at.
    special[0xC2] = true;
  }
};
constexpr PrintableBytes PRINTABLE_BYTES_S;

} // namespace

void VEKAppendPrintable(std::string_view text, std::string& out) {
  // Most texts need no escape: one pass to tell, one append.
  std::size_t plain = 0;
  // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
  while (plain < text.size() &&
         !PRINTABLE_BYTES_S.special[static_cast<unsigned char>(text[plain])]) {
    ++plain;
  }
  out.append(text.substr(0, plain));
  // Continues at the first flagged byte; a text without one was appended whole and skips the loop.
  for (std::size_t i = plain; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    char escaped[8];
    if (c == '\\') {
      // Doubling the backslash keeps escapes unambiguous: a line break prints as \n, while a
      // backslash followed by the letter n prints as \\n.
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
      out += escaped;
    } else if (c == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // A C1 control character (U+0080 to U+009F) can steer a terminal as an escape does.
      std::snprintf(escaped, sizeof escaped, "\\u%04X",
                    static_cast<unsigned>(static_cast<unsigned char>(text[++i])));
      out += escaped;
    } else {
      // Other bytes pass unchanged, so the rest of UTF-8 survives, as does a C2 that leads a
      // harmless character or ends the text.
      out += text[i];
    }
  }
}

VEKElementReport VEKAnalyseElement(const VEKSceneElement& element) {
  VEKElementReport report;
  VEKAnalyseElement(element, report);
  return report;
}

// Fills a report the caller may use again for element after element. The readout has to come
// first, because its result decides whether a refusal is explained. The element's own pointer is
// dereferenced and must not be null.
void VEKAnalyseElement(const VEKSceneElement& element, VEKElementReport& report) {
  // The caller may already have put the element in the report and pass that very object; the copy
  // is then skipped.
  if (&report.element != &element) {
    report.element = element;
  }
  report.readout = VEKReadElement(element.kind, *element.element);
  VEKFindWarnings(element.kind, *element.element, report.warnings);
  if (FAILED(report.readout.result)) {
    VEKSceneRefusal refusal =
        VEKExplainRefusal(element.kind, *element.element, report.readout.result);
    report.refusal = std::move(refusal.message);
    report.refusalCode = refusal.code;
  } else {
    // A reused report may still hold the refusal of an earlier element, and the dump formatters
    // print whatever is not empty here.
    report.refusal.clear();
    report.refusalCode = VEKSceneRefusalCode::Other;
  }
}

// Gives "scene:line:column: path: kind reader refused the element: result: reason", escaped and
// without a newline at its end.
std::string VEKRefusalMessage(const std::string& scene, const VEKElementReport& report) {
  return VEKPrintable(scene + ":" + PlaceText(report.element.place) + ": " + report.element.path +
                      ": " + VEKAttributeKindName(report.element.kind) +
                      " reader refused the element: " + VEKResultName(report.readout.result) +
                      ": " + report.refusal);
}

namespace {

void AppendNumber(std::uint64_t value, std::string& out) {
  char digits[24];
  // A 64-bit value has at most 20 digits, so the conversion fits. It writes no terminator, hence
  // the append by end pointer.
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end.ptr);
}

// `text` made printable, then blanks to `width` as Padded gives them.
void AppendPadded(std::string_view text, std::size_t width, std::string& out) {
  VEKAppendPrintable(text, out);
  // The width is measured on the text before escaping, as in Lead, so escapes make the column
  // wider but both ways of padding agree.
  if (text.size() < width) {
    out.append(width - text.size(), ' ');
  }
}

// True when `text` holds no byte that VEKAppendPrintable would escape.
bool IsPrintable(std::string_view text) {
  for (const char c : text) {
    // A flagged byte is enough for false, even a C2 that would not be escaped. That costs only the
    // slower way through AppendLead, which yields the same text.
    if (PRINTABLE_BYTES_S.special[static_cast<unsigned char>(c)]) {
      return false;
    }
  }
  return true;
}

// Writes into room made beforehand through a pointer, as an append of its own for each small
// piece costs more than the bytes it copies (a dump line is a dozen pieces); the string is cut
// to what was written when it goes.
class RawAppender {
public:
  // `most` must be an upper limit on all that will be written, since the writing methods check no
  // bounds. Until this object goes, the string is longer than its real content and nothing else
  // may change it.
  RawAppender(std::string& out, std::size_t most) : out_(out) {
    const std::size_t from = out.size();
    out.resize(from + most);
    // Taken after the resize, which may move the string's storage.
    p_ = &out[from];
  }
  // Cuts the string at the write position, dropping the unused room.
  ~RawAppender() { out_.resize(static_cast<std::size_t>(p_ - out_.data())); }
  // A copy would cut the same string a second time, at its own position.
  RawAppender(const RawAppender&) = delete;
  RawAppender& operator=(const RawAppender&) = delete;

  void Put(std::string_view text) {
    std::memcpy(p_, text.data(), text.size());
    p_ += text.size();
  }
  // Twenty digits hold the largest 64-bit value, so the conversion cannot run out of room.
  void Number(std::uint64_t value) { p_ = std::to_chars(p_, p_ + 20, value).ptr; }
  // `text` and blanks after it up to `width`.
  void Padded(std::string_view text, std::size_t width) {
    Put(text);
    // A text over the width is written whole, so a caller's limit has to allow for the text's
    // length as well as the column's.
    if (text.size() < width) {
      std::memset(p_, ' ', width - text.size());
      p_ += width - text.size();
    }
  }
  char* Here() const { return p_; }

private:
  std::string& out_;
  char* p_;
};

// Place, path, kind and result, padded: the start of an element's first text line.
void AppendLead(const VEKSceneElement& element, HRESULT result, std::string& out) {
  // Both branches must give the same columns: the first escapes the path as it goes, the second
  // copies a path known to need no escape into room reserved once.
  const std::string_view path = element.path;
  if (!IsPrintable(path)) {
    // A path with bytes to escape (rare): piece by piece.
    const std::size_t from = out.size();
    AppendNumber(element.place.line, out);
    out += ':';
    AppendNumber(element.place.column, out);
    // The place is written directly into the output, so its width is found from how far the string
    // has grown.
    if (out.size() - from < PLACE_WIDTH_S) {
      out.append(PLACE_WIDTH_S - (out.size() - from), ' ');
    }
    out += "  ";
    AppendPadded(path, PATH_WIDTH_S, out);
    out += "  ";
    AppendPadded(VEKAttributeKindName(element.kind), KIND_WIDTH_S, out);
    AppendPadded(VEKResultName(result), RESULT_WIDTH_S, out);
    return;
  }
  // Two numbers of at most 20 digits, a kind and a result name of at most 12 bytes each.
  RawAppender raw(out, 64 + path.size() + PATH_WIDTH_S + KIND_WIDTH_S + RESULT_WIDTH_S + 12);
  // Marks where the place begins, so that its length can be measured once both numbers are
  // written.
  char* const start = raw.Here();
  raw.Number(element.place.line);
  raw.Put(":");
  raw.Number(element.place.column);
  // Adds only the blanks: "12:7" is four bytes and gets four more. The minimum keeps the unsigned
  // subtraction from wrapping when the place is longer than its column.
  raw.Padded("", PLACE_WIDTH_S - std::min<std::size_t>(PLACE_WIDTH_S, raw.Here() - start));
  raw.Put("  ");
  raw.Padded(path, PATH_WIDTH_S);
  raw.Put("  ");
  raw.Padded(VEKAttributeKindName(element.kind), KIND_WIDTH_S);
  // The appender goes out of scope after this, which trims the string before the caller appends
  // the readout.
  raw.Padded(VEKResultName(result), RESULT_WIDTH_S);
}

// The label is copied as it stands and only the text is escaped, so labels must be plain literals.
void AppendIndented(const char* what, const std::string& text, std::string& out) {
  out.append(PLACE_WIDTH_S + 2, ' ');
  out += what;
  VEKAppendPrintable(text, out);
  out += '\n';
}

void AppendKey(const char* key, std::string& out) {
  // The last byte tells whether this is the first key, so the output must not be empty and the
  // object's opening brace must already be there. The key itself is not escaped.
  if (out.back() != '{' && out.back() != '[') {
    out += ',';
  }
  out += '"';
  out += key;
  out += "\":";
}

// Only what the reader set appears; a readout that set nothing gives {}.
void AppendJsonSet(const VEKReadout& readout, std::string& out) {
  out += '{';
  if (readout.colorSet) {
    AppendKey("colour", out);
    out += '[';
    AppendNumber(readout.red, out);
    out += ',';
    AppendNumber(readout.green, out);
    out += ',';
    AppendNumber(readout.blue, out);
    out += ']';
  }
  if (readout.colorReset) {
    AppendKey("colour", out);
    out += "\"reset\"";
  }
  const auto number = [&out](const char* key, long long value) {
    AppendKey(key, out);
    if (value < 0) {
      out += '-';
      // Adding one before negating and again afterwards avoids overflow at the smallest long long.
      // For -5: -(-5 + 1) is 4, and 4 + 1 is 5.
      AppendNumber(static_cast<std::uint64_t>(-(value + 1)) + 1, out);
    } else {
      AppendNumber(static_cast<std::uint64_t>(value), out);
    }
  };
  if (readout.opacitySet) {
    number("opacity", readout.alpha);
  }
  if (readout.lineTypeSet) {
    number("lineType", readout.lineType);
  }
  // The width appears twice, as the raw number and in millimetres. The second is appended without
  // quotes, so VEKThicknessText has to yield a valid JSON number.
  if (readout.widthSet) {
    number("width", readout.width);
    AppendKey("widthMm", out);
    out += VEKThicknessText(readout.width);
  }
  if (readout.symbolSet) {
    number("symbol", readout.symbol);
  }
  if (readout.showSet) {
    number("show", readout.show);
  }
  if (readout.pickSet) {
    number("pick", readout.pick);
  }
  out += '}';
}

} // namespace

// Appends one line for the element, then an indented line for each warning and one for the
// refusal, if there is one. The output is only added to, so many elements can share one string.
void VEKAppendDumpText(const VEKElementReport& report, VEKRunCounts& counts, std::string& out) {
  Count(report, counts);
  AppendLead(report.element, report.readout.result, out);
  VEKAppendReadout(report.readout, out);
  out += '\n';
  for (const VEKSceneWarning& warning : report.warnings) {
    AppendIndented("warning: ", warning.message, out);
  }
  if (!report.refusal.empty()) {
    AppendIndented("refused: ", report.refusal, out);
  }
}

// Writes one object on one line. The keys set and warnings are present even when empty; object and
// refused appear only when they have something to say.
void VEKAppendDumpJson(const std::string& scene, const VEKElementReport& report,
                       VEKRunCounts& counts, std::string& out) {
  Count(report, counts);
  const VEKSceneElement& element = report.element;
  out += "{\"file\":";
  VEKAppendJsonString(scene, out);
  out += ",\"line\":";
  AppendNumber(element.place.line, out);
  out += ",\"column\":";
  AppendNumber(element.place.column, out);
  out += ",\"path\":";
  VEKAppendJsonString(element.path, out);
  out += ",\"kind\":";
  VEKAppendJsonString(VEKAttributeKindName(element.kind), out);
  if (!element.owner.empty()) {
    out += ",\"object\":";
    VEKAppendJsonString(element.owner, out);
  }
  out += ",\"result\":";
  VEKAppendJsonString(VEKResultName(report.readout.result), out);
  out += ",\"set\":";
  AppendJsonSet(report.readout, out);
  out += ",\"warnings\":[";
  for (std::size_t i = 0; i < report.warnings.size(); ++i) {
    if (i != 0) {
      out += ',';
    }
    VEKAppendJsonString(report.warnings[i].message, out);
  }
  out += ']';
  if (!report.refusal.empty()) {
    out += ",\"refused\":";
    VEKAppendJsonString(report.refusal, out);
  }
  out += "}\n";
}

std::string VEKDumpText(const VEKElementReport& report, VEKRunCounts& counts) {
  std::string text;
  VEKAppendDumpText(report, counts, text);
  return text;
}

std::string VEKDumpJson(const std::string& scene, const VEKElementReport& report,
                        VEKRunCounts& counts) {
  std::string text;
  VEKAppendDumpJson(scene, report, counts, text);
  return text;
}

// Each element adds to exactly one of refused, equal and changed, so over a round trip these three
// sum to elements.
std::string VEKRoundtripText(const VEKElementReport& report, VEKRunCounts& counts) {
  Count(report, counts);
  const std::string lead = Lead(report.element);
  // Returns before the write back, so VEKRoundtripElement is given only readouts that succeeded.
  if (FAILED(report.readout.result)) {
    return Lines({lead + "not read (" + VEKResultName(report.readout.result) + ")"});
  }
  const VEKRoundtrip roundtrip = VEKRoundtripElement(report.element, report.readout);
  if (roundtrip.changes.empty()) {
    ++counts.equal;
    return Lines({lead + "equal"});
  }
  ++counts.changed;
  // The first line gives the number of changes, e.g. "2 changes", and each change follows on an
  // indented line of its own.
  std::vector<std::string> lines{lead + Plural(roundtrip.changes.size(), "change")};
  for (const std::string& change : roundtrip.changes) {
    lines.push_back(Indented("- " + change));
  }
  return Lines(lines);
}

std::string VEKRoundtripJson(const std::string& scene, const VEKElementReport& report,
                             VEKRunCounts& counts) {
  Count(report, counts);
  VEKJsonObject object = JsonLead(scene, report.element);
  object.Add("read", VEKResultName(report.readout.result));
  // A refused element's object ends after the read result: the keys write, equal and changes are
  // absent rather than false or empty.
  if (SUCCEEDED(report.readout.result)) {
    const VEKRoundtrip roundtrip = VEKRoundtripElement(report.element, report.readout);
    object.Add("write", VEKResultName(roundtrip.result))
        .AddBool("equal", roundtrip.changes.empty())
        .Add("changes", roundtrip.changes);
    ++(roundtrip.changes.empty() ? counts.equal : counts.changed);
  }
  return object.Text() + "\n";
}

// With nothing skipped the result is an empty string, so it can be written without a check.
std::string VEKSkippedText(const std::vector<VEKSkippedElement>& skipped) {
  std::vector<std::string> lines;
  for (const VEKSkippedElement& element : skipped) {
    lines.push_back("skipped " + PlaceText(element.place) + "  " + element.path + ": " +
                    element.why);
  }
  return Lines(lines);
}

std::string VEKSkippedJson(const std::string& scene,
                           const std::vector<VEKSkippedElement>& skipped) {
  std::string text;
  for (const VEKSkippedElement& element : skipped) {
    VEKJsonObject object;
    object.Add("file", scene)
        .AddNumber("line", element.place.line)
        .AddNumber("column", element.place.column)
        .Add("path", element.path)
        .Add("skipped", element.why);
    text += object.Text() + "\n";
  }
  return text;
}

std::string VEKDumpSummaryText(const std::string& scene, const VEKRunCounts& counts,
                               std::size_t skipped) {
  // Counts of zero are left out: with 3 elements, 1 refused and none skipped the line reads
  // "scene: 3 attribute elements, 1 refused".
  return Lines(
      {scene + ": " + Plural(counts.elements, "attribute element") +
       (counts.refused == 0 ? "" : ", " + std::to_string(counts.refused) + " refused") +
       (skipped == 0 ? "" : ", " + Plural(skipped, "element") + " of unknown type skipped")});
}

std::string VEKDumpSummaryJson(const std::string& scene, const VEKRunCounts& counts,
                               std::size_t skipped) {
  VEKJsonObject summary;
  summary.Add("file", scene)
      .AddNumber("status", counts.refused == 0 ? 0 : 1)
      .AddNumber("elements", static_cast<long long>(counts.elements))
      .AddNumber("refused", static_cast<long long>(counts.refused))
      .AddNumber("skipped", static_cast<long long>(skipped));
  return summary.Text() + "\n";
}

// The three counts are printed even when zero, unlike in the dump summary, and the scene is not
// named; only the skipped part can drop out.
std::string VEKRoundtripSummaryText(const VEKRunCounts& counts, std::size_t skipped) {
  return Lines(
      {"round trip: " + std::to_string(counts.equal) + " equal, " + std::to_string(counts.changed) +
       " changed, " + std::to_string(counts.refused) + " not read" +
       (skipped == 0 ? "" : ", " + Plural(skipped, "element") + " of unknown type skipped")});
}

std::string VEKRoundtripSummaryJson(const std::string& scene, const VEKRunCounts& counts,
                                    std::size_t skipped) {
  VEKJsonObject summary;
  summary.Add("file", scene)
      .AddNumber("status", counts.refused == 0 ? 0 : 1)
      .AddNumber("elements", static_cast<long long>(counts.elements))
      .AddNumber("equal", static_cast<long long>(counts.equal))
      .AddNumber("changed", static_cast<long long>(counts.changed))
      .AddNumber("notRead", static_cast<long long>(counts.refused))
      .AddNumber("skipped", static_cast<long long>(skipped));
  return summary.Text() + "\n";
}
