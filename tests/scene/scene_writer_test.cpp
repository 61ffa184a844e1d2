// SPDX-License-Identifier: MIT
// The scene writer: scenes written and read back, the xsi declaration on the root, names XML
// cannot carry, calls out of order, and output that cannot be written.
#include "VEKRecordSnapshot.h"
#include "VEKSceneReader.h"
#include "VEKSceneWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const char XSI_S[] = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// One attribute element read back: its kind, its owner and the record its reader made.
struct ReadBack {
  VEKAttributeKind kind;
  std::string owner;
  std::string record;
};

// The attribute elements of `text`; the test fails when it is not a whole scene.
std::vector<ReadBack> ReadScene(const std::string& text) {
  VEKSceneReader reader;
  EXPECT_EQ(reader.OpenText("t.xml", text), VEKSceneStatus::Loaded);
  std::vector<ReadBack> read;
  VEKSceneElement element;
  while (reader.Next(element)) {
    VEKVisPropertiesValues record;
    EXPECT_EQ(VEKReadAttributes(element.kind, *element.element, record), S_OK);
    read.push_back({element.kind, element.owner, VEKRecordSnapshot::Of(record).ToString()});
  }
  EXPECT_EQ(reader.Status(), VEKSceneStatus::Loaded) << reader.Message() << "\n" << text;
  return read;
}

std::string Snapshot(const std::function<void(VEKVisPropertiesValues&)>& fill) {
  VEKVisPropertiesValues record;
  fill(record);
  return VEKRecordSnapshot::Of(record).ToString();
}

TEST(SceneWriter, AWrittenSceneReadsBackAsItsRecords) {
  VEKVisPropertiesValues general;
  general.SetShowAttr(VEK_NO_SHOW);
  general.SetPickAttr(VEK_PICK);
  VEKVisPropertiesValues surface;
  surface.SetColor(40, 70, 160, 0);
  surface.SetOpacity(128, 0);
  VEKVisPropertiesValues line;
  line.SetColor(200, 40, 10, 0);
  line.SetLineType(3, 0);
  line.SetWidth(7, 0);
  VEKVisPropertiesValues point;
  point.SetColor(220, 150, 0, 0);
  point.SetSymbol(VEK_SYMBOL_STAR);
  VEKVisPropertiesValues empty;

  for (const unsigned flags :
       {0u, unsigned{VEK_XML_WRITE_INDENT}, unsigned{VEK_XML_WRITE_DECLARATION}}) {
    SCOPED_TRACE(flags);
    std::string text;
    VEKSceneWriter writer;
    ASSERT_EQ(writer.OpenString(text, flags), S_OK);
    ASSERT_EQ(writer.BeginScene(), S_OK);
    ASSERT_EQ(writer.BeginObject("plate"), S_OK);
    EXPECT_EQ(writer.SetObjectAttribute("id", "7 & <8>"), S_OK);
    EXPECT_EQ(writer.AddAttributes(VEKAttributeKind::General, general), S_OK);
    EXPECT_EQ(writer.AddAttributes(VEKAttributeKind::Surface, surface, "Look"), S_OK);
    // Nothing to write: S_FALSE, and no element.
    EXPECT_EQ(writer.AddAttributes(VEKAttributeKind::Surface, empty), S_FALSE);
    VEKLightXmlElement mesh;
    mesh.SetTagName("Mesh");
    EXPECT_EQ(writer.AddChild(mesh), S_OK);
    ASSERT_EQ(writer.EndObject(), S_OK);
    ASSERT_EQ(writer.BeginObject("rod", "Part"), S_OK);
    EXPECT_EQ(writer.AddAttributes(VEKAttributeKind::Line, line), S_OK);
    EXPECT_EQ(writer.AddAttributes(VEKAttributeKind::Point, point), S_OK);
    ASSERT_EQ(writer.EndObject(), S_OK);
    ASSERT_EQ(writer.EndScene(), S_OK);

    const std::vector<ReadBack> read = ReadScene(text);
    ASSERT_EQ(read.size(), 4u) << text;
    EXPECT_EQ(read[0].kind, VEKAttributeKind::General);
    EXPECT_EQ(read[1].kind, VEKAttributeKind::Surface);
    EXPECT_EQ(read[2].kind, VEKAttributeKind::Line);
    EXPECT_EQ(read[3].kind, VEKAttributeKind::Point);
    EXPECT_EQ(read[0].record, Snapshot([](VEKVisPropertiesValues& r) {
                r.SetShowAttr(VEK_NO_SHOW);
                r.SetPickAttr(VEK_PICK);
              }));
    EXPECT_EQ(read[1].record, VEKRecordSnapshot::Of(surface).ToString());
    EXPECT_EQ(read[2].record, VEKRecordSnapshot::Of(line).ToString());
    EXPECT_EQ(read[3].record, VEKRecordSnapshot::Of(point).ToString());
    EXPECT_EQ(read[0].owner, "plate");
    EXPECT_EQ(read[3].owner, "rod");
    if (flags == 0) {
      EXPECT_EQ(text, std::string("<Scene ") + XSI_S +
                          "><Object name=\"plate\" id=\"7 &amp; &lt;8>\"><GeneralAttributes "
                          "xsi:type=\"GeneralAttributes\" visible=\"false\" selectable=\"true\"/>"
                          "<Look xsi:type=\"SurfaceAttributes\"><Color red=\"40\" green=\"70\" "
                          "blue=\"160\" alpha=\"128\"/></Look><Mesh/></Object><Part name=\"rod\">"
                          "<LineAttributes xsi:type=\"LineAttributes\" lineType=\"dashed\" "
                          "thickness=\"0.35\"><Color red=\"200\" green=\"40\" blue=\"10\"/>"
                          "</LineAttributes><PointAttributes symbol=\"star\"><Color red=\"220\" "
                          "green=\"150\" blue=\"0\"/></PointAttributes></Part></Scene>");
    }
    EXPECT_EQ(Count(text, "<?xml"), flags == VEK_XML_WRITE_DECLARATION ? 1u : 0u);
  }
}

TEST(SceneWriter, TheRootDeclaresTheXsiPrefixExactlyOnce) {
  struct Case {
    const char* name;
    std::function<HRESULT(VEKSceneWriter&)> begin;
    const char* start; // the text begins so
  };
  const auto withRoot = [](bool declared) {
    return [declared](VEKSceneWriter& writer) {
      VEKLightXmlElement root;
      root.SetTagName("World");
      root.SetAttribute("version", "2");
      if (declared) {
        root.SetAttribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
      }
      VEKLightXmlElement header;
      header.SetTagName("Header");
      root.AddChild(header);
      return writer.BeginScene(root);
    };
  };
  const std::string declaration(XSI_S);
  const Case cases[] = {
      {"the default root", [](VEKSceneWriter& writer) { return writer.BeginScene(); },
       "<Scene xmlns:xsi="},
      {"a root of the caller's", withRoot(false), "<World version=\"2\" xmlns:xsi="},
      {"a root that declares it", withRoot(true), "<World version=\"2\" xmlns:xsi="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    VEKSceneWriter writer;
    ASSERT_EQ(writer.OpenString(text), S_OK);
    ASSERT_EQ(c.begin(writer), S_OK);
    VEKVisPropertiesValues record;
    record.SetLineType(2, 0);
    ASSERT_EQ(writer.BeginObject("a"), S_OK);
    ASSERT_EQ(writer.AddAttributes(VEKAttributeKind::Line, record), S_OK);
    ASSERT_EQ(writer.EndObject(), S_OK);
    ASSERT_EQ(writer.EndScene(), S_OK);
    EXPECT_EQ(text.rfind(c.start, 0), 0u) << text;
    EXPECT_EQ(Count(text, "xmlns:xsi"), 1u) << text;
    EXPECT_EQ(Count(text, declaration), 1u) << text;
    ASSERT_EQ(ReadScene(text).size(), 1u);
  }
}

TEST(SceneWriter, NamesAndValuesXmlCannotCarryAreRefusedAndTheSceneGoesOn) {
  struct Case {
    const char* name;
    std::function<HRESULT(VEKSceneWriter&)> write; // the call that is refused
  };
  const auto element = [](const char* tag) {
    VEKLightXmlElement made;
    made.SetTagName(tag);
    return made;
  };
  const Case cases[] = {
      {"an object tag",
       [](VEKSceneWriter& w) {
         w.BeginObject("n", "bad tag");
         return w.EndObject();
       }},
      {"an object's attribute",
       [](VEKSceneWriter& w) {
         w.BeginObject("n");
         w.SetObjectAttribute("1st", "x");
         return w.EndObject();
       }},
      {"a control character in the name",
       [](VEKSceneWriter& w) {
         w.BeginObject("a\x01");
         return w.EndObject();
       }},
      {"an attribute element's tag",
       [](VEKSceneWriter& w) {
         VEKVisPropertiesValues record;
         w.BeginObject("n");
         w.AddAttributes(VEKAttributeKind::General, record, "<G>");
         return w.EndObject();
       }},
      {"a child's tag",
       [element](VEKSceneWriter& w) {
         w.BeginObject("n");
         w.AddChild(element(""));
         return w.EndObject();
       }},
      {"an element appended", [element](VEKSceneWriter& w) { return w.Append(element("a b")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    VEKSceneWriter writer;
    ASSERT_EQ(writer.OpenString(text), S_OK);
    ASSERT_EQ(writer.BeginScene(), S_OK);
    EXPECT_EQ(c.write(writer), E_INVALIDARG);
    EXPECT_STRNE(writer.GetErrorMessage().ToUtf8(), "");
    // Nothing of the refused object was written, and the next one is.
    VEKVisPropertiesValues record;
    record.SetSymbol(VEK_SYMBOL_STAR);
    ASSERT_EQ(writer.BeginObject("good"), S_OK);
    ASSERT_EQ(writer.AddAttributes(VEKAttributeKind::Point, record), S_OK);
    ASSERT_EQ(writer.EndObject(), S_OK);
    ASSERT_EQ(writer.EndScene(), S_OK);
    EXPECT_EQ(text, std::string("<Scene ") + XSI_S +
                        "><Object name=\"good\"><PointAttributes symbol=\"star\"/></Object>"
                        "</Scene>");
  }

  // The text outlives the writer, which writes into it.
  std::string text;
  VEKSceneWriter writer;
  ASSERT_EQ(writer.OpenString(text), S_OK);
  EXPECT_EQ(writer.BeginScene(element("bad root")), E_INVALIDARG);
  EXPECT_EQ(text, "");
  EXPECT_EQ(writer.BeginScene(), S_OK);
  EXPECT_EQ(writer.EndScene(), S_OK);
  EXPECT_EQ(text, std::string("<Scene ") + XSI_S + "/>");
}

TEST(SceneWriter, CallsOutOfOrderAreRefused) {
  std::string text;
  VEKSceneWriter writer;
  VEKVisPropertiesValues record;
  VEKLightXmlElement element;
  element.SetTagName("E");
  EXPECT_EQ(writer.BeginScene(), E_INVALIDARG); // nothing open
  ASSERT_EQ(writer.OpenString(text), S_OK);
  EXPECT_EQ(writer.BeginObject("a"), E_INVALIDARG);
  EXPECT_STREQ(writer.GetErrorMessage().ToUtf8(),
               "BeginObject comes between BeginScene and EndScene");
  ASSERT_EQ(writer.BeginScene(), S_OK);
  EXPECT_EQ(writer.BeginScene(), E_INVALIDARG);
  EXPECT_EQ(writer.AddAttributes(VEKAttributeKind::Line, record), E_INVALIDARG);
  EXPECT_EQ(writer.SetObjectAttribute("a", "b"), E_INVALIDARG);
  EXPECT_EQ(writer.AddChild(element), E_INVALIDARG);
  EXPECT_EQ(writer.EndObject(), E_INVALIDARG);
  ASSERT_EQ(writer.BeginObject("a"), S_OK);
  EXPECT_EQ(writer.BeginObject("b"), E_INVALIDARG);
  EXPECT_EQ(writer.Append(element), E_INVALIDARG);
  EXPECT_EQ(writer.EndScene(), E_INVALIDARG);
  EXPECT_STREQ(writer.GetErrorMessage().ToUtf8(), "an object is begun: EndObject must come first");
  ASSERT_EQ(writer.EndObject(), S_OK);
  ASSERT_EQ(writer.Append(element), S_OK);
  ASSERT_EQ(writer.EndScene(), S_OK);
  EXPECT_EQ(writer.BeginObject("late"), E_INVALIDARG);
  EXPECT_EQ(writer.EndScene(), E_INVALIDARG);
  EXPECT_EQ(text, std::string("<Scene ") + XSI_S + "><Object name=\"a\"/><E/></Scene>");
}

TEST(SceneWriter, OutputThatCannotBeWrittenFailsEveryCallAfter) {
  VEKSceneWriter writer;
  ASSERT_EQ(writer.OpenFile("/dev/full"), S_OK);
  ASSERT_EQ(writer.BeginScene(), S_OK);
  ASSERT_EQ(writer.BeginObject("a"), S_OK);
  ASSERT_EQ(writer.EndObject(), S_OK); // buffered
  EXPECT_EQ(writer.EndScene(), E_FAIL);
  EXPECT_STREQ(writer.GetErrorMessage().ToUtf8(),
               "cannot write the output: No space left on device");
  EXPECT_EQ(writer.BeginObject("b"), E_FAIL);
  EXPECT_EQ(writer.EndScene(), E_FAIL);
  EXPECT_STREQ(writer.GetErrorMessage().ToUtf8(),
               "cannot write the output: No space left on device");

  // An object larger than the writer's buffer fails at its own EndObject.
  ASSERT_EQ(writer.OpenFile("/dev/full"), S_OK);
  ASSERT_EQ(writer.BeginScene(), S_OK);
  ASSERT_EQ(writer.BeginObject("big"), S_OK);
  ASSERT_EQ(writer.SetObjectAttribute("text", std::string(100000, 'x').c_str()), S_OK);
  EXPECT_EQ(writer.EndObject(), E_FAIL);
  VEKVisPropertiesValues record;
  EXPECT_EQ(writer.AddAttributes(VEKAttributeKind::General, record), E_FAIL);

  EXPECT_EQ(writer.OpenFile("/nonexistent/folder/scene.xml"), E_FAIL);
  EXPECT_STREQ(writer.GetErrorMessage().ToUtf8(),
               "cannot create /nonexistent/folder/scene.xml: No such file or directory");
  EXPECT_EQ(writer.BeginScene(), E_FAIL);
  EXPECT_EQ(writer.BeginObject("a"), E_FAIL);
}

} // namespace
