// SPDX-License-Identifier: MIT
#include "VEKToolDump.h"

#include "VEKSceneWarnings.h"
#include "VEKToolJson.h"

#include <cstdio>

namespace {

// Widths of the place, path and kind columns; longer texts push the rest along.
constexpr std::size_t PLACE_WIDTH_S = 8;
constexpr std::size_t PATH_WIDTH_S = 40;
constexpr std::size_t KIND_WIDTH_S = 9;
constexpr std::size_t RESULT_WIDTH_S = 12;

std::string PlaceText(const VEKXmlPlace& place) {
  return std::to_string(place.line) + ":" + std::to_string(place.column);
}

std::string Padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Place, path and kind, padded: the start of every element's first text line.
std::string Lead(const VEKSceneElement& element) {
  return Padded(PlaceText(element.place), PLACE_WIDTH_S) + "  " +
         Padded(element.path, PATH_WIDTH_S) + "  " +
         Padded(VEKAttributeKindName(element.kind), KIND_WIDTH_S);
}

// A line below an element's first line.
std::string Indented(const std::string& text) {
  return std::string(PLACE_WIDTH_S + 2, ' ') + text;
}

// The lines as text: each made printable and ended.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += VEKPrintable(line) + "\n";
  }
  return text;
}

std::string Plural(std::uint64_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::vector<std::string> Messages(const std::vector<VEKSceneWarning>& warnings) {
  std::vector<std::string> messages;
  messages.reserve(warnings.size());
  for (const VEKSceneWarning& warning : warnings) {
    messages.push_back(warning.message);
  }
  return messages;
}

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

VEKJsonObject JsonSet(const VEKReadout& readout) {
  VEKJsonObject set;
  if (readout.colorSet) {
    set.AddRaw("colour", "[" + std::to_string(readout.red) + "," + std::to_string(readout.green) +
                             "," + std::to_string(readout.blue) + "]");
  }
  if (readout.colorReset) {
    set.Add("colour", "reset");
  }
  if (readout.opacitySet) {
    set.AddNumber("opacity", readout.alpha);
  }
  if (readout.lineTypeSet) {
    set.AddNumber("lineType", readout.lineType);
  }
  if (readout.widthSet) {
    set.AddNumber("width", readout.width).AddRaw("widthMm", VEKThicknessText(readout.width));
  }
  if (readout.symbolSet) {
    set.AddNumber("symbol", readout.symbol);
  }
  if (readout.showSet) {
    set.AddNumber("show", readout.show);
  }
  if (readout.pickSet) {
    set.AddNumber("pick", readout.pick);
  }
  return set;
}

void Count(const VEKElementReport& report, VEKRunCounts& counts) {
  ++counts.elements;
  if (FAILED(report.readout.result)) {
    ++counts.refused;
  }
}

} // namespace

std::string VEKPrintable(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    char escaped[8];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
      out += escaped;
    } else if (c == 0xC2 && i + 1 < line.size() &&
               static_cast<unsigned char>(line[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(line[i + 1]) <= 0x9F) {
      // A C1 control character (U+0080 to U+009F) can steer a terminal as an escape does.
      std::snprintf(escaped, sizeof escaped, "\\u%04X",
                    static_cast<unsigned>(static_cast<unsigned char>(line[++i])));
      out += escaped;
    } else {
      out += line[i];
    }
  }
  return out;
}

VEKElementReport VEKAnalyseElement(const VEKSceneElement& element) {
  VEKElementReport report;
  report.element = element;
  report.readout = VEKReadElement(element.kind, *element.element);
  VEKFindWarnings(element.kind, *element.element, report.warnings);
  if (FAILED(report.readout.result)) {
    VEKSceneRefusal refusal =
        VEKExplainRefusal(element.kind, *element.element, report.readout.result);
    report.refusal = std::move(refusal.message);
    report.refusalCode = refusal.code;
  }
  return report;
}

std::string VEKRefusalMessage(const std::string& scene, const VEKElementReport& report) {
  return VEKPrintable(scene + ":" + PlaceText(report.element.place) + ": " + report.element.path +
                      ": " + VEKAttributeKindName(report.element.kind) +
                      " reader refused the element: " + VEKResultName(report.readout.result) +
                      ": " + report.refusal);
}

std::string VEKDumpText(const VEKElementReport& report, VEKRunCounts& counts) {
  Count(report, counts);
  std::vector<std::string> lines{Lead(report.element) +
                                 Padded(VEKResultName(report.readout.result), RESULT_WIDTH_S) +
                                 VEKDescribeReadout(report.readout)};
  for (const VEKSceneWarning& warning : report.warnings) {
    lines.push_back(Indented("warning: " + warning.message));
  }
  if (!report.refusal.empty()) {
    lines.push_back(Indented("refused: " + report.refusal));
  }
  return Lines(lines);
}

std::string VEKDumpJson(const std::string& scene, const VEKElementReport& report,
                        VEKRunCounts& counts) {
  Count(report, counts);
  VEKJsonObject object = JsonLead(scene, report.element);
  object.Add("result", VEKResultName(report.readout.result))
      .Add("set", JsonSet(report.readout))
      .Add("warnings", Messages(report.warnings));
  if (!report.refusal.empty()) {
    object.Add("refused", report.refusal);
  }
  return object.Text() + "\n";
}

std::string VEKRoundtripText(const VEKElementReport& report, VEKRunCounts& counts) {
  Count(report, counts);
  const std::string lead = Lead(report.element);
  if (FAILED(report.readout.result)) {
    return Lines({lead + "not read (" + VEKResultName(report.readout.result) + ")"});
  }
  const VEKRoundtrip roundtrip = VEKRoundtripElement(report.element, report.readout);
  if (roundtrip.changes.empty()) {
    ++counts.equal;
    return Lines({lead + "equal"});
  }
  ++counts.changed;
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
  if (SUCCEEDED(report.readout.result)) {
    const VEKRoundtrip roundtrip = VEKRoundtripElement(report.element, report.readout);
    object.Add("write", VEKResultName(roundtrip.result))
        .AddBool("equal", roundtrip.changes.empty())
        .Add("changes", roundtrip.changes);
    ++(roundtrip.changes.empty() ? counts.equal : counts.changed);
  }
  return object.Text() + "\n";
}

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
