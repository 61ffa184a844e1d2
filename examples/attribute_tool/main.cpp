// The attribute tool: reads the attribute elements of a scene file and reports what the
// library's readers make of them (dump), whether writing them back gives the same elements
// (roundtrip), or draws them (preview).
#include "VEKToolDump.h"
#include "VEKToolPreview.h"
#include "VEKToolScene.h"

#include <cerrno>
#include <cstring>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Exit statuses, documented in the README.
enum ExitStatus {
  EXIT_ALL_READ = 0,   // every attribute element was read
  EXIT_REFUSED = 1,    // a reader refused at least one element; the others were reported
  EXIT_USAGE = 2,      // the command line is wrong
  EXIT_UNREADABLE = 3, // the scene file cannot be read
  EXIT_NOT_XML = 4,    // the scene file is not well-formed XML
};

const char USAGE_S[] = "usage: vek_attribute_tool dump [FILE] [--json]\n"
                       "       vek_attribute_tool roundtrip [FILE] [--json]\n"
                       "       vek_attribute_tool preview [FILE] [-o OUT.svg]\n"
                       "Without FILE the bundled sample scene is read.\n";

struct Options {
  std::string command;
  std::string file = VEK_SAMPLE_SCENE;
  bool sample = true; // no file was given
  bool json = false;
  std::string output; // preview: the SVG file; empty for standard output
};

// Parses the arguments; false, with a message, when they are wrong.
bool ParseArguments(int argc, char** argv, Options& options, std::string& message) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--json") {
      options.json = true;
    } else if (argument == "-o") {
      if (i + 1 == argc) {
        message = "-o needs a file name";
        return false;
      }
      options.output = argv[++i];
    } else if (argument.size() > 1 && argument[0] == '-') {
      message = "unknown option " + argument;
      return false;
    } else if (options.command.empty()) {
      options.command = argument;
    } else if (options.sample) {
      options.file = argument;
      options.sample = false;
    } else {
      message = "more than one file: " + argument;
      return false;
    }
  }
  if (options.command != "dump" && options.command != "roundtrip" && options.command != "preview") {
    message = options.command.empty() ? "no command" : "unknown command " + options.command;
    return false;
  }
  if (options.json && options.command == "preview") {
    message = "--json is for dump and roundtrip";
    return false;
  }
  if (!options.output.empty() && options.command != "preview") {
    message = "-o is for preview";
    return false;
  }
  return true;
}

// Writes `text` to the file `path`; false, with a message, when it cannot.
bool WriteFile(const std::string& path, const std::string& text, std::string& message) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    message = path + ": cannot write: " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const int error = errno;
  if (std::fclose(file) != 0 || !written) {
    message = path + ": cannot write: " + std::strerror(written ? errno : error);
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(USAGE_S, stdout);
    return EXIT_ALL_READ;
  }
  Options options;
  std::string message;
  if (!ParseArguments(argc, argv, options, message)) {
    std::fprintf(stderr, "vek_attribute_tool: %s\n%s", message.c_str(), USAGE_S);
    return EXIT_USAGE;
  }

  VEKScene scene;
  const VEKSceneStatus status = VEKLoadScene(options.file, scene, message);
  if (status != VEKSceneStatus::Loaded) {
    std::fprintf(stderr, "vek_attribute_tool: %s\n", message.c_str());
    return status == VEKSceneStatus::Unreadable ? EXIT_UNREADABLE : EXIT_NOT_XML;
  }
  if (options.sample) {
    scene.name = "examples/data/scene.xml"; // its place in the source tree, wherever that is
  }

  const std::vector<VEKElementReport> reports = VEKAnalyseScene(scene);
  std::string out;
  if (options.command == "dump") {
    out = options.json ? VEKDumpJson(scene, reports) : VEKDumpText(scene, reports);
  } else if (options.command == "roundtrip") {
    out = options.json ? VEKRoundtripJson(scene, reports) : VEKRoundtripText(scene, reports);
  } else {
    out = VEKPreviewSvg(scene, reports);
  }
  if (!options.output.empty()) {
    if (!WriteFile(options.output, out, message)) {
      std::fprintf(stderr, "vek_attribute_tool: %s\n", message.c_str());
      return EXIT_UNREADABLE;
    }
  } else {
    std::fputs(out.c_str(), stdout);
    std::fflush(stdout);
  }
  for (const VEKElementReport& report : reports) {
    if (FAILED(report.readout.result)) {
      std::fprintf(stderr, "vek_attribute_tool: %s\n", VEKRefusalMessage(scene, report).c_str());
    }
  }
  return VEKAnyRefused(reports) ? EXIT_REFUSED : EXIT_ALL_READ;
}
