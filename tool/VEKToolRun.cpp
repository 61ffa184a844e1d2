// SPDX-License-Identifier: MIT
#include "VEKToolRun.h"

#include "VEKToolDump.h"
#include "VEKToolPreview.h"
#include "VEKToolProgress.h"
#include "VEKToolSkipped.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// Dump text is written in pieces of about this size.
constexpr std::size_t FLUSH_SIZE_S = std::size_t{64} * 1024;

// Writes to a stream and remembers the first failure, so that a full disk or a closed pipe is
// an error of the run rather than a report silently lost.
class Output {
public:
  Output(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {}

  bool Write(const std::string& text) {
    if (error_ == 0 && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
      error_ = errno != 0 ? errno : EIO;
    }
    return error_ == 0;
  }
  // Counts the report as lost by `error` (a part of it that could not be had back).
  void Lose(int error) {
    if (error_ == 0) {
      error_ = error;
    }
  }
  // Flushes; false, with a message, when anything failed.
  bool Finish(std::string& message) {
    if (error_ == 0 && (std::fflush(file_) != 0 || std::ferror(file_) != 0)) {
      error_ = errno != 0 ? errno : EIO;
    }
    if (error_ != 0) {
      message = name_ + ": cannot write: " + std::strerror(error_);
    }
    return error_ == 0;
  }

private:
  std::FILE* file_;
  std::string name_;
  int error_ = 0;
};

// Writes the preview sheet to the file `path`; false, with a message, when it cannot.
bool WriteFile(const std::string& path, const std::string& text, std::string& message) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    message = path + ": cannot write: " + std::strerror(errno);
    return false;
  }
  Output output(file, path);
  output.Write(text);
  const bool written = output.Finish(message);
  if (std::fclose(file) != 0 && written) {
    message = path + ": cannot write: " + std::strerror(errno);
    return false;
  }
  return written;
}

} // namespace

VEKRunOutcome VEKRunCommand(VEKSceneReader& scene, const std::string& name,
                            const VEKRunSettings& settings, std::FILE* out) {
  VEKRunOutcome outcome;
  Output output(out, "standard output");
  VEKProgress progress(settings.progress);
  // Long stretches without attribute elements still move the progress line.
  struct Ticked {
    VEKProgress& progress;
    VEKSceneReader& scene;
  } ticked{progress, scene};
  if (settings.progress) {
    scene.SetTicker(
        [](void* context) {
          auto& run = *static_cast<Ticked*>(context);
          run.progress.Update(run.scene.BytesRead(), run.scene.TotalBytes());
        },
        &ticked);
  }
  VEKRunCounts counts;
  VEKPreviewSheet sheet(settings.rows);
  const bool dump = settings.command == "dump";
  const bool preview = settings.command == "preview";
  VEKSceneElement element;
  // The elements skipped for their type, listed at the end of a dump or a round trip as they
  // were met; a preview counts them and keeps the first few.
  VEKSkippedList skippedElements(name, settings.json);
  if (preview) {
    scene.SetSkipHandler(
        [](void* context, VEKSkippedElement& skipped) {
          static_cast<VEKPreviewSheet*>(context)->AddSkipped(skipped);
        },
        &sheet);
  } else {
    skippedElements.Collect(scene);
  }
  // The ticker and the handler name this run's progress, sheet and list: they go with them.
  struct Unhook {
    VEKSceneReader& scene;
    ~Unhook() {
      scene.SetTicker(nullptr, nullptr);
      scene.SetSkipHandler(nullptr, nullptr);
    }
  } unhook{scene};
  bool writing = true;
  // One report and one buffer of dump text for the whole run, so that their room is made once.
  VEKElementReport report;
  std::string pending;
  while (writing && scene.Next(report.element)) {
    VEKAnalyseElement(report.element, report);
    if (FAILED(report.readout.result)) {
      progress.Clear();
      std::fprintf(stderr, "vek_attribute_tool: %s\n", VEKRefusalMessage(name, report).c_str());
    }
    if (preview) {
      ++counts.elements;
      counts.refused += FAILED(report.readout.result) ? 1 : 0;
      sheet.Add(report);
    } else if (dump) {
      if (settings.json) {
        VEKAppendDumpJson(name, report, counts, pending);
      } else {
        VEKAppendDumpText(report, counts, pending);
      }
      if (pending.size() >= FLUSH_SIZE_S) {
        writing = output.Write(pending);
        pending.clear();
      }
    } else {
      writing = output.Write(settings.json ? VEKRoundtripJson(name, report, counts)
                                           : VEKRoundtripText(report, counts));
    }
    progress.Update(scene.BytesRead(), scene.TotalBytes());
  }
  if (writing && !pending.empty()) {
    writing = output.Write(pending);
  }
  progress.Clear();
  if (writing && scene.Status() != VEKSceneStatus::Loaded) {
    // What was read before the fault has been reported; the fault ends the run.
    outcome.message = scene.Message();
    outcome.status =
        scene.Status() == VEKSceneStatus::Unreadable ? EXIT_UNREADABLE_S : EXIT_NOT_XML_S;
    outcome.hasPlace = scene.Status() == VEKSceneStatus::NotXml;
    outcome.place = scene.ErrorPlace();
    outcome.error = scene.ErrorCode();
    if (!output.Finish(outcome.message)) {
      // The report of what came before is lost: that, not the fault, is what the run says.
      outcome.status = EXIT_UNREADABLE_S;
      outcome.hasPlace = false;
      outcome.error = VEKXmlError::NONE;
    }
    return outcome;
  }
  if (writing) {
    const auto skipped = static_cast<std::size_t>(skippedElements.Count());
    const auto list = [&skippedElements, &output](const std::string& summary) {
      if (!skippedElements.Drain(
              summary, [&output](const std::string& piece) { return output.Write(piece); })) {
        output.Lose(EIO);
      }
    };
    if (preview) {
      const std::string svg = sheet.Svg(name);
      if (!settings.output.empty()) {
        if (!WriteFile(settings.output, svg, outcome.message)) {
          outcome.status = EXIT_UNREADABLE_S;
          return outcome;
        }
      } else {
        output.Write(svg);
      }
    } else if (dump) {
      list(settings.json ? VEKDumpSummaryJson(name, counts, skipped)
                         : VEKDumpSummaryText(name, counts, skipped));
    } else {
      list(settings.json ? VEKRoundtripSummaryJson(name, counts, skipped)
                         : VEKRoundtripSummaryText(counts, skipped));
    }
  }
  if (!output.Finish(outcome.message)) {
    outcome.status = EXIT_UNREADABLE_S;
    return outcome;
  }
  outcome.status = counts.refused == 0 ? EXIT_ALL_READ_S : EXIT_REFUSED_S;
  return outcome;
}

std::string VEKSkippedEntityWarnings(const VEKSceneReader& scene, const std::string& name) {
  std::string lines;
  for (const VEKXmlSkippedEntity& entity : scene.SkippedEntities()) {
    lines += "vek_attribute_tool: " + VEKPrintable(name) + ":" + std::to_string(entity.place.line) +
             ":" + std::to_string(entity.place.column) +
             ": warning: " + (entity.parameter ? "%" : "&") +
             VEKPrintable(std::string(entity.name.ToUtf8(), entity.name.GetSizeInBytes())) +
             "; read past: its entity is declared, if at all, where the reader does not read "
             "(an external subset or parameter entity)\n";
  }
  const std::uint64_t more = scene.SkippedEntityCount() - scene.SkippedEntities().size();
  if (more != 0) {
    lines += "vek_attribute_tool: " + VEKPrintable(name) + ": warning: " + std::to_string(more) +
             " more entity references read past\n";
  }
  return lines;
}
