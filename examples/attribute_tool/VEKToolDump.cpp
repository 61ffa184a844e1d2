// SPDX-License-Identifier: MIT
#include "VEKToolDump.h"

#include "VEKToolJson.h"
#include "VEKToolWarnings.h"

#include <algorithm>

namespace {

// Measure sizes its column with this same text, so a change of format here keeps the column and
// the printed places in step.
std::string PlaceText(const VEKSceneElement& element) {
  return std::to_string(element.place.line) + ":" + std::to_string(element.place.column);
}

// Pads on the right only and never cuts: "12:5" at width 6 gains two spaces, while a text already
// at or over the width comes back whole. Without the size check the unsigned subtraction would
// wrap to a huge count.
std::string Padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Column widths of place and path over all elements.
struct Columns {
  // Widths are std::string sizes, so bytes rather than characters, and both stay 0 when there are
  // no reports.
  std::size_t place = 0;
  std::size_t path = 0;
};

Columns Measure(const std::vector<VEKElementReport>& reports) {
  Columns columns;
  for (const VEKElementReport& report : reports) {
    columns.place = std::max(columns.place, PlaceText(*report.element).size());
    columns.path = std::max(columns.path, report.element->path.size());
  }
  return columns;
}

// Place, path and kind, padded: the start of every text line.
std::string Lead(const VEKElementReport& report, const Columns& columns) {
  // The path starts at columns.place + 2, the indent that warning, refusal and change lines use to
  // sit under it.
  return Padded(PlaceText(*report.element), columns.place) + "  " +
         Padded(report.element->path, columns.path) + "  " +
         Padded(VEKAttributeKindName(report.element->kind), 9);
}

// One report and two skipped elements in a.xml give "a.xml: 1 attribute element, 2 elements of
// unknown type skipped"; with nothing skipped the second part is left out.
std::string Heading(const VEKScene& scene, const std::vector<VEKElementReport>& reports) {
  const std::size_t skipped = scene.skipped.size();
  return scene.name + ": " + std::to_string(reports.size()) + " attribute element" +
         (reports.size() == 1 ? "" : "s") +
         (skipped == 0 ? ""
                       : ", " + std::to_string(skipped) + " element" + (skipped == 1 ? "" : "s") +
                             " of unknown type skipped") +
         "\n";
}

VEKJsonObject JsonLead(const VEKScene& scene, const VEKElementReport& report) {
  VEKJsonObject object;
  object.Add("file", scene.name)
      .AddNumber("line", report.element->place.line)
      .AddNumber("column", report.element->place.column)
      .Add("path", report.element->path)
      .Add("kind", VEKAttributeKindName(report.element->kind));
  // An element without an owner has no "object" key at all, rather than an empty one.
  if (!report.element->owner.empty()) {
    object.Add("object", report.element->owner);
  }
  return object;
}

// A key appears only when its flag is set, so an absent key means the reader set nothing, which
// differs from a value of 0.
VEKJsonObject JsonSet(const VEKReadout& readout) {
  VEKJsonObject set;
  if (readout.colorSet) {
    // "colour" takes two shapes: an array such as [255,128,0] for a set colour, or the string
    // "reset" from the branch below.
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

} // namespace

// Makes one report per element, in scene order. Each report points into the scene instead of
// copying the element, so the scene must outlive the reports and its elements must stay where they
// are.
std::vector<VEKElementReport> VEKAnalyseScene(const VEKScene& scene) {
  std::vector<VEKElementReport> reports;
  for (const VEKSceneElement& element : scene.elements) {
    VEKElementReport report;
    report.element = &element;
    report.readout = VEKReadElement(element);
    report.warnings = VEKFindWarnings(element);
    // The refusal stays empty for an element that was read; the dumps test for that emptiness to
    // leave out their refusal line or key.
    if (FAILED(report.readout.result)) {
      report.refusal = VEKExplainRefusal(element, report.readout.result);
    }
    reports.push_back(std::move(report));
  }
  return reports;
}

bool VEKAnyRefused(const std::vector<VEKElementReport>& reports) {
  return std::any_of(reports.begin(), reports.end(),
                     [](const VEKElementReport& report) { return FAILED(report.readout.result); });
}

// Does not check the result itself, so it is meant for a report whose readout failed; for others
// the wording would be false.
std::string VEKRefusalMessage(const VEKScene& scene, const VEKElementReport& report) {
  return scene.name + ":" + PlaceText(*report.element) + ": " + report.element->path + ": " +
         VEKAttributeKindName(report.element->kind) +
         " reader refused the element: " + VEKResultName(report.readout.result) + ": " +
         report.refusal;
}

std::string VEKDumpText(const VEKScene& scene, const std::vector<VEKElementReport>& reports) {
  // All reports are measured before the first line is written, because its padding depends on the
  // longest place and path anywhere in the scene.
  const Columns columns = Measure(reports);
  std::string text = Heading(scene, reports);
  for (const VEKElementReport& report : reports) {
    text += Lead(report, columns) + Padded(VEKResultName(report.readout.result), 12) +
            VEKDescribeReadout(report.readout) + "\n";
    for (const std::string& warning : report.warnings) {
      text += std::string(columns.place + 2, ' ') + "warning: " + warning + "\n";
    }
    if (!report.refusal.empty()) {
      text += std::string(columns.place + 2, ' ') + "refused: " + report.refusal + "\n";
    }
  }
  // Skipped elements follow all the reports, whatever their place in the file, and are not padded
  // since Measure never saw them.
  for (const VEKSkippedElement& skipped : scene.skipped) {
    text += "skipped " + std::to_string(skipped.place.line) + ":" +
            std::to_string(skipped.place.column) + "  " + skipped.path + ": " + skipped.why + "\n";
  }
  return text;
}

// Writes one JSON object per line: the elements, then the skipped ones, then a summary. Only the
// summary has a "status" key, which tells it apart.
std::string VEKDumpJson(const VEKScene& scene, const std::vector<VEKElementReport>& reports) {
  std::string text;
  for (const VEKElementReport& report : reports) {
    VEKJsonObject object = JsonLead(scene, report);
    object.Add("result", VEKResultName(report.readout.result))
        .Add("set", JsonSet(report.readout))
        .Add("warnings", report.warnings);
    if (!report.refusal.empty()) {
      // Here "refused" holds the reason as text; in the summary line the same key holds a count.
      object.Add("refused", report.refusal);
    }
    text += object.Text() + "\n";
  }
  for (const VEKSkippedElement& skipped : scene.skipped) {
    VEKJsonObject object;
    object.Add("file", scene.name)
        .AddNumber("line", skipped.place.line)
        .AddNumber("column", skipped.place.column)
        .Add("path", skipped.path)
        .Add("skipped", skipped.why);
    text += object.Text() + "\n";
  }
  // Counts by result, the same test as VEKAnyRefused, so "status" is 1 exactly when that function
  // returns true. Skipped elements do not affect it.
  const auto refused = std::count_if(reports.begin(), reports.end(), [](const auto& report) {
    return FAILED(report.readout.result);
  });
  VEKJsonObject summary;
  summary.Add("file", scene.name)
      .AddNumber("status", refused == 0 ? 0 : 1)
      .AddNumber("elements", static_cast<long long>(reports.size()))
      .AddNumber("refused", refused)
      .AddNumber("skipped", static_cast<long long>(scene.skipped.size()));
  return text + summary.Text() + "\n";
}

// Each report ends in exactly one of the three counters, so they add up to the number of reports.
// Lead leaves its line open and each branch finishes it.
std::string VEKRoundtripText(const VEKScene& scene, const std::vector<VEKElementReport>& reports) {
  const Columns columns = Measure(reports);
  std::string text = Heading(scene, reports);
  int equal = 0;
  int changed = 0;
  int unread = 0;
  for (const VEKElementReport& report : reports) {
    text += Lead(report, columns);
    if (FAILED(report.readout.result)) {
      ++unread;
      text += "not read (" + VEKResultName(report.readout.result) + ")\n";
      continue;
    }
    // Reached only after a successful read, as the round trip starts from the values in the
    // readout.
    const VEKRoundtrip roundtrip = VEKRoundtripElement(*report.element, report.readout);
    if (roundtrip.changes.empty()) {
      ++equal;
      text += "equal\n";
      continue;
    }
    ++changed;
    text += std::to_string(roundtrip.changes.size()) +
            (roundtrip.changes.size() == 1 ? " change\n" : " changes\n");
    for (const std::string& change : roundtrip.changes) {
      text += std::string(columns.place + 2, ' ') + "- " + change + "\n";
    }
  }
  text += "round trip: " + std::to_string(equal) + " equal, " + std::to_string(changed) +
          " changed, " + std::to_string(unread) + " not read\n";
  return text;
}

std::string VEKRoundtripJson(const VEKScene& scene, const std::vector<VEKElementReport>& reports) {
  std::string text;
  int equal = 0;
  int changed = 0;
  int unread = 0;
  for (const VEKElementReport& report : reports) {
    VEKJsonObject object = JsonLead(scene, report);
    object.Add("read", VEKResultName(report.readout.result));
    if (SUCCEEDED(report.readout.result)) {
      const VEKRoundtrip roundtrip = VEKRoundtripElement(*report.element, report.readout);
      object.Add("write", VEKResultName(roundtrip.result))
          .AddBool("equal", roundtrip.changes.empty())
          .Add("changes", roundtrip.changes);
      // The conditional yields one of the two counters itself, not a copy, so the increment lands
      // on it.
      ++(roundtrip.changes.empty() ? equal : changed);
    } else {
      // An element that was not read has no "write", "equal" or "changes" key, so consumers should
      // look at "read" first.
      ++unread;
    }
    text += object.Text() + "\n";
  }
  // Only unread elements raise the status: 3 equal and 2 changed give 0, while 4 equal and 1 not
  // read give 1.
  VEKJsonObject summary;
  summary.Add("file", scene.name)
      .AddNumber("status", unread == 0 ? 0 : 1)
      .AddNumber("elements", static_cast<long long>(reports.size()))
      .AddNumber("equal", equal)
      .AddNumber("changed", changed)
      .AddNumber("notRead", unread);
  return text + summary.Text() + "\n";
}
