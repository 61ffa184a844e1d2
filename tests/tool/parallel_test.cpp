// SPDX-License-Identifier: MIT
// The tool's threaded runs against its serial ones: one scene read on one thread and reported
// from others, and many files read at once, give the same report byte for byte, the same lines
// for standard error and the same outcome, whatever the number of threads; also run under
// ThreadSanitizer (tests/checks/30-tsan.sh).
#include "VEKSceneReader.h"
#include "VEKToolBatch.h"
#include "VEKToolFiles.h"
#include "VEKToolReport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char HEAD_S[] = "<?xml version=\"1.0\"?>\n<!DOCTYPE Scene [<!ENTITY lit '<PointAttributes "
                      "symbol=\"dot\"/>'>]>\n<Scene "
                      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";

// A scene of `objects` objects that gives every kind of line a report has: each kind of
// element, warnings, refusals, elements skipped for their type, an element from an entity and
// one inside another; several batches of the threaded run.
std::string Generated(int objects) {
  std::ostringstream text;
  text << HEAD_S;
  for (int i = 0; i < objects; ++i) {
    text << "<Object name=\"o" << i << "\">";
    switch (i % 7) {
    case 0:
      text << "<L xsi:type=\"LineAttributes\" lineType=\"dashed\" thickness=\"0." << i % 9
           << "\"><Color red=\"" << i % 256 << "\" green=\"2\" blue=\"3\"/></L>";
      break;
    case 1:
      text << "<S xsi:type=\"SurfaceAttributes\"><Color red=\"1\" green=\"2\" blue=\"3\" alpha=\""
           << i % 256 << "\"/></S>";
      break;
    case 2:
      text << "<L xsi:type=\"LineAttributes\" LineType=\"hidden\"><Color red=\"1\" green=\"2\" "
              "blue=\"x\"/></L>"; // a warning and a refusal
      break;
    case 3:
      text << "<M xsi:type=\"MeshAttributes\"/><PointAttributes symbol=\"star\"/>";
      break;
    case 4:
      text << "<G xsi:type=\"GeneralAttributes\" visible=\"no\" selectable=\"true\">"
              "<PointAttributes symbol=\"cross\"/></G>";
      break;
    case 5:
      text << "&lit;";
      break;
    default:
      text << "<S xsi:type=\"SurfaceAttributes\"><Material/><Color red=\"1\"/></S>";
      break;
    }
    text << "</Object>\n";
  }
  text << "</Scene>\n";
  return text.str();
}

// Forty line elements of about 100 KB each.
std::string LargeElements() {
  std::string text = HEAD_S;
  for (int i = 0; i < 40; ++i) {
    text += "<L xsi:type=\"LineAttributes\" lineType=\"solid\" note=\"" +
            std::string(100000, static_cast<char>('a' + i % 26)) + "\"/>\n";
  }
  return text + "</Scene>\n";
}

// Small elements and elements of over a batch's bytes, one after another and with attribute
// elements inside them, which the threaded run converts as they are read instead of copying.
std::string OverABatchEach() {
  const std::string note(1200000, 'n');
  const std::string small = "<PointAttributes symbol=\"dot\"/>\n";
  const std::string large =
      "<L xsi:type=\"LineAttributes\" note=\"" + note +
      "\"><PointAttributes symbol=\"star\"/><G xsi:type=\"GeneralAttributes\" "
      "visible=\"no\"/></L>\n";
  return HEAD_S + small + small + large + large + small + large + "</Scene>\n";
}

// Line elements of a few bytes of text whose values an entity makes over a batch's bytes.
std::string ValuesMadeLarge() {
  std::string text = "<!DOCTYPE Scene [<!ENTITY big '" + std::string(100000, 'b') +
                     "'>]>\n<Scene xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
  std::string refs;
  for (int i = 0; i < 12; ++i) {
    refs += "&big;";
  }
  for (int i = 0; i < 3; ++i) {
    text += "<L xsi:type=\"LineAttributes\" note=\"" + refs + "\"/><PointAttributes/>\n";
  }
  return text + "</Scene>\n";
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Keeps what a run sends; fails the output once `room` bytes of report have come, when given.
class StringSink : public VEKReportSink {
public:
  explicit StringSink(std::size_t room = static_cast<std::size_t>(-1)) : room_(room) {}
  bool Report(const std::string& text) override {
    if (report.size() + text.size() > room_) {
      failed_ = true;
    }
    if (!failed_) {
      report += text;
    }
    return !failed_;
  }
  void Message(const std::string& line) override { messages += line; }
  bool Finish(std::string& message) override {
    if (failed_) {
      message = "standard output: cannot write: No space left on device";
    }
    return !failed_;
  }
  std::string report;
  std::string messages;

private:
  std::size_t room_;
  bool failed_ = false;
};

// What one run gave.
struct Outcome {
  std::string report;
  std::string messages;
  int status = -1;
  std::string message;
  bool operator==(const Outcome& other) const {
    return report == other.report && messages == other.messages && status == other.status &&
           message == other.message;
  }
};

Outcome RunOne(const std::string& text, const std::string& command, bool json, unsigned threads,
               std::size_t room = static_cast<std::size_t>(-1)) {
  VEKSceneReader scene;
  scene.SetPaths(true);
  scene.SetChunkSize(4096); // so that the reading goes through many chunks
  EXPECT_EQ(scene.OpenText("t.xml", text), VEKSceneStatus::Loaded);
  VEKRunSettings settings;
  settings.command = command;
  settings.json = json;
  StringSink sink(room);
  const VEKReportOutcome outcome = VEKRunReport(scene, "t.xml", settings, threads, sink);
  return {sink.report, sink.messages, outcome.run.status, outcome.run.message};
}

TEST(ThreadedReport, SameAsTheSerialReportWhateverTheThreads) {
  const std::string big = Generated(3000);
  struct Case {
    const char* what;
    std::string text;
    int status;
  };
  const Case cases[] = {
      {"the sample scene", ReadFile(VEK_SOURCE_DIR "/examples/data/scene.xml"), 0},
      {"a generated scene", big, 1},
      // Cut in the middle of its third batch: what came before is reported, then the fault.
      {"a scene cut short", big.substr(0, big.size() * 4 / 5), 4},
      {"a scene without attribute elements", "<Scene/>", 0},
      // Elements large enough that a batch is full by its bytes before its count.
      {"a scene of large elements", LargeElements(), 0},
      {"a scene of elements over a batch's bytes", OverABatchEach(), 0},
      {"a scene of values that an entity makes large", ValuesMadeLarge(), 0},
  };
  for (const Case& c : cases) {
    for (const char* command : {"dump", "roundtrip"}) {
      for (const bool json : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + ", " + command + (json ? " --json" : ""));
        const Outcome serial = RunOne(c.text, command, json, 1);
        EXPECT_EQ(serial.status, c.status);
        EXPECT_FALSE(serial.report.empty() && c.status != 4);
        for (const unsigned threads : {2u, 3u, 8u}) {
          SCOPED_TRACE(threads);
          EXPECT_TRUE(RunOne(c.text, command, json, threads) == serial);
        }
      }
    }
  }
}

TEST(ThreadedReport, AFailedOutputEndsTheRunAsTheSerialOneDoes) {
  const std::string text = Generated(3000);
  for (const std::size_t room : {std::size_t{0}, std::size_t{100000}}) {
    SCOPED_TRACE(room);
    const Outcome serial = RunOne(text, "dump", false, 1, room);
    EXPECT_EQ(serial.status, 3);
    EXPECT_EQ(serial.message, "standard output: cannot write: No space left on device");
    for (const unsigned threads : {2u, 4u}) {
      const Outcome threaded = RunOne(text, "dump", false, threads, room);
      EXPECT_EQ(threaded.status, 3);
      EXPECT_EQ(threaded.message, serial.message);
      EXPECT_EQ(threaded.report, serial.report.substr(0, threaded.report.size()));
    }
  }
}

class Batch : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/vek_parallel_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) {
      EXPECT_EQ(std::system(("mkdir -p '" + dir_ + "/" + name.substr(0, slash) + "'").c_str()), 0);
    }
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  Outcome RunBatch(const std::vector<VEKListedFile>& files, const std::string& command, bool json,
                   unsigned threads, const std::string& spool) {
    VEKBatchSettings settings;
    settings.command = command;
    settings.json = json;
    settings.threads = threads;
    settings.spoolFolder = spool;
    StringSink sink;
    const VEKBatchOutcome outcome = VEKRunBatch(files, settings, sink);
    return {sink.report, sink.messages, outcome.status, outcome.message};
  }

  std::string dir_;
};

TEST_F(Batch, ReportsInTheOrderOfTheFilesAsTheSerialRunGivesThem) {
  // Two reports larger than what is kept in memory, so that one read ahead waits in a file.
  const std::string big = Generated(3000);
  Write("a/big.xml", big);
  Write("a/cut.xml", big.substr(0, big.size() / 2));
  Write("a/b/empty.xml", "<Scene/>");
  Write("a/b/notes.txt", "not a scene");
  Write("a/c.xml", big);
  std::vector<VEKListedFile> files =
      VEKListFiles({dir_ + "/a", dir_ + "/missing.xml"}, true, "*.xml");
  files.push_back({dir_ + "/locked", dir_ + "/locked: cannot list: Permission denied"});
  std::vector<std::string> names;
  for (const VEKListedFile& file : files) {
    names.push_back(file.path.substr(dir_.size()));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"/a/b/empty.xml", "/a/big.xml", "/a/c.xml",
                                             "/a/cut.xml", "/missing.xml", "/locked"}));
  for (const char* command : {"dump", "roundtrip"}) {
    for (const bool json : {false, true}) {
      SCOPED_TRACE(std::string(command) + (json ? " --json" : ""));
      const Outcome serial = RunBatch(files, command, json, 1, dir_);
      EXPECT_EQ(serial.status, 4); // the worst: a file not well-formed
      EXPECT_EQ(serial.message, "");
      // 12 threads for 6 files: each file read on two.
      for (const unsigned threads : {2u, 3u, 8u, 12u}) {
        SCOPED_TRACE(threads);
        EXPECT_TRUE(RunBatch(files, command, json, threads, dir_) == serial);
      }
      // With nowhere to put a report read ahead, a thread waits for its turn instead.
      EXPECT_TRUE(RunBatch(files, command, json, 3, dir_ + "/no/such/folder") == serial);
    }
  }
  // One file alone: read on the threads asked for.
  const std::vector<VEKListedFile> one{{dir_ + "/a/big.xml", ""}};
  EXPECT_TRUE(RunBatch(one, "dump", false, 4, dir_) == RunBatch(one, "dump", false, 1, dir_));
  // Each file's report is the one it gives alone; the failures stand in the place of theirs.
  const Outcome dump = RunBatch(files, "dump", false, 1, dir_);
  const Outcome alone = RunOne(big, "dump", false, 1);
  EXPECT_NE(dump.report.find(alone.report.substr(0, alone.report.rfind("t.xml:"))),
            std::string::npos);
  EXPECT_NE(dump.report.find(dir_ + "/missing.xml: cannot open: No such file or directory\n"),
            std::string::npos);
  EXPECT_NE(dump.messages.find("vek_attribute_tool: " + dir_ + "/locked: cannot list"),
            std::string::npos);
  const std::string last = dump.report.substr(dump.report.rfind("total: "));
  EXPECT_EQ(last, "total: 6 files, 8576 attribute elements, 2144 refused, 858 elements of "
                  "unknown type skipped, 3 files failed\n");
}

TEST_F(Batch, FoldersAreListedOnlyWhenAskedAndLinksToFoldersAreNotFollowed) {
  Write("f/a.xml", "<Scene/>");
  Write("f/z/b.XML", "<Scene/>");
  Write("f/z/c.xml", "<Scene/>");
  ASSERT_EQ(symlink((dir_ + "/f").c_str(), (dir_ + "/f/z/loop.xml").c_str()), 0);
  const auto listed = [this](const std::vector<std::string>& operands, bool recursive,
                             const char* pattern) {
    std::string names;
    for (const VEKListedFile& file : VEKListFiles(operands, recursive, pattern)) {
      names += (file.path.rfind(dir_, 0) == 0 ? file.path.substr(dir_.size()) : file.path) + " ";
    }
    return names;
  };
  EXPECT_EQ(listed({dir_ + "/f", "-"}, false, "*.xml"), "/f - ");
  EXPECT_EQ(listed({dir_ + "/f/", "-"}, true, "*.xml"), "/f/a.xml /f/z/c.xml - ");
  EXPECT_EQ(listed({dir_ + "/f"}, true, "*.[xX][mM][lL]"), "/f/a.xml /f/z/b.XML /f/z/c.xml ");
}

} // namespace
