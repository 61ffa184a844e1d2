// SPDX-License-Identifier: MIT
// The attribute tool: reads the attribute elements of a scene file and reports what the
// library's readers make of them (dump), whether writing them back gives the same elements
// (roundtrip), or draws them (preview); sets properties of them in a copy of the scene (edit);
// or compares two scenes by what is read (diff).
#include "VEKOrvoBaseServicesVersion.h"
#include "VEKSceneReader.h"
#include "VEKToolBatch.h"
#include "VEKToolDiff.h"
#include "VEKToolDump.h"
#include "VEKToolEdit.h"
#include "VEKToolJson.h"
#include "VEKToolPreview.h"
#include "VEKToolProgress.h"
#include "VEKToolReport.h"
#include "VEKToolRun.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

namespace {

// Turns a command line into one run and its outcome into an exit status. ParseArguments fills an
// Options and refuses options that do not go together before a scene is opened; Run then branches
// to the version, help, diff, a batch over several files, edit, or a report on a single scene.
// Failures that Run finds go through Fail, which writes the message and, for JSON, an object on
// standard output. main catches what is thrown and hands the status to Flushed, which has to come
// last because buffered output may fail only when it is flushed.
const char TOOL_S[] = "vek_attribute_tool";

// One line a form: the man page's synopsis is made from these lines.
const char USAGE_S[] =
    "Usage: vek_attribute_tool dump [--json] [-j N] [-r [--pattern GLOB]] [FILE...]\n"
    "  or:  vek_attribute_tool roundtrip [--json] [-j N] [-r [--pattern GLOB]] [FILE...]\n"
    "  or:  vek_attribute_tool preview [-o OUT.svg] [--rows N] [FILE]\n"
    "  or:  vek_attribute_tool diff [--json] A B\n"
    "  or:  vek_attribute_tool edit [OPTION...] [FILE] --set PROPERTY=VALUE...\n"
    "  or:  vek_attribute_tool help [COMMAND]\n";

// Printed after USAGE_S when no single command is asked about. The limits it quotes are plain
// text, not built from PREVIEW_ROWS_S, MOST_PREVIEW_ROWS_S or the default pattern in Options, so a
// change to one of those has to be repeated here.
const char HELP_S[] =
    "Reads the attribute elements of an Orvo XML scene file (colour, opacity, line type and\n"
    "width, point symbol, show and pick state) through the VEKOrvoBaseServices readers, and\n"
    "reports what they make of them.\n"
    "\n"
    "Commands:\n"
    "  dump         one line per attribute element: place, path, kind, the reader's result\n"
    "               and what it set; warnings about what the readers quietly default\n"
    "  roundtrip    writes each record back with the matching writer and lists what differs\n"
    "  preview      an SVG sheet with a row per element, drawn as its reader set it\n"
    "  diff         compares two scene files A and B by what their readers read\n"
    "  edit         sets properties of the elements that meet conditions (--where); every\n"
    "               other byte of the scene is copied as it is; help edit lists its options\n"
    "  help         print this help, or the help of COMMAND\n"
    "\n"
    "FILE is a scene file, or \"-\" for standard input. Without FILE the sample scene that\n"
    "comes with the tool is read. dump and roundtrip take several FILEs, and with -r folders:\n"
    "each file's report comes as it would alone, in the order given, then a line of totals.\n"
    "\n"
    "Options:\n"
    "  --json       (dump, roundtrip, diff, edit) one JSON object a line, the last one the\n"
    "               outcome; errors too are JSON. Their schemas, dump.schema.json,\n"
    "               roundtrip.schema.json, diff.schema.json and edit.schema.json, are\n"
    "               installed in share/doc/VEKOrvoBaseServices/ (docs/ in the source tree)\n"
    "  -o OUT.svg   (preview) write the sheet to OUT.svg instead of standard output\n"
    "  --rows N     (preview) draw at most N rows (200 unless given, 10000 at most); every\n"
    "               element is counted\n"
    "  -j N         (dump, roundtrip) read on N threads (the cores available unless given):\n"
    "               several files at once, or one file read on one thread and reported from\n"
    "               the others; the report is the same for every N\n"
    "  -r, --recursive  (dump, roundtrip) a FOLDER stands for the files in it and in every\n"
    "               folder below it whose names match --pattern, in the order of their names\n"
    "  --pattern GLOB  (with -r) the names of the files read in folders (*.xml unless given)\n"
    "  --quiet      no progress line (shown on standard error when it is a terminal, the\n"
    "               report goes elsewhere, and the run lasts over a second)\n"
    "  --           end of the options: the next argument is a file name\n"
    "  -h, --help   print this help, or after a command that command's, and exit\n"
    "  --version    print the version of the library and exit\n"
    "\n"
    "Exit status:\n"
    "  0  every attribute element was read (warnings and round-trip changes do not count)\n"
    "  1  a reader refused an element; every other element is still reported\n"
    "  2  the command line is wrong\n"
    "  3  the file cannot be opened or read, or the report cannot be written (standard output\n"
    "     or the preview's -o file: a full disk, a closed pipe); also when the tool runs out\n"
    "     of memory\n"
    "  4  the file is not well-formed XML; the message gives the line and column (or says to\n"
    "     decompress a gzip-compressed file first)\n"
    "  5  (edit) an element that had to change cannot be rewritten in place\n"
    "Over several files, dump and roundtrip exit with the worst of the files' statuses.\n"
    "diff exits 0 when the scenes read the same, 1 when they differ, 2 to 4 as above.\n";

// The first line repeats the form given in USAGE_S, as in the other command texts except edit's,
// so an option added to a command has to be entered in both places.
const char DUMP_HELP_S[] =
    "Usage: vek_attribute_tool dump [--json] [-j N] [-r [--pattern GLOB]] [FILE...]\n"
    "Prints one line per attribute element of FILE: line:column, path, kind, the reader's\n"
    "result and the properties it set, with warnings below it about what the readers quietly\n"
    "default; then the elements skipped because their type is unknown. With --json, one JSON\n"
    "object a line, the last one the outcome (dump.schema.json, see --help). A path of\n"
    "more than 64 steps keeps its first 32 and last 31, with the step ...N for the N left\n"
    "out between them.\n"
    "With several FILEs (or -r and FOLDERs, for the files below them that match --pattern,\n"
    "*.xml unless given), each file's report in turn, a file that cannot be read to its end\n"
    "with its error in place of its summary, then a line of totals; the exit status is the\n"
    "worst of the files'. -j N reads on N threads (the cores available unless given).\n";

const char ROUNDTRIP_HELP_S[] =
    "Usage: vek_attribute_tool roundtrip [--json] [-j N] [-r [--pattern GLOB]] [FILE...]\n"
    "Reads each attribute element of FILE, writes the record back with the matching writer,\n"
    "reads the written element back and lists each property read otherwise, then the\n"
    "elements skipped because their type is unknown and a summary line. With --json, one\n"
    "JSON object a line, the last one the outcome (roundtrip.schema.json, see --help). Several\n"
    "FILEs, -r, --pattern and -j as for dump.\n";

const char PREVIEW_HELP_S[] =
    "Usage: vek_attribute_tool preview [-o OUT.svg] [--rows N] [FILE]\n"
    "Draws an SVG sheet that sums up the attribute elements of FILE (counts by kind, line type\n"
    "and symbol, the colours in use as swatches with counts), then a row for each of the\n"
    "first N (--rows, 200 unless given) as its reader set it: lines\n"
    "in their colour, opacity and dash pattern, surfaces over a checkerboard, point symbols,\n"
    "show and pick marks, and the warnings of dump beside their row; then the first N\n"
    "elements skipped because their type is unknown (all are counted). Written to OUT.svg,\n"
    "or to standard output without -o.\n";

const char DIFF_HELP_S[] =
    "Usage: vek_attribute_tool diff [--json] A B\n"
    "Reads the attribute elements of scene files A and B and compares what their readers\n"
    "read: elements of a named object match by its name and their path below it, others by\n"
    "their path. Prints a line for each element changed (each property that differs, before\n"
    "and after), added or removed, then a summary line. With --json, one JSON object a line,\n"
    "the last one the outcome (diff.schema.json, see --help). Exits 0 when the scenes read\n"
    "the same, 1 when they differ, 2 for a wrong command line, 3 when a file cannot be read or\n"
    "the report cannot be written and 4 when one is not well-formed XML.\n";

// Longer than the form in USAGE_S, which shortens the options to OPTION. The rules on which
// options go together are enforced near the end of ParseArguments, and the two have to agree.
const char EDIT_HELP_S[] =
    "Usage: vek_attribute_tool edit [FILE] --set PROPERTY=VALUE... [--where CONDITION...]\n"
    "                               [-o OUT | --in-place] [--dry-run] [--json]\n"
    "Sets properties of the attribute elements of FILE that meet every CONDITION, writing\n"
    "each changed element anew in its place; every other byte is copied as it is, so that an\n"
    "edit that changes nothing gives the file back unchanged.\n"
    "\n"
    "Properties (--set), each where the element's kind carries it:\n"
    "  color=R,G,B or color=#rrggbb   surface, line, point\n"
    "  opacity=0..255                 surface\n"
    "  lineType=NAME                  line: solid, dotted, dashed, dotDashed, phantom,\n"
    "                                 smallDotted, axis\n"
    "  width=MM                       line: a width of the table, 0.05 to 3.15 in steps of 0.05\n"
    "  symbol=NAME                    point: cross, plus, concentric, coincident, fullCircle,\n"
    "                                 star, dot, smallDot\n"
    "  visible=true|false, selectable=true|false   general\n"
    "A value the writers cannot write is refused before anything is written.\n"
    "\n"
    "Conditions (--where), all of which must hold:\n"
    "  kind=general|surface|line|point, object=GLOB, path=GLOB (shell patterns; write a\n"
    "  path's brackets as \\[ and \\]), and on the values as read: color=, lineType=,\n"
    "  symbol=, visible=, selectable= (= or !=), width and opacity (=, !=, <, <=, >, >=;\n"
    "  width in mm). A condition on a value holds only where the reader set that value\n"
    "  (!= also where it did not). A path shortened past 64 steps (see dump) may stand for\n"
    "  several elements; path='*/...[0-9]*' matches every such one.\n"
    "\n"
    "Options:\n"
    "  -o OUT       write the edited scene to OUT (standard output without -o or --in-place)\n"
    "  --in-place   write it to a new file beside FILE and put that in FILE's place only when\n"
    "               all went well; on any failure FILE stays as it was (not with FILE \"-\")\n"
    "  --dry-run    write nothing; list each element that would change, old -> new\n"
    "  --json       one JSON object a line for each changed element, the last one the outcome\n"
    "               (edit.schema.json, see --help); needs -o, --in-place or --dry-run\n"
    "\n"
    "Exit status:\n"
    "  0  done\n"
    "  1  a reader refused an element; it is copied as it is\n"
    "  2  the command line is wrong, or a value cannot be written\n"
    "  3  the file cannot be read, or the output cannot be written\n"
    "  4  the file is not well-formed XML; the output is incomplete\n"
    "  5  an element that had to change cannot be rewritten in place (it comes from an\n"
    "     entity, holds an entity reference, lies inside another attribute element, or the\n"
    "     file is not UTF-8); the output is incomplete\n";

// The help text of `command`; the whole help for "" or "help"; null for an unknown command.
const char* HelpOf(const std::string& command) {
  // Null makes Run print USAGE_S and HELP_S. An unknown name gives null as well, so callers tell
  // the cases apart themselves: ParseArguments lets "help" through by name, and Run asks IsCommand
  // first.
  if (command.empty() || command == "help") {
    return nullptr;
  }
  if (command == "dump") {
    return DUMP_HELP_S;
  }
  if (command == "roundtrip") {
    return ROUNDTRIP_HELP_S;
  }
  if (command == "diff") {
    return DIFF_HELP_S;
  }
  if (command == "edit") {
    return EDIT_HELP_S;
  }
  return command == "preview" ? PREVIEW_HELP_S : nullptr;
}

// The names accepted as the first operand. A command added here also needs its text in HelpOf and
// a branch in Run, where a name that matches no earlier branch ends in VEKRunCommand.
bool IsCommand(const std::string& command) {
  return command == "dump" || command == "roundtrip" || command == "preview" || command == "diff" ||
         command == "edit" || command == "help";
}

// Filled by ParseArguments and then read by Run. The defaults are what a command line without
// options means; rowsGiven and patternGiven exist because a value equal to its default would not
// show whether the option was typed, which the checks on misplaced options need to know.
struct Options {
  std::string command;
  // The FILE as typed, and for diff the first scene. When none was given, Run has FindSampleScene
  // put the sample's path here.
  std::string file;
  std::string fileB;  // diff: the second scene
  // Also stays true when dump or roundtrip get several files, but Run has then gone to the batch
  // before it looks at this flag.
  bool sample = true; // no file was given
  bool json = false;
  bool help = false;                 // --help or -h
  bool version = false;              // --version
  std::string output;                // preview: the SVG file; empty for standard output
  std::size_t rows = PREVIEW_ROWS_S; // preview: rows drawn
  bool rowsGiven = false;
  bool quiet = false;    // no progress line
  std::string helpTopic; // help COMMAND
  VEKEditPlan plan;      // edit: --set and --where
  // Kept apart from the plan because edit insists on at least one --set, while --where is
  // optional.
  bool anySet = false;
  bool inPlace = false;
  bool dryRun = false;
  // Holds a lone FILE too, which is then in `file` as well.
  std::vector<std::string> files; // dump and roundtrip: every FILE given
  unsigned jobs = 0;              // -j: threads; 0 for the cores available
  bool recursive = false;
  std::string pattern = "*.xml"; // --pattern: the names of the files read in folders
  bool patternGiven = false;
};

// The most threads -j takes.
constexpr unsigned long long MOST_JOBS_S = 1024;

// Reads the number of -j from `text`; false when it is no whole number from 1 to MOST_JOBS_S.
bool ParseJobs(const char* text, unsigned& jobs) {
  char* end = nullptr;
  // strtoull reports overflow through errno and does not clear it on success, so a value left from
  // an earlier call would make a good number look bad.
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // strtoull takes more than is wanted: for "4x" it stops at the x, for "" it leaves `end` at the
  // start, and "-3" it would wrap to a huge unsigned value. 0 is refused because jobs 0 means that
  // -j was not given; 1 and 1024 are the ends of the range.
  if (end == text || *end != '\0' || text[0] == '-' || errno != 0 || value < 1 ||
      value > MOST_JOBS_S) {
    return false;
  }
  jobs = static_cast<unsigned>(value);
  return true;
}

// Parses the arguments; false, with a message, when they are wrong.
bool ParseArguments(int argc, char** argv, Options& options, std::string& message) {
  // Set by "--". From then on even "--json" is taken as an operand, which is how a file whose name
  // begins with a dash can be given.
  bool optionsEnded = false;
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // A lone "-" is an operand, since it stands for standard input, and so is an empty argument.
    // Operands and options may be mixed: dump --json a.xml gives the operands dump and a.xml.
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      operands.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--json") {
      options.json = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--quiet") {
      options.quiet = true;
    } else if (argument == "--set" || argument == "--where") {
      if (i + 1 == argc) {
        message = argument + " needs PROPERTY=VALUE";
        return false;
      }
      const bool set = argument == "--set";
      // The value is parsed on the spot, so a malformed one ends the parsing with the parser's own
      // message, even before it is known whether the command is edit. That check comes after the
      // loop, because the command may follow its options.
      if (!(set ? VEKParseSet(argv[i + 1], options.plan, message)
                : VEKParseWhere(argv[i + 1], options.plan, message))) {
        return false;
      }
      options.anySet = options.anySet || set;
      ++i;
    } else if (argument == "--in-place") {
      options.inPlace = true;
    } else if (argument == "--dry-run") {
      options.dryRun = true;
    } else if (argument == "--rows") {
      char* end = nullptr;
      errno = 0;
      // With no argument left, strtoull is not called and `end` stays null. The test for that case
      // therefore has to stand first in the condition below, so that neither `end` nor the missing
      // argument is dereferenced.
      const unsigned long long rows = i + 1 < argc ? std::strtoull(argv[i + 1], &end, 10) : 0;
      if (i + 1 == argc || end == argv[i + 1] || *end != '\0' || argv[i + 1][0] == '-' ||
          errno != 0 || rows > MOST_PREVIEW_ROWS_S) {
        message = "--rows needs a whole number from 0 to " + std::to_string(MOST_PREVIEW_ROWS_S);
        return false;
      }
      ++i;
      options.rows = static_cast<std::size_t>(rows);
      options.rowsGiven = true;
    } else if (argument == "-j" || argument == "--jobs" ||
               (argument.rfind("-j", 0) == 0 && argument.size() > 2)) {
      // Tells -j8 from the spellings that take the next argument. "-j8" has three characters with
      // a j in second place; "-j" has only two, and "--jobs" has a dash there. When joined,
      // argv[i] + 2 points at the "8".
      const bool joined = argument.size() > 2 && argument[1] == 'j';
      if ((!joined && i + 1 == argc) ||
          !ParseJobs(joined ? argv[i] + 2 : argv[i + 1], options.jobs)) {
        message = "-j needs a whole number from 1 to " + std::to_string(MOST_JOBS_S);
        return false;
      }
      // Steps over the number only when it was an argument of its own.
      i += joined ? 0 : 1;
    } else if (argument == "-r" || argument == "--recursive") {
      options.recursive = true;
    } else if (argument == "--pattern") {
      if (i + 1 == argc) {
        message = "--pattern needs a pattern such as '*.xml'";
        return false;
      }
      options.pattern = argv[++i];
      options.patternGiven = true;
    } else if (argument == "-o") {
      if (i + 1 == argc) {
        message = "-o needs a file name";
        return false;
      }
      options.output = argv[++i];
    } else {
      message = "unknown option " + argument;
      return false;
    }
  }
  // Decided before the command is checked, so that --help works with no command at all and dump
  // --help keeps "dump" as its topic. An unknown name is let through here and caught in Run.
  // Errors found in the loop above still come first.
  if (options.help || options.version) {
    options.command = operands.empty() ? "" : operands[0];
    return true;
  }
  if (operands.empty()) {
    message = "no command";
    return false;
  }
  options.command = operands[0];
  if (!IsCommand(options.command)) {
    message = "unknown command " + options.command;
    return false;
  }
  if (options.command == "help") {
    if (operands.size() > 2) {
      message = "help takes one command: " + operands[2];
      return false;
    }
    // An empty topic asks for the whole help.
    options.helpTopic = operands.size() == 2 ? operands[1] : "";
    // HelpOf gives null for "help" as it does for an unknown name, so "help help" needs the extra
    // test to be accepted.
    if (!options.helpTopic.empty() && HelpOf(options.helpTopic) == nullptr &&
        options.helpTopic != "help") {
      message = "unknown command " + options.helpTopic;
      return false;
    }
    return true;
  }
  if (options.command == "diff") {
    // The command counts as an operand, so two files make three.
    if (operands.size() != 3) {
      message = "diff takes two files";
      return false;
    }
    // Both readers would draw on the same stream, and the first would leave nothing for the
    // second.
    if (operands[1] == "-" && operands[2] == "-") {
      message = "diff reads standard input for one file only";
      return false;
    }
    options.file = operands[1];
    options.fileB = operands[2];
    options.sample = false;
  } else if (options.command == "dump" || options.command == "roundtrip") {
    // Everything after the command, which may be nothing: the sample scene is then read.
    options.files.assign(operands.begin() + 1, operands.end());
    if (std::count(options.files.begin(), options.files.end(), "-") > 1) {
      message = "standard input (\"-\") can be read once only";
      return false;
    }
  } else if (operands.size() > 2) {
    // Reached by preview and edit, which take at most one FILE.
    message = "more than one file: " + operands[2];
    return false;
  }
  // A single FILE of dump or roundtrip is stored here in addition to `files`: Run uses `files` to
  // decide on a batch and `file` when it reads one scene alone.
  if (options.command != "diff" && operands.size() == 2) {
    options.file = operands[1];
    options.sample = false;
  }
  if (options.json && options.command == "preview") {
    message = "--json is for dump, roundtrip, diff and edit";
    return false;
  }
  // Both commands write a file with -o. The finer rules for edit follow below, which is why -o is
  // not part of `editing`.
  if (!options.output.empty() && options.command != "preview" && options.command != "edit") {
    message = "-o is for preview and edit";
    return false;
  }
  // --where has no flag of its own; it is recognised by the conditions it left in the plan.
  const bool editing =
      options.anySet || !options.plan.conditions.empty() || options.inPlace || options.dryRun;
  if (editing && options.command != "edit") {
    message = "--set, --where, --in-place and --dry-run are for edit";
    return false;
  }
  if (options.command == "edit") {
    if (!options.anySet) {
      message = "edit needs at least one --set";
      return false;
    }
    // --in-place already says where the result goes, so a second target or a run that writes
    // nothing would contradict it.
    if (options.inPlace && (!options.output.empty() || options.dryRun)) {
      message = "--in-place goes with neither -o nor --dry-run";
      return false;
    }
    if (options.dryRun && !options.output.empty()) {
      message = "--dry-run writes nothing: it does not go with -o";
      return false;
    }
    // Without a FILE the edit would replace the sample scene itself, and standard input has no
    // file that could be replaced.
    if (options.inPlace && (options.sample || options.file == "-")) {
      message = "--in-place needs a FILE, not standard input";
      return false;
    }
    // With none of these the edited scene goes to standard output, where JSON lines would be mixed
    // into it.
    if (options.json && !options.inPlace && !options.dryRun && options.output.empty()) {
      message = "--json needs -o, --in-place or --dry-run: the scene goes to standard output";
      return false;
    }
  }
  // jobs other than 0 means that -j was given, since ParseJobs never lets 0 through.
  if ((options.jobs != 0 || options.recursive || options.patternGiven) &&
      options.command != "dump" && options.command != "roundtrip") {
    message = "-j, --recursive and --pattern are for dump and roundtrip";
    return false;
  }
  if (options.rowsGiven && options.command != "preview") {
    message = "--rows is for preview";
    return false;
  }
  return true;
}

// True when `--json` stands among the options, so that even a wrong command line is answered
// in JSON.
bool AsksForJson(int argc, char** argv) {
  // Reads argv itself because ParseArguments stops at the first error: for dump --bogus --json it
  // returns before it has set options.json. The scan ends at "--", after which "--json" would be a
  // file name.
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) {
      return true;
    }
  }
  return false;
}

bool IsReadable(const std::string& path) {
  // Only chooses between the places where the sample may be. Opening the scene comes later and
  // reports its own failure.
  return access(path.c_str(), R_OK) == 0;
}

// The sample scene: installed beside the tool (found from the tool's own path), else in the
// source tree the tool was built from; false when neither is there.
bool FindSampleScene(std::string& path, std::string& name) {
  char exe[4096];
  // readlink adds no terminating zero, so the string below is built from `size`. Where the link
  // cannot be read the result is -1, and the search goes on with the source tree.
  const ssize_t size = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (size > 0) {
    // The tool's folder, then each "../" of the relative path taken off it, for a plain name.
    std::string folder(exe, static_cast<std::size_t>(size));
    // Cuts the tool's own name off: /usr/bin/tool becomes /usr/bin.
    folder.erase(folder.rfind('/'));
    std::string relative = VEK_SAMPLE_SCENE_FROM_BINDIR;
    // Each turn takes one folder and one "../" away: /usr/bin with ../share/s.xml becomes /usr
    // with share/s.xml, joined below as /usr/share/s.xml. The test for an empty folder is needed
    // because rfind would then find no slash, and erase throws for a position past the end.
    while (relative.rfind("../", 0) == 0 && !folder.empty()) {
      folder.erase(folder.rfind('/'));
      relative.erase(0, 3);
    }
    const std::string installed = folder + "/" + relative;
    if (IsReadable(installed)) {
      path = installed;
      name = installed;
      return true;
    }
  }
  if (IsReadable(VEK_SAMPLE_SCENE_IN_SOURCE)) {
    // Named from the working folder when it lies below it, else by its whole path, so that
    // the name works as a FILE from where the tool was run.
    path = VEK_SAMPLE_SCENE_IN_SOURCE;
    name = path;
    char here[4096];
    if (getcwd(here, sizeof here) != nullptr) {
      // The slash at the end makes the match stop at a whole folder name, so that /work does not
      // match /workshop/s.xml. Only in the root folder does getcwd's text already end in one,
      // which is the case here[1] tests for. From /work, /work/docs/s.xml is named docs/s.xml.
      const std::string folder = std::string(here) + (here[1] == '\0' ? "" : "/");
      if (name.rfind(folder, 0) == 0) {
        name.erase(0, folder.size());
      }
    }
    return true;
  }
  return false;
}

// True when a write to standard output failed because nobody reads its pipe any more
// (`dump FILE | head -1`): the run ends with status 3 but without a message, as the reader
// left on purpose.
bool ReportReaderGone() {
  // Without a failed write there is nothing to explain, so the pipe is not asked about.
  if (std::ferror(stdout) == 0) {
    return false;
  }
  // The timeout of 0 asks for the state at this moment without waiting. A pipe whose reading end
  // is closed shows POLLERR; a full disk does not, so that failure keeps its message.
  pollfd output{STDOUT_FILENO, POLLOUT, 0};
  return poll(&output, 1, 0) == 1 && (output.revents & POLLERR) != 0;
}

// Reports a failure that ends the run: a message on standard error and, for --json, one JSON
// object on standard output; returns `status`.
int Fail(int status, const std::string& message, bool json, const std::string& file = "",
         const VEKXmlPlace* place = nullptr, VEKXmlError error = VEKXmlError::NONE) {
  // Returns before the JSON object as well, since it would go to the same closed pipe.
  if (status == EXIT_UNREADABLE_S && ReportReaderGone()) {
    return status;
  }
  std::fprintf(stderr, "%s: %s\n", TOOL_S, VEKPrintable(message).c_str());
  // A program that asked for JSON gets the error alone, without the usage lines.
  if (status == EXIT_USAGE_S && !json) {
    std::fprintf(stderr, "%sTry '%s --help' for more.\n", USAGE_S, TOOL_S);
  }
  // The object follows whatever part of the report is already on standard output, so it is the
  // last line there. "file", "code", "line" and "column" appear only when the caller knows them;
  // "status" and "error" are in every one.
  if (json) {
    VEKJsonObject object;
    if (!file.empty()) {
      object.Add("file", file);
    }
    object.AddNumber("status", status).Add("error", message);
    if (error != VEKXmlError::NONE) {
      object.Add("code", VEKXmlErrorName(error));
    }
    if (place != nullptr) {
      object.AddNumber("line", place->line).AddNumber("column", place->column);
    }
    // The result is not checked here: a failed write leaves its mark on the stream, which Flushed
    // looks at after Run.
    std::fputs((object.Text() + "\n").c_str(), stdout);
  }
  return status;
}

} // namespace

namespace {

// The tool's run; main is this with a last word for what nothing below could handle.
int Run(int argc, char** argv) {
  Options options;
  std::string message;
  // Used where options.json cannot be relied on, above all when ParseArguments fails before it
  // reaches --json.
  const bool json = AsksForJson(argc, argv);
  if (!ParseArguments(argc, argv, options, message)) {
    return Fail(EXIT_USAGE_S, message, json);
  }
  // Tested before help, so --version wins when both are given, and the command beside it is not
  // looked at.
  if (options.version) {
    std::printf("%s (VEKOrvoBaseServices) %s\n", TOOL_S, VEKORVOBASESERVICES_VERSION_TEXT);
    return EXIT_ALL_READ_S;
  }
  if (options.help || options.command == "help") {
    // "help dump" carries the topic in helpTopic, "dump --help" in the command itself.
    const std::string topic = options.command == "help" ? options.helpTopic : options.command;
    // Needed for the --help form, for which ParseArguments returns without checking the command:
    // "bogus --help" ends here with status 2.
    if (!topic.empty() && !IsCommand(topic)) {
      return Fail(EXIT_USAGE_S, "unknown command " + topic, json);
    }
    const char* help = HelpOf(topic);
    // Unknown names were turned away above, so null now means the whole help.
    if (help == nullptr) {
      std::fputs(USAGE_S, stdout);
      std::fputs(HELP_S, stdout);
    } else {
      std::fputs(help, stdout);
    }
    return EXIT_ALL_READ_S;
  }

  if (options.command == "diff") {
    VEKSceneReader a;
    VEKSceneReader b;
    // Both scenes are opened before the comparison starts, so that a second file that cannot be
    // opened is reported before a line of the diff is printed.
    if (a.Open(options.file) != VEKSceneStatus::Loaded) {
      return Fail(EXIT_UNREADABLE_S, a.Message(), options.json, options.file, nullptr,
                  a.ErrorCode());
    }
    if (b.Open(options.fileB) != VEKSceneStatus::Loaded) {
      return Fail(EXIT_UNREADABLE_S, b.Message(), options.json, options.fileB, nullptr,
                  b.ErrorCode());
    }
    const VEKRunOutcome outcome = VEKRunDiff(a, b, options.json, stdout);
    // Comes after the comparison because the entities read past become known only as the scenes
    // are read. The joined string is a temporary that lives until fputs returns, so its c_str()
    // stays valid for the call.
    std::fputs(
        (VEKSkippedEntityWarnings(a, options.file) + VEKSkippedEntityWarnings(b, options.fileB))
            .c_str(),
        stderr);
    // Statuses 0 and 1 are answers, same or different, and are returned as they are; 3 and 4 bring
    // a message, and outcome.file says which of the two scenes it is about.
    if (outcome.status == EXIT_UNREADABLE_S || outcome.status == EXIT_NOT_XML_S) {
      return Fail(outcome.status, outcome.message, options.json, outcome.file,
                  outcome.hasPlace ? &outcome.place : nullptr, outcome.error);
    }
    return outcome.status;
  }
  const bool report = options.command == "dump" || options.command == "roundtrip";
  const unsigned jobs = options.jobs != 0 ? options.jobs : VEKAvailableCores();
  // One FILE without -r is not a batch and goes on to the single run below. Neither is -r without
  // any operand, which reads the sample scene.
  if (report && (options.files.size() > 1 || (options.recursive && !options.files.empty()))) {
    VEKBatchSettings batch;
    batch.command = options.command;
    batch.json = options.json;
    batch.threads = jobs;
    batch.progress = !options.quiet && VEKProgress::Wanted();
    const char* temporary = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, as the spool would otherwise build its file name from an
    // empty folder and place it in the root folder.
    batch.spoolFolder = temporary != nullptr && temporary[0] != '\0' ? temporary : "/tmp";
    VEKStreamSink sink(stdout, stderr);
    const VEKBatchOutcome outcome =
        VEKRunBatch(VEKListFiles(options.files, options.recursive, options.pattern), batch, sink);
    // The message, not the status, decides: a batch can end with a status other than 0 and no
    // message, and that status is then passed on without another word.
    return outcome.message.empty() ? outcome.status
                                   : Fail(outcome.status, outcome.message, options.json);
  }
  // The name shown is kept apart from the path opened, because the two can differ for the sample
  // scene: found in the source tree, it may be shown relative to the working folder.
  std::string name = options.file;
  if (options.sample && !FindSampleScene(options.file, name)) {
    return Fail(EXIT_USAGE_S,
                "no FILE given and the sample scene is not installed beside the tool; "
                "give a FILE",
                json);
  }
  if (options.command == "edit") {
    VEKEditSettings edit;
    edit.file = options.file;
    edit.name = name;
    edit.output = options.output;
    edit.inPlace = options.inPlace;
    edit.dryRun = options.dryRun;
    edit.json = options.json;
    const VEKEditRunOutcome outcome = VEKRunEdit(options.plan, edit, stdout);
    // Statuses 0 and 1 are finished edits, the second with an element refused and copied as it
    // was. From 2 upwards the run has failed and Fail gives the reason.
    if (outcome.status >= EXIT_USAGE_S) {
      return Fail(outcome.status, outcome.message, options.json, name,
                  outcome.hasPlace ? &outcome.place : nullptr, outcome.error);
    }
    return outcome.status;
  }
  VEKSceneReader scene;
  scene.SetPaths(true); // every report gives each element's path
  // Only the JSON reports and the preview give the owner's name.
  scene.SetOwners(options.json || options.command == "preview");
  // Covers only a scene that could not be opened, which has no line or column to give. Faults met
  // further on come back in the run's outcome.
  if (scene.Open(options.file) != VEKSceneStatus::Loaded) {
    return Fail(EXIT_UNREADABLE_S, scene.Message(), options.json, name, nullptr, scene.ErrorCode());
  }
  VEKRunSettings settings;
  settings.command = options.command;
  settings.json = options.json;
  settings.output = options.output;
  settings.rows = options.rows;
  // The argument is false only for preview with -o, the one case here in which the report does not
  // go to standard output.
  settings.progress =
      !options.quiet && VEKProgress::Wanted(options.command != "preview" || options.output.empty());
  // Used by VEKRunReport alone; VEKRunCommand writes to stdout itself.
  VEKStreamSink sink(stdout, stderr);
  // More than one thread is used only for dump and roundtrip. With -j 1, or for preview, the scene
  // is read and reported on this thread. Either way the outcome has the same type, so what follows
  // does not depend on the choice.
  const VEKRunOutcome outcome = report && jobs > 1
                                    ? VEKRunReport(scene, name, settings, jobs, sink).run
                                    : VEKRunCommand(scene, name, settings, stdout);
  // Has to follow the run, which is what collects the skipped entities, and precedes the error so
  // that they are listed even when the scene turns out to be faulty.
  std::fputs(VEKSkippedEntityWarnings(scene, name).c_str(), stderr);
  // Only 3 and 4 come with a message. Status 1 means that an element was refused, which was
  // already said during the run.
  if (outcome.status == EXIT_UNREADABLE_S || outcome.status == EXIT_NOT_XML_S) {
    return Fail(outcome.status, outcome.message, options.json, name,
                outcome.hasPlace ? &outcome.place : nullptr, outcome.error);
  }
  return outcome.status;
}

} // namespace

// Flushes standard output: when what was printed (a help text, the version) cannot be written
// all, the run ends with status 3, as a report lost does.
int Flushed(int status) {
  const bool flushed = std::fflush(stdout) == 0;
  // Saved at once, before another call can change errno. It is meaningful only if the flush
  // failed.
  const int error = errno;
  // Status 3 is left alone so that the same lost output is not reported twice. ferror is needed
  // beside the flush because an earlier write may have failed while this flush had nothing left to
  // do.
  if (status == EXIT_UNREADABLE_S || (flushed && std::ferror(stdout) == 0)) {
    return status; // written, or the failure already said
  }
  // If the flush itself succeeded, the error belongs to an earlier write whose errno is no longer
  // known, and EIO stands in for it. JSON is off because the object would go to the stream that
  // has just failed.
  return Fail(EXIT_UNREADABLE_S,
              std::string("standard output: cannot write: ") + std::strerror(flushed ? EIO : error),
              false);
}

int main(int argc, char** argv) {
  // A closed pipe fails the write, which the run reports, instead of ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  // The status that remains when Run throws, as neither handler below sets one.
  int status = EXIT_UNREADABLE_S;
  // Out of memory (or of threads, for diff) ends the run with a message, not an abort.
  try {
    status = Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Prints a fixed text and builds no string, which could run out of memory again.
    std::fprintf(stderr, "%s: out of memory\n", TOOL_S);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s: %s\n", TOOL_S, VEKPrintable(failure.what()).c_str());
  }
  // Also reached after an exception: what was printed before it is still flushed, and status 3
  // keeps Flushed from adding a second message.
  return Flushed(status);
}
