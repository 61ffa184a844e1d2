// SPDX-License-Identifier: MIT
// File descriptors: whatever becomes of a read or a write (to the end, failed, left half done,
// opened again, moved over, destroyed early), every file the readers and writers open is closed.
// Each is opened thousands of times under a descriptor limit a few above those already open, so
// that a single descriptor kept per open soon makes the next open fail; and as many descriptors
// are open afterwards as before.
#include "VEKSceneEditor.h"
#include "VEKSceneReader.h"
#include "VEKSceneWriter.h"
#include "VEKXmlStreamReader.h"
#include "VEKXmlStreamWriter.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int ROUNDS_S = 2000;

// The descriptors open in this process below `limit`, in order (a tool that runs the program
// may keep its own above the limit it gives it).
std::vector<int> OpenDescriptors(rlim_t limit) {
  std::vector<int> open;
  DIR* folder = opendir("/proc/self/fd");
  if (folder == nullptr) {
    ADD_FAILURE() << "cannot list /proc/self/fd";
    return open;
  }
  while (const dirent* entry = readdir(folder)) {
    if (entry->d_name[0] == '.') {
      continue;
    }
    const int fd = std::atoi(entry->d_name);
    if (fd != dirfd(folder) && static_cast<rlim_t>(fd) < limit) {
      open.push_back(fd);
    }
  }
  closedir(folder);
  std::sort(open.begin(), open.end());
  return open;
}

rlim_t SoftLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  return limit.rlim_cur;
}

// While it lives, the soft limit of open descriptors is SPARE_S above the highest one open.
class LowDescriptorLimit {
public:
  static constexpr rlim_t SPARE_S = 16;

  LowDescriptorLimit() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    const std::vector<int> open = OpenDescriptors(saved_.rlim_cur);
    rlimit low = saved_; // the hard limit unchanged, so that the soft one can be raised again
    low.rlim_cur = (open.empty() ? 0 : static_cast<rlim_t>(open.back()) + 1) + SPARE_S;
    lowered_ = low.rlim_cur < saved_.rlim_cur && setrlimit(RLIMIT_NOFILE, &low) == 0;
  }
  ~LowDescriptorLimit() {
    if (lowered_) {
      setrlimit(RLIMIT_NOFILE, &saved_);
    }
  }
  LowDescriptorLimit(const LowDescriptorLimit&) = delete;
  LowDescriptorLimit& operator=(const LowDescriptorLimit&) = delete;

  bool Lowered() const { return lowered_; }

private:
  rlimit saved_{};
  bool lowered_ = false;
};

// A folder of its own with a small scene, a text that is not well-formed, and a path that does
// not exist; the folder itself is a path that opens but cannot be read.
class Files : public ::testing::Test {
protected:
  void SetUp() override {
    char folder[] = "/tmp/vek-descriptors-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    scene_ = folder_ + "/scene.xml";
    faulty_ = folder_ + "/faulty.xml";
    written_ = folder_ + "/written.xml";
    missing_ = folder_ + "/missing/scene.xml";
    std::string scene = "<Scene>";
    for (int i = 0; i < 20; ++i) {
      scene += "<Object name='o" + std::to_string(i) +
               "'><Line xsi:type='LineAttributes' lineType='dashed' thickness='0.5'/></Object>";
    }
    scene += "</Scene>";
    Write(scene_, scene);
    Write(faulty_, "<Scene><Object></Scene>");
    before_ = OpenDescriptors(SoftLimit());
  }
  void TearDown() override {
    EXPECT_EQ(OpenDescriptors(SoftLimit()), before_) << "descriptors left open";
    std::remove(scene_.c_str());
    std::remove(faulty_.c_str());
    std::remove(written_.c_str());
    rmdir(folder_.c_str());
  }

  static void Write(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }

  std::string folder_;
  std::string scene_;
  std::string faulty_;
  std::string written_;
  std::string missing_;
  std::vector<int> before_;
};

// Reads to the end: the number of elements handed out and the last result.
std::pair<int, HRESULT> ReadToEnd(VEKXmlStreamReader& reader) {
  int elements = 0;
  const VEKLightXmlParsedElement* element = nullptr;
  HRESULT result = S_OK;
  while ((result = reader.Next(element)) == S_OK) {
    ++elements;
  }
  return {elements, result};
}

TEST_F(Files, ThePlatformReaderAndWriterCloseEveryFileTheyOpen) {
  VEKLightXmlElement root;
  root.SetTagName("Scene");
  VEKLightXmlElement child;
  child.SetTagName("Object");
  const LowDescriptorLimit limit;
  ASSERT_TRUE(limit.Lowered());
  for (int round = 0; round < ROUNDS_S; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    {
      VEKXmlStreamReader reader;
      ASSERT_EQ(reader.OpenFile(scene_.c_str()), S_OK) << reader.GetErrorMessage().ToUtf8();
      ASSERT_EQ(ReadToEnd(reader), std::make_pair(20, S_FALSE));
      // Not well-formed, then a folder, which opens but cannot be read, on the same reader.
      ASSERT_EQ(reader.OpenFile(faulty_.c_str()), S_OK);
      ASSERT_EQ(ReadToEnd(reader), std::make_pair(0, E_FAIL));
      ASSERT_EQ(reader.OpenFile(folder_.c_str()), S_OK);
      ASSERT_EQ(ReadToEnd(reader).second, E_FAIL);
      ASSERT_TRUE(reader.HasSourceFailed());
      ASSERT_EQ(reader.OpenFile(missing_.c_str()), E_FAIL);
      // Left after its first element, opened again over it, then destroyed.
      ASSERT_EQ(reader.OpenFile(scene_.c_str()), S_OK);
      const VEKLightXmlParsedElement* element = nullptr;
      ASSERT_EQ(reader.Next(element), S_OK);
      ASSERT_EQ(reader.OpenFile(scene_.c_str()), S_OK);
      ASSERT_EQ(reader.Next(element), S_OK);
    }
    {
      // Moved over an open reader, and into a new one.
      VEKXmlStreamReader first;
      VEKXmlStreamReader second;
      ASSERT_EQ(first.OpenFile(scene_.c_str()), S_OK);
      ASSERT_EQ(second.OpenFile(scene_.c_str()), S_OK);
      second = std::move(first);
      VEKXmlStreamReader third(std::move(second));
      ASSERT_EQ(ReadToEnd(third), std::make_pair(20, S_FALSE));
    }
    {
      VEKXmlStreamWriter writer;
      ASSERT_EQ(writer.OpenFile(written_.c_str()), S_OK) << writer.GetErrorMessage().ToUtf8();
      ASSERT_EQ(writer.BeginRoot(root), S_OK);
      ASSERT_EQ(writer.Append(child), S_OK);
      ASSERT_EQ(writer.EndRoot(), S_OK);
      // Opened again over an open file, a device that takes nothing, then left unfinished.
      ASSERT_EQ(writer.OpenFile(written_.c_str()), S_OK);
      ASSERT_EQ(writer.BeginRoot(root), S_OK);
      ASSERT_EQ(writer.OpenFile("/dev/full"), S_OK);
      ASSERT_EQ(writer.BeginRoot(root), S_OK);
      ASSERT_EQ(writer.EndRoot(), E_FAIL);
      ASSERT_EQ(writer.OpenFile(missing_.c_str()), E_FAIL);
      ASSERT_EQ(writer.OpenFile(written_.c_str()), S_OK);
      ASSERT_EQ(writer.BeginRoot(root), S_OK);
    }
  }
}

TEST_F(Files, TheSceneReaderEditorAndWriterCloseEveryFileTheyOpen) {
  VEKVisPropertiesValues record;
  record.SetLineType(3, 0);
  const LowDescriptorLimit limit;
  ASSERT_TRUE(limit.Lowered());
  for (int round = 0; round < ROUNDS_S; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    {
      VEKSceneReader reader;
      VEKSceneElement element;
      ASSERT_EQ(reader.Open(scene_), VEKSceneStatus::Loaded) << reader.Message();
      int elements = 0;
      while (reader.Next(element)) {
        ++elements;
      }
      ASSERT_EQ(elements, 20);
      ASSERT_EQ(reader.Status(), VEKSceneStatus::Loaded);
      ASSERT_EQ(reader.Open(faulty_), VEKSceneStatus::Loaded);
      ASSERT_FALSE(reader.Next(element));
      ASSERT_EQ(reader.Status(), VEKSceneStatus::NotXml);
      ASSERT_EQ(reader.Open(folder_), VEKSceneStatus::Loaded);
      ASSERT_FALSE(reader.Next(element));
      ASSERT_EQ(reader.Status(), VEKSceneStatus::Unreadable);
      ASSERT_EQ(reader.Open(missing_), VEKSceneStatus::Unreadable);
      ASSERT_EQ(reader.Open(scene_), VEKSceneStatus::Loaded);
      ASSERT_TRUE(reader.Next(element)); // then left
    }
    {
      // The editor opens the file twice: once to read it, once to copy it.
      VEKSceneEditor editor;
      const auto change = [](const VEKSceneElement&, const VEKReadout&,
                             VEKVisPropertiesValues& read) { read.SetLineType(3, 0); };
      ASSERT_EQ(editor.EditFile(scene_, nullptr, change).status, VEKSceneEditStatus::Done);
      ASSERT_EQ(editor.EditFile(faulty_, nullptr, change).status, VEKSceneEditStatus::NotXml);
      ASSERT_EQ(editor.EditFile(folder_, nullptr, change).status, VEKSceneEditStatus::Unreadable);
      ASSERT_EQ(editor.EditFile(missing_, nullptr, change).status, VEKSceneEditStatus::Unreadable);
    }
    {
      VEKSceneWriter writer;
      ASSERT_EQ(writer.OpenFile(written_.c_str()), S_OK);
      ASSERT_EQ(writer.BeginScene(), S_OK);
      ASSERT_EQ(writer.BeginObject("o"), S_OK);
      ASSERT_EQ(writer.AddAttributes(VEKAttributeKind::Line, record), S_OK);
      ASSERT_EQ(writer.EndObject(), S_OK);
      ASSERT_EQ(writer.EndScene(), S_OK);
      ASSERT_EQ(writer.OpenFile(missing_.c_str()), E_FAIL);
      ASSERT_EQ(writer.OpenFile(written_.c_str()), S_OK);
      ASSERT_EQ(writer.BeginScene(), S_OK); // then left
    }
  }
}

} // namespace
