// The attribute tool: reads the attribute elements of a scene file and reports what the
// library's readers make of them (dump), whether writing them back gives the same elements
// (roundtrip), or draws them (preview).
#include "VEKToolDump.h"
#include "VEKToolScene.h"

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
                       "Without FILE the bundled sample scene is read.\n";

struct Options {
  std::string command;
  std::string file = VEK_SAMPLE_SCENE;
  bool json = false;
};

// Parses the arguments; false, with a message, when they are wrong.
bool ParseArguments(int argc, char** argv, Options& options, std::string& message) {
  bool haveFile = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--json") {
      options.json = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      message = "unknown option " + argument;
      return false;
    } else if (options.command.empty()) {
      options.command = argument;
    } else if (!haveFile) {
      options.file = argument;
      haveFile = true;
    } else {
      message = "more than one file: " + argument;
      return false;
    }
  }
  if (options.command != "dump" && options.command != "roundtrip") {
    message = options.command.empty() ? "no command" : "unknown command " + options.command;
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

  const std::vector<VEKElementReport> reports = VEKAnalyseScene(scene);
  std::string out;
  if (options.command == "dump") {
    out = options.json ? VEKDumpJson(scene, reports) : VEKDumpText(scene, reports);
  } else {
    out = options.json ? VEKRoundtripJson(scene, reports) : VEKRoundtripText(scene, reports);
  }
  std::fputs(out.c_str(), stdout);
  std::fflush(stdout);
  for (const VEKElementReport& report : reports) {
    if (FAILED(report.readout.result)) {
      std::fprintf(stderr, "vek_attribute_tool: %s\n", VEKRefusalMessage(scene, report).c_str());
    }
  }
  return VEKAnyRefused(reports) ? EXIT_REFUSED : EXIT_ALL_READ;
}
