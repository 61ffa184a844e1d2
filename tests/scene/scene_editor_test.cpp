// SPDX-License-Identifier: MIT
// The scene editor: unchanged bytes copied exactly, changed elements written in place, the
// elements it cannot rewrite refused, at every chunk size.
#include "VEKSceneEditor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Callback = VEKSceneEditor::Callback;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ReadBack(std::FILE* file) {
  std::rewind(file);
  std::string text;
  char chunk[4096];
  std::size_t count;
  while ((count = std::fread(chunk, 1, sizeof chunk, file)) != 0) {
    text.append(chunk, count);
  }
  return text;
}

void Nothing(const VEKSceneElement&, const VEKReadout&, VEKVisPropertiesValues&) {}

// Recolours every line element.
void RecolourLines(const VEKSceneElement& element, const VEKReadout&,
                   VEKVisPropertiesValues& record) {
  if (element.kind == VEKAttributeKind::Line) {
    record.SetColor(1, 2, 3, 0);
  }
}

// Everything the editor must copy: declaration, DOCTYPE with entities, comments, PIs, CDATA,
// CR LF, both quotes, blanks in and between tags, unowned attributes and children.
const std::string SCENE_S =
    "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\r\n"
    "<!DOCTYPE Scene [\r\n  <!ENTITY who 'me &amp; you'>\r\n]>\r\n"
    "<!-- a <comment> -->\r\n<?pi some data?>\r\n"
    "<Scene xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"  >\r\n"
    "  <Object name='a &who;'>  <![CDATA[ <Color red='9'/> ]]>\r\n"
    "    <LineAttributes  id = \"l1\"\txsi:type = 'LineAttributes' lineType=\"dashed\"\r\n"
    "        thickness='0.35' ><!-- keep --><Note>n &lt; m</Note>\r\n"
    "      <Color red='200' green=\"40\" blue='10' />\r\n"
    "    </LineAttributes >\r\n"
    "    <SurfaceAttributes xsi:type=\"SurfaceAttributes\"><Color red=\"1\" green=\"1\" "
    "blue=\"1\" alpha=\"128\"/></SurfaceAttributes>\r\n"
    "    <PointAttributes symbol='star'/>\r\n"
    "    <G xsi:type='GeneralAttributes' visible='true' selectable='false'/>\r\n"
    "  </Object>\r\n"
    "  <Object><LineAttributes xsi:type='LineAttributes' lineType='dotted' thickness='0.5'/>"
    "</Object>\r\n"
    "</Scene>\r\n<!-- after -->\r\n";

VEKSceneEditOutcome EditText(const std::string& text, std::string& out, const Callback& callback,
                             std::size_t chunk = 0) {
  VEKSceneEditor editor;
  if (chunk != 0) {
    editor.SetChunkSize(chunk);
  }
  return editor.EditText("t.xml", text, &out, callback);
}

struct Read {
  VEKAttributeKind kind;
  std::uint64_t offset;
  std::uint64_t end;
  std::string path;
  std::string set; // what the reader set
};

std::vector<Read> ReadAll(const std::string& text) {
  VEKSceneReader reader;
  reader.SetPaths(true);
  EXPECT_EQ(reader.OpenText("t.xml", text), VEKSceneStatus::Loaded);
  std::vector<Read> all;
  VEKSceneElement element;
  while (reader.Next(element)) {
    const VEKReadout readout = VEKReadElement(element.kind, *element.element);
    all.push_back({element.kind, element.place.offset, element.end, element.path,
                   VEKResultName(readout.result) + " " + VEKDescribeReadout(readout)});
  }
  EXPECT_EQ(reader.Status(), VEKSceneStatus::Loaded) << reader.Message();
  return all;
}

TEST(SceneEditor, AnUnchangedEditGivesItsInputBackExactly) {
  const std::string sample = std::string(VEK_SOURCE_DIR) + "/examples/data/scene.xml";
  for (const std::string& text : {Slurp(sample), SCENE_S}) {
    std::string out;
    const VEKSceneEditOutcome outcome = EditText(text, out, Nothing);
    EXPECT_EQ(outcome.status, VEKSceneEditStatus::Done) << outcome.message;
    EXPECT_EQ(out, text);
    EXPECT_GT(outcome.elements, 0u);
    EXPECT_EQ(outcome.changed, 0u);
  }
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  VEKSceneEditor editor;
  EXPECT_EQ(editor.EditFile(sample, out, Nothing).status, VEKSceneEditStatus::Done);
  EXPECT_EQ(ReadBack(out), Slurp(sample));
  std::fclose(out);
}

TEST(SceneEditor, EveryWellFormedConformanceCaseComesBackExactly) {
  // Transcoded ones too: with nothing changed, the source itself is copied.
  std::ifstream manifest(std::string(VEK_XMLCONF_DIR) + "/manifest.txt");
  std::string type;
  std::string path;
  int cases = 0;
  VEKSceneEditor editor;
  while (manifest >> type >> path) {
    if (type == "not-wf") {
      continue;
    }
    const std::string file = std::string(VEK_XMLCONF_DIR) + "/" + path;
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    const VEKSceneEditOutcome outcome = editor.EditFile(file, out, Nothing);
    EXPECT_EQ(outcome.status, VEKSceneEditStatus::Done) << path << ": " << outcome.message;
    EXPECT_EQ(ReadBack(out), Slurp(file)) << path;
    std::fclose(out);
    ++cases;
  }
  EXPECT_GT(cases, 100);
}

TEST(SceneEditor, ChangedElementsAreRewrittenAndNothingElse) {
  // Every kind changed; the output read again gives what the callback set, and outside the
  // changed spans the two texts are the same.
  const auto change = [](const VEKSceneElement& element, const VEKReadout&,
                         VEKVisPropertiesValues& record) {
    switch (element.kind) {
    case VEKAttributeKind::Line:
      if (element.path == "/Scene/Object[1]/LineAttributes[1]") {
        record.SetColor(0, 255, 0, 0);
        record.SetWidth(20, 0);
      }
      break;
    case VEKAttributeKind::Surface:
      record.SetOpacity(10, 0);
      break;
    case VEKAttributeKind::Point:
      record.SetColor(5, 6, 7, 0);
      record.SetSymbol(1);
      break;
    case VEKAttributeKind::General:
      record.SetShowAttr(VEK_NO_SHOW);
      break;
    }
  };
  std::string out;
  const VEKSceneEditOutcome outcome = EditText(SCENE_S, out, change);
  ASSERT_EQ(outcome.status, VEKSceneEditStatus::Done) << outcome.message;
  EXPECT_EQ(outcome.elements, 5u);
  EXPECT_EQ(outcome.changed, 4u);
  const std::vector<Read> before = ReadAll(SCENE_S);
  const std::vector<Read> after = ReadAll(out);
  ASSERT_EQ(before.size(), 5u);
  ASSERT_EQ(after.size(), 5u);
  const char* const expected[] = {
      "S_OK colour=0,255,0 lineType=3(dashed) width=20(1mm)",
      "S_OK colour=1,1,1 opacity=10",
      "S_OK colour=5,6,7 symbol=1(cross)",
      "S_OK show=1(hidden) pick=0(not-pickable)",
      nullptr, // unchanged
  };
  std::size_t from = 0;
  std::size_t fromOut = 0;
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].path, before[i].path);
    EXPECT_EQ(after[i].set, expected[i] != nullptr ? expected[i] : before[i].set) << i;
    if (expected[i] != nullptr) {
      EXPECT_EQ(out.substr(fromOut, after[i].offset - fromOut),
                SCENE_S.substr(from, before[i].offset - from));
      from = before[i].end;
      fromOut = after[i].end;
    }
  }
  EXPECT_EQ(out.substr(fromOut), SCENE_S.substr(from));
  // The unowned attribute, the comment, the note and the line ends of the line stay.
  EXPECT_NE(out.find("<LineAttributes  id = \"l1\"\txsi:type = 'LineAttributes' "
                     "lineType=\"dashed\"\r\n        thickness='1' ><!-- keep --><Note>n &lt; "
                     "m</Note>\r\n      <Color red=\"0\" green=\"255\" blue=\"0\"/>\r\n"),
            std::string::npos)
      << out;
}

// A record that holds only what `set` gives it.
struct Rewrite {
  const char* element;
  void (*set)(VEKVisPropertiesValues&);
  const char* expected;
};

TEST(SceneEditor, AnElementIsSplicedWithTheWritersParts) {
  const Rewrite cases[] = {
      // An empty element opens to take a colour child; unowned attributes stay where they are.
      {"<PointAttributes id='p' symbol='star' />",
       [](VEKVisPropertiesValues& r) { r.SetColor(1, 2, 3, 0); },
       "<PointAttributes id='p' symbol='star' ><Color red=\"1\" green=\"2\" blue=\"3\"/>"
       "</PointAttributes>"},
      // A '>', a "/>" and the other quote inside a value end no tag.
      {"<PointAttributes note='a > b \"/>' symbol=\"star\"/>",
       [](VEKVisPropertiesValues& r) { r.SetColor(1, 2, 3, 0); },
       "<PointAttributes note='a > b \"/>' symbol=\"star\"><Color red=\"1\" green=\"2\" "
       "blue=\"3\"/></PointAttributes>"},
      // A property the record no longer holds drops its attribute.
      {"<PointAttributes symbol='star' a='1'/>",
       [](VEKVisPropertiesValues& r) { r = VEKVisPropertiesValues(); }, "<PointAttributes a='1'/>"},
      // A colour reset removes the child and leaves the blanks around it.
      {"<L xsi:type=\"LineAttributes\" lineType=\"dashed\" thickness=\"0.35\">\n  "
       "<Color red=\"1\" green=\"2\" blue=\"3\"/>\n</L>",
       [](VEKVisPropertiesValues& r) { r.ResetColor(); },
       "<L xsi:type=\"LineAttributes\" lineType=\"dashed\" thickness=\"0.35\">\n  \n</L>"},
      // Owned attributes the element lacked come after its own.
      {"<L xsi:type='LineAttributes' k='v'><Color red='1' green='2' blue='3'/></L>",
       [](VEKVisPropertiesValues& r) { r.SetWidth(2, 0); },
       "<L xsi:type='LineAttributes' k='v' lineType=\"solid\" thickness=\"0.1\">"
       "<Color red=\"1\" green=\"2\" blue=\"3\"/></L>"},
      // The first colour child is replaced where it stands, not one in CDATA, a comment or a
      // grandchild; a second colour child stays as it is.
      {"<S xsi:type='SurfaceAttributes'><![CDATA[<Color/>]]><!--<Color/>--><M><Color/></M>"
       "<Color red='1' green='1' blue='1'><?p?></Color><Color red='7'/></S>",
       [](VEKVisPropertiesValues& r) { r.SetColor(9, 9, 9, 0); },
       "<S xsi:type='SurfaceAttributes'><![CDATA[<Color/>]]><!--<Color/>--><M><Color/></M>"
       "<Color red=\"9\" green=\"9\" blue=\"9\" alpha=\"255\"/><Color red='7'/></S>"},
      // Without a colour child the writer's goes first; a surface without a colour keeps its
      // type.
      {"<S xsi:type='SurfaceAttributes'><Material/></S>",
       [](VEKVisPropertiesValues& r) { r.SetColor(4, 5, 6, 0); },
       "<S xsi:type='SurfaceAttributes'><Color red=\"4\" green=\"5\" blue=\"6\" "
       "alpha=\"255\"/><Material/></S>"},
      {"<S xsi:type='SurfaceAttributes'><Color red='1' green='1' blue='1'/></S>",
       [](VEKVisPropertiesValues& r) { r.ResetColor(); }, "<S xsi:type='SurfaceAttributes'></S>"},
      // Values are written in the element's own quotes, escaped for them.
      {"<G xsi:type='GeneralAttributes' selectable = \"true\" visible='true'/>",
       [](VEKVisPropertiesValues& r) { r.SetShowAttr(VEK_NO_SHOW); },
       "<G xsi:type='GeneralAttributes' selectable = \"true\" visible='false'/>"},
  };
  for (const Rewrite& c : cases) {
    const std::string head = "<Scene xmlns:xsi='x'>";
    const std::string text = head + c.element + "</Scene>";
    std::string out;
    const auto callback = [&](const VEKSceneElement&, const VEKReadout&,
                              VEKVisPropertiesValues& record) { c.set(record); };
    const VEKSceneEditOutcome outcome = EditText(text, out, callback);
    EXPECT_EQ(outcome.status, VEKSceneEditStatus::Done) << c.element << outcome.message;
    EXPECT_EQ(out, head + c.expected + "</Scene>") << c.element;
  }
}

struct Refusal {
  const char* name;
  std::string text;
  const char* why;
};

TEST(SceneEditor, ElementsThatCannotBeRewrittenInPlaceAreRefusedOnlyWhenChanged) {
  const std::string line = "<L xsi:type='LineAttributes'/>";
  std::string utf16 = "\xFF\xFE";
  for (char c : "<S xmlns:xsi='x'>" + line + "</S>") {
    utf16 += c;
    utf16 += '\0';
  }
  const Refusal cases[] = {
      {"entity element",
       "<!DOCTYPE S [<!ENTITY l \"" + line + "\">]><S xmlns:xsi='x'><O>&l;</O></S>",
       "entity's replacement text"},
      {"entity in content",
       "<!DOCTYPE S [<!ENTITY c '<Color red=\"1\"/>'>]><S xmlns:xsi='x'>"
       "<L xsi:type='LineAttributes'>&c;</L></S>",
       "reference to an entity"},
      {"nested", "<S xmlns:xsi='x'><G xsi:type='GeneralAttributes'>" + line + "</G></S>",
       "inside another attribute element"},
      {"UTF-16", utf16, "not in UTF-8"},
      {"ISO-8859-1",
       "<?xml version='1.0' encoding='ISO-8859-1'?><S xmlns:xsi='x' a='\xE9'>" + line + "</S>",
       "not in UTF-8"},
  };
  for (const Refusal& c : cases) {
    std::string out;
    VEKSceneEditOutcome outcome = EditText(c.text, out, Nothing);
    EXPECT_EQ(outcome.status, VEKSceneEditStatus::Done) << c.name << outcome.message;
    EXPECT_EQ(out, c.text) << c.name;
    outcome = EditText(c.text, out, RecolourLines);
    EXPECT_EQ(outcome.status, VEKSceneEditStatus::NotEditable) << c.name;
    EXPECT_NE(outcome.message.find(c.why), std::string::npos) << c.name << outcome.message;
    EXPECT_NE(outcome.message.find("t.xml: /S/"), std::string::npos) << outcome.message;
    EXPECT_NE(outcome.message.find(" at line 1, column "), std::string::npos) << outcome.message;
  }
  // The element that holds a nested one may change: the nested one is copied in its content.
  const auto hide = [](const VEKSceneElement& element, const VEKReadout&,
                       VEKVisPropertiesValues& record) {
    if (element.kind == VEKAttributeKind::General) {
      record.SetShowAttr(VEK_NO_SHOW);
    }
  };
  std::string out;
  EXPECT_EQ(EditText(cases[2].text, out, hide).status, VEKSceneEditStatus::Done);
  EXPECT_EQ(out, "<S xmlns:xsi='x'><G xsi:type='GeneralAttributes' visible=\"false\" "
                 "selectable=\"true\">" +
                     line + "</G></S>");
}

TEST(SceneEditor, AFaultFurtherOnFailsTheEditWithItsPlace) {
  const std::string text = "<S xmlns:xsi='x'>\n<L xsi:type='LineAttributes'/>\n<L></S>";
  std::string out;
  const VEKSceneEditOutcome outcome = EditText(text, out, RecolourLines);
  EXPECT_EQ(outcome.status, VEKSceneEditStatus::NotXml);
  EXPECT_EQ(outcome.place.line, 3u);
  EXPECT_NE(outcome.message.find("not well-formed XML at line 3"), std::string::npos)
      << outcome.message;
  EXPECT_EQ(outcome.changed, 1u);

  VEKSceneEditor editor;
  EXPECT_EQ(editor.EditFile("/no/such/scene.xml", nullptr, Nothing).status,
            VEKSceneEditStatus::Unreadable);
  // A writer that refuses its record is named.
  const auto bad = [](const VEKSceneElement&, const VEKReadout&, VEKVisPropertiesValues& r) {
    r.SetColor(300, 0, 0, 0);
  };
  const VEKSceneEditOutcome refused = EditText(text.substr(0, 48) + "</S>", out, bad);
  EXPECT_EQ(refused.status, VEKSceneEditStatus::NotEditable);
  EXPECT_NE(refused.message.find("writer refused"), std::string::npos) << refused.message;
}

TEST(SceneEditor, EveryChunkSizeGivesTheSameOutput) {
  // Small chunks put element starts, ends and copies across every boundary.
  std::string whole;
  ASSERT_EQ(EditText(SCENE_S, whole, RecolourLines).status, VEKSceneEditStatus::Done);
  for (std::size_t chunk : {1, 2, 3, 5, 7, 11, 16, 64, 100}) {
    std::string out;
    EXPECT_EQ(EditText(SCENE_S, out, Nothing, chunk).status, VEKSceneEditStatus::Done);
    EXPECT_EQ(out, SCENE_S) << chunk;
    const VEKSceneEditOutcome buffered = EditText(SCENE_S, out, RecolourLines, chunk);
    EXPECT_EQ(buffered.status, VEKSceneEditStatus::Done);
    EXPECT_EQ(buffered.directBytes, 0u) << "a text is copied through the buffer";
    EXPECT_EQ(out, whole) << chunk;

    std::FILE* in = std::tmpfile();
    std::FILE* file = std::tmpfile();
    ASSERT_NE(in, nullptr);
    ASSERT_NE(file, nullptr);
    std::fputs(SCENE_S.c_str(), in);
    std::rewind(in);
    VEKSceneEditor editor;
    editor.SetChunkSize(chunk);
    EXPECT_EQ(editor.EditStream(in, "in", file, RecolourLines).status, VEKSceneEditStatus::Done);
    EXPECT_EQ(ReadBack(file), whole) << chunk;
    std::fclose(in);
    std::fclose(file);
  }
}

// True when this kernel and file system copy from one temporary file to another in the kernel.
bool KernelCopies() {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  bool copies = false;
  if (in != nullptr && out != nullptr && std::fputs("probe", in) >= 0 && std::fflush(in) == 0) {
    off_t offset = 0;
    copies = copy_file_range(fileno(in), &offset, fileno(out), nullptr, 5, 0) == 5;
  }
  if (in != nullptr) {
    std::fclose(in);
  }
  if (out != nullptr) {
    std::fclose(out);
  }
  return copies;
}

TEST(SceneEditor, LongStretchesGoFileToFileWithTheBuffersBytes) {
  // Stretches of a quarter of a megabyte and more between rewritten elements are copied by the
  // kernel from file to file; the bytes are those of the buffer's way (a text).
  std::string scene = "<Scene xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
  for (int i = 0; i < 8000; ++i) {
    scene += "  <Object name=\"o" + std::to_string(i) +
             "\"><LineAttributes xsi:type=\"LineAttributes\" lineType=\"dashed\"/>"
             "<Vertices>0 0 0 1 1 1</Vertices></Object>\n";
  }
  scene += "</Scene>\n";
  ASSERT_GT(scene.size(), 3 * 256 * 1024u);
  // Every 2000th element recoloured: long stretches between, and a tail.
  const auto some = [](const VEKSceneElement& element, const VEKReadout&,
                       VEKVisPropertiesValues& record) {
    if (element.owner == "o2000" || element.owner == "o5000") {
      record.SetColor(1, 2, 3, 0);
    }
  };
  for (const Callback& callback : {Callback(Nothing), Callback(some)}) {
    std::string buffered;
    const VEKSceneEditOutcome text = EditText(scene, buffered, callback);
    ASSERT_EQ(text.status, VEKSceneEditStatus::Done);
    EXPECT_EQ(text.directBytes, 0u);
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    std::fwrite(scene.data(), 1, scene.size(), in);
    std::rewind(in);
    VEKSceneEditor editor;
    const VEKSceneEditOutcome direct = editor.EditStream(in, "in", out, callback);
    EXPECT_EQ(direct.status, VEKSceneEditStatus::Done);
    // Where the kernel does not copy so, the buffer's way takes every byte.
    if (KernelCopies()) {
      EXPECT_GT(direct.directBytes, 2 * 256 * 1024u);
    }
    EXPECT_EQ(direct.changed, text.changed);
    EXPECT_EQ(ReadBack(out), buffered);
    std::fclose(in);
    std::fclose(out);
  }
}

TEST(SceneEditor, OutputFailuresAndDryRuns) {
  const std::string sample = std::string(VEK_SOURCE_DIR) + "/examples/data/scene.xml";
  VEKSceneEditor editor;
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (full != nullptr) {
    const VEKSceneEditOutcome outcome = editor.EditFile(sample, full, RecolourLines);
    EXPECT_EQ(outcome.status, VEKSceneEditStatus::Unwritable);
    EXPECT_NE(outcome.message.find("No space left"), std::string::npos) << outcome.message;
    std::fclose(full);
  }
  // A dry run writes nothing and tells of each element it would rewrite.
  std::vector<std::string> told;
  const auto observer = [&](const VEKSceneElement& element, const VEKReadout&,
                            const VEKVisPropertiesValues&) { told.push_back(element.path); };
  const VEKSceneEditOutcome dry = editor.EditFile(sample, nullptr, RecolourLines, observer);
  EXPECT_EQ(dry.status, VEKSceneEditStatus::Done);
  EXPECT_EQ(dry.changed, 5u);
  ASSERT_EQ(told.size(), 5u);
  EXPECT_EQ(told[0], "/Scene/Object[1]/LineAttributes[1]");
  // Into a pipe the kernel's copy does not go: the buffer's way gives the same bytes.
  {
    std::string whole;
    ASSERT_EQ(EditText(SCENE_S, whole, RecolourLines).status, VEKSceneEditStatus::Done);
    std::FILE* in = std::tmpfile();
    ASSERT_NE(in, nullptr);
    std::fputs(SCENE_S.c_str(), in);
    std::rewind(in);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::FILE* writeEnd = fdopen(ends[1], "wb");
    const VEKSceneEditOutcome piped = editor.EditStream(in, "in", writeEnd, RecolourLines);
    std::fclose(writeEnd);
    EXPECT_EQ(piped.status, VEKSceneEditStatus::Done);
    EXPECT_EQ(piped.directBytes, 0u);
    std::FILE* readEnd = fdopen(ends[0], "rb");
    EXPECT_EQ(ReadBack(readEnd), whole);
    std::fclose(readEnd);
    std::fclose(in);
  }
  // A pipe cannot be read twice.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::FILE* pipeIn = fdopen(ends[0], "rb");
  close(ends[1]);
  EXPECT_EQ(editor.EditStream(pipeIn, "-", nullptr, Nothing).status,
            VEKSceneEditStatus::Unreadable);
  std::fclose(pipeIn);
}

} // namespace
