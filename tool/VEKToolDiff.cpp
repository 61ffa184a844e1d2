// SPDX-License-Identifier: MIT
#include "VEKToolDiff.h"

#include "VEKToolDump.h"
#include "VEKToolJson.h"

#include <cerrno>
#include <cstring>

namespace {

// Turns the differences between two open scenes into a report, one line per change as text or
// JSON, closed by a summary. VEKRunDiff hands VEKCompareScenes a callback that counts each change,
// formats it and gathers it in a buffer written out in pieces. The formatters keep no state: the
// counts and the buffer belong to the run and are passed in or captured. An empty property value
// means unset throughout, shown as a word in text and as null in JSON.
constexpr std::size_t WHAT_WIDTH_S = 9;

std::string PlaceText(const VEKXmlPlace& place) {
  return std::to_string(place.line) + ":" + std::to_string(place.column);
}

std::string ValueText(const std::string& value) {
  return value.empty() ? "unset" : value;
}

// The properties: "a -> b" for a change, "name=value" for what an added or removed element read.
std::string PropertiesText(const VEKSceneChange& change) {
  std::string text;
  for (const VEKScenePropertyChange& property : change.properties) {
    // A changed property's text has blanks in it, so changes are parted by "; ", while the
    // "name=value" words need just a blank.
    text += text.empty() ? "" : (change.what == VEKSceneChange::Changed ? "; " : " ");
    if (change.what == VEKSceneChange::Changed) {
      text +=
          property.property + " " + ValueText(property.before) + " -> " + ValueText(property.after);
    } else {
      text += property.property + "=" +
              (change.what == VEKSceneChange::Added ? property.after : property.before);
    }
  }
  // An element can be added or removed without any property read from it; the line then still says
  // something after the colon.
  return text.empty() ? "nothing set" : text;
}

// The null stays unquoted, so a reader of the JSON can tell an unset value from a string.
std::string JsonValue(const std::string& value) {
  return value.empty() ? "null" : VEKJsonString(value);
}

bool Differ(const VEKDiffCounts& counts) {
  return counts.changed + counts.added + counts.removed != 0;
}

std::string Plural(std::uint64_t count, const char* noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// The report is written in pieces of about this size.
constexpr std::size_t FLUSH_SIZE_S = std::size_t{64} * 1024;

} // namespace

std::string VEKDiffText(const VEKSceneChange& change) {
  std::string what = VEKSceneChangeName(change.what);
  // Pads the word with blanks to a fixed width, which also serves as the gap before the place:
  // "changed" gets two blanks, "added" four. A word longer than nine bytes would be cut.
  what.resize(WHAT_WIDTH_S, ' ');
  std::string places;
  std::string paths;
  if (change.what == VEKSceneChange::Changed) {
    places = PlaceText(change.placeA) + " -> " + PlaceText(change.placeB);
    // An element whose path is the same in both scenes shows it once; the arrow appears just when
    // the path differs.
    paths = change.pathA == change.pathB ? change.pathB : change.pathA + " -> " + change.pathB;
  } else if (change.what == VEKSceneChange::Added) {
    places = PlaceText(change.placeB);
    paths = change.pathB;
  } else {
    places = PlaceText(change.placeA);
    paths = change.pathA;
  }
  // The whole line is escaped before the newline is added, so a line break inside a path or value
  // cannot split the report line.
  return VEKPrintable(what + places + "  " + paths + "  " + VEKAttributeKindName(change.kind) +
                      ": " + PropertiesText(change)) +
         "\n";
}

std::string VEKDiffJson(const VEKSceneChange& change) {
  VEKJsonObject object;
  object.Add("change", VEKSceneChangeName(change.what))
      .Add("kind", VEKAttributeKindName(change.kind));
  // A removed element has a side A only, an added one a side B only, and a changed one both; the
  // keys of the missing side are left out.
  if (change.what != VEKSceneChange::Added) {
    object.Add("pathA", change.pathA)
        .AddNumber("lineA", static_cast<long long>(change.placeA.line))
        .AddNumber("columnA", static_cast<long long>(change.placeA.column));
  }
  if (change.what != VEKSceneChange::Removed) {
    object.Add("pathB", change.pathB)
        .AddNumber("lineB", static_cast<long long>(change.placeB.line))
        .AddNumber("columnB", static_cast<long long>(change.placeB.column));
  }
  if (!change.object.empty()) {
    object.Add("object", change.object);
  }
  std::string properties;
  for (const VEKScenePropertyChange& property : change.properties) {
    // Each entry is put together by hand because before and after may be a bare null, e.g.
    // {"property":"width","before":null,"after":"14(0.7mm)"}.
    properties += (properties.empty() ? "" : ",") + std::string("{\"property\":") +
                  VEKJsonString(property.property) + ",\"before\":" + JsonValue(property.before) +
                  ",\"after\":" + JsonValue(property.after) + "}";
  }
  object.AddRaw("properties", "[" + properties + "]");
  return object.Text() + "\n";
}

// Only the first count carries the noun: "a (3 attribute elements) and b (4): 2 equal, 1 changed,
// 1 added, 0 removed".
std::string VEKDiffSummaryText(const std::string& nameA, const std::string& nameB,
                               const VEKSceneDiffOutcome& outcome, const VEKDiffCounts& counts) {
  return VEKPrintable(nameA + " (" + Plural(outcome.elementsA, "attribute element") + ") and " +
                      nameB + " (" + std::to_string(outcome.elementsB) +
                      "): " + std::to_string(outcome.equal) + " equal, " +
                      std::to_string(counts.changed) + " changed, " + std::to_string(counts.added) +
                      " added, " + std::to_string(counts.removed) + " removed") +
         "\n";
}

std::string VEKDiffSummaryJson(const std::string& nameA, const std::string& nameB,
                               const VEKSceneDiffOutcome& outcome, const VEKDiffCounts& counts) {
  VEKJsonObject summary;
  summary.Add("fileA", nameA)
      .Add("fileB", nameB)
      .AddNumber("status", Differ(counts) ? EXIT_DIFFERENT_S : EXIT_ALL_READ_S)
      .AddNumber("elementsA", static_cast<long long>(outcome.elementsA))
      .AddNumber("elementsB", static_cast<long long>(outcome.elementsB))
      .AddNumber("equal", static_cast<long long>(outcome.equal))
      .AddNumber("changed", static_cast<long long>(counts.changed))
      .AddNumber("added", static_cast<long long>(counts.added))
      .AddNumber("removed", static_cast<long long>(counts.removed));
  return summary.Text() + "\n";
}

// Failures are settled in a fixed order: a failed write outranks a scene that could not be read,
// and the equal or different status is reached only when neither happened.
VEKRunOutcome VEKRunDiff(VEKSceneReader& a, VEKSceneReader& b, bool json, std::FILE* out) {
  VEKRunOutcome run;
  VEKDiffCounts counts;
  // The lines gather in one buffer written in pieces, so that memory stays flat however many
  // changes there are.
  std::string pending;
  int error = 0; // the first write's failure
  const auto write = [&error, &pending, out] {
    // Once a write has failed nothing more is written, but the buffer is still emptied, so the
    // rest of the comparison does not pile up in memory. EIO stands in when errno gives no reason.
    if (error == 0 && std::fwrite(pending.data(), 1, pending.size(), out) != pending.size()) {
      error = errno != 0 ? errno : EIO;
    }
    pending.clear();
  };
  const VEKSceneDiffOutcome outcome = VEKCompareScenes(a, b, [&](const VEKSceneChange& change) {
    // The conditional picks the counter itself, not a copy, so the increment lands in counts.
    ++(change.what == VEKSceneChange::Changed ? counts.changed
       : change.what == VEKSceneChange::Added ? counts.added
                                              : counts.removed);
    pending += json ? VEKDiffJson(change) : VEKDiffText(change);
    if (pending.size() >= FLUSH_SIZE_S) {
      write();
    }
  });
  // The summary is left out when a scene failed, since its totals would cover only part of the
  // comparison.
  if (outcome.status == VEKSceneStatus::Loaded) {
    pending += json ? VEKDiffSummaryJson(a.Name(), b.Name(), outcome, counts)
                    : VEKDiffSummaryText(a.Name(), b.Name(), outcome, counts);
  }
  write();
  // The stream may hold bytes back in its own buffer, so a full disk can show up only at this
  // flush.
  if (error == 0 && (std::fflush(out) != 0 || std::ferror(out) != 0)) {
    error = errno != 0 ? errno : EIO;
  }
  if (error != 0) {
    run.status = EXIT_UNREADABLE_S;
    run.message = std::string("standard output: cannot write: ") + std::strerror(error);
    return run;
  }
  if (outcome.status != VEKSceneStatus::Loaded) {
    // What was settled before the fault has been written; the fault ends the run.
    const VEKSceneReader& failed = a.Status() != VEKSceneStatus::Loaded ? a : b;
    run.status = outcome.status == VEKSceneStatus::Unreadable ? EXIT_UNREADABLE_S : EXIT_NOT_XML_S;
    run.message = outcome.message;
    run.file = outcome.failed;
    // Only a scene that is not well-formed has a place to point at; for an unreadable one the flag
    // stays false and the place copied below means nothing.
    run.hasPlace = outcome.status == VEKSceneStatus::NotXml;
    run.place = failed.ErrorPlace();
    run.error = failed.ErrorCode();
    return run;
  }
  run.status = Differ(counts) ? EXIT_DIFFERENT_S : EXIT_ALL_READ_S;
  return run;
}
