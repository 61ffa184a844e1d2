// SPDX-License-Identifier: MIT
// Tests of the attribute tool: its report lines, round trip, output, and the program's exit
// statuses and messages; the scene library's reading and warnings are tested in tests/scene/.
#include "VEKLightXmlDocument.h"
#include "VEKOrvoBaseServices.h"
#include "VEKSceneReader.h"
#include "VEKToolDump.h"
#include "VEKToolEdit.h"
#include "VEKToolJson.h"
#include "VEKToolProgress.h"
#include "VEKToolRoundtrip.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The xsi prefix in the test bodies is bound by this declaration on the root element. Without it,
// `xsi:type` would be a name with an unbound prefix.
const char XSI_S[] = "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";

std::string InScene(const std::string& body) {
  return std::string("<Scene ") + XSI_S + ">\n" + body + "\n</Scene>\n";
}

// One attribute element as the scene reader gave it, with what the tests look at worked out
// while its parsed element was still readable.
struct Scanned {
  VEKElementReport report; // report.element.element is null afterwards
  // Empty when the element comes back unchanged. The tests either compare this with "" after
  // joining or show it as "equal".
  std::vector<std::string> changes;
  std::string dumpText;
  std::string dumpJson;
};

struct ScannedScene {
  // Scan sets this only after its loop has ended, because a fault may lie behind the last element
  // that was given out.
  VEKSceneStatus status = VEKSceneStatus::Loaded;
  std::string message;
  std::vector<Scanned> elements;
  std::vector<VEKSkippedElement> skipped;
  // Grows by one element with each text line that Scan formats, and the tests hand it to the
  // summary functions afterwards. A summary is therefore right only once all the elements have
  // been formatted.
  VEKRunCounts counts;
};

// Reads every attribute element of `text` through the scene reader.
ScannedScene Scan(const std::string& text) {
  ScannedScene scene;
  VEKSceneReader reader;
  reader.SetPaths(true);
  reader.OpenText("t.xml", text);
  VEKSceneElement element;
  while (reader.Next(element)) {
    // The skipped elements are gathered at each turn, since the reader reports them along with the
    // step that passed over them. Elements passed over after the last attribute element have no
    // further element to arrive with, so the same append is repeated once after the loop.
    scene.skipped.insert(scene.skipped.end(), reader.Skipped().begin(), reader.Skipped().end());
    Scanned scanned;
    scanned.report = VEKAnalyseElement(element);
    // The round trip starts from the readout that the analysis has just made, so the analysis has
    // to come first. Both need the parsed element, which is readable only until the reader is
    // asked for the next one.
    scanned.changes = VEKRoundtripElement(element, scanned.report.readout).changes;
    // The JSON line gets counts of its own, which are thrown away. With scene.counts passed to
    // both formatters an element could be counted twice, and the summary of a scene of three
    // elements would no longer say three.
    VEKRunCounts counted;
    scanned.dumpText = VEKDumpText(scanned.report, scene.counts);
    scanned.dumpJson = VEKDumpJson("t.xml", scanned.report, counted);
    // The scanned copy outlives the parsed element, so its pointer is cleared before it is stored.
    // A test that follows it by mistake then meets a null pointer at once and not memory that now
    // belongs to something else.
    scanned.report.element.element = nullptr;
    scene.elements.push_back(std::move(scanned));
  }
  scene.status = reader.Status();
  scene.message = reader.Message();
  scene.skipped.insert(scene.skipped.end(), reader.Skipped().begin(), reader.Skipped().end());
  return scene;
}

// Scans `text`; the test fails when it is not XML.
ScannedScene Parse(const std::string& text) {
  // The check is an EXPECT because an ASSERT can't be used in a function that returns a value. A
  // scene with a fault is therefore still returned, with the elements read before it, and a test
  // that indexes into them has to assert their number first.
  ScannedScene scene = Scan(text);
  EXPECT_EQ(scene.status, VEKSceneStatus::Loaded) << scene.message;
  return scene;
}

std::string Joined(const std::vector<std::string>& lines, const char* separator = "; ") {
  std::string text;
  for (const std::string& line : lines) {
    // The separator goes in front of a line, and only when there is text already, so {"a", "b"}
    // gives "a; b" and an empty list gives "". The tables of cases use that empty string to say
    // that no change is expected.
    text += (text.empty() ? "" : separator) + line;
  }
  return text;
}

TEST(Dump, TheSummaryCountsTheElementsSkipped) {
  // Type names are matched with their case: the single attribute element here is the nested
  // GeneralAttributes, and the line whose type is written in small letters is none. Only three of
  // the remaining elements are counted as skipped, so containers such as Object are passed over
  // without a count.
  const ScannedScene scene =
      Parse(InScene("<Object name=\"plate\">\n"
                    "  <L xsi:type=\"lineattributes\"/><Mesh xsi:type=\"MeshAttributes\"/>\n"
                    "  <pointattributes/><Other/>\n"
                    "  <Object><G xsi:type=\"GeneralAttributes\"/></Object>\n"
                    "</Object>"));
  ASSERT_EQ(scene.elements.size(), 1u);
  EXPECT_EQ(VEKDumpSummaryText("t.xml", scene.counts, scene.skipped.size()),
            "t.xml: 1 attribute element, 3 elements of unknown type skipped\n");
}

TEST(Dump, LinesShowPlacePathKindResultAndWhatWasSet) {
  const ScannedScene scene =
      Parse(InScene("<Line xsi:type=\"LineAttributes\" lineType=\"axis\" thickness=\"2\">"
                    "<Color red=\"1\" green=\"\" blue=\"3\" alpha=\"7\"/></Line>\n"
                    "<PointAttributes/>\n"
                    "<State xsi:type=\"GeneralAttributes\" visible=\"false\"/>"));
  std::string text;
  std::string json;
  for (const Scanned& element : scene.elements) {
    text += element.dumpText;
    json += element.dumpJson;
  }
  // Widths are steps of 0.05 mm, so a thickness of 2 becomes 2 / 0.05 = 40. An empty green counts
  // as not given, which makes the colour incomplete: it is read as a reset, and the alpha is
  // dropped with a second warning. With nothing skipped the text summary leaves that part out.
  EXPECT_EQ(text + VEKDumpSummaryText("t.xml", scene.counts, 0),
            "2:1       /Scene/Line[1]                            line     S_OK        "
            "colour=reset lineType=7(axis) width=40(2mm)\n"
            "          warning: colour child gives red, blue but not green; read as no colour: "
            "the colour is reset\n"
            "          warning: colour child gives an alpha without a full colour; the line "
            "reader drops the alpha\n"
            "3:1       /Scene/PointAttributes[1]                 point    S_OK        "
            "symbol=8(dot)\n"
            "4:1       /Scene/State[1]                           general  S_OK        "
            "show=1(hidden) pick=1(pickable)\n"
            "t.xml: 3 attribute elements\n");
  // Unlike the text summary, the JSON summary keeps its zero counts, "refused" and "skipped"
  // included, so a program reading it finds the same keys. The width is given twice, as the table
  // step and in millimetres.
  EXPECT_EQ(json + VEKDumpSummaryJson("t.xml", scene.counts, 0),
            "{\"file\":\"t.xml\",\"line\":2,\"column\":1,\"path\":\"/Scene/Line[1]\",\"kind\":"
            "\"line\",\"result\":\"S_OK\",\"set\":{\"colour\":\"reset\",\"lineType\":7,"
            "\"width\":40,\"widthMm\":2},\"warnings\":[\"colour child gives red, blue but not "
            "green; read as no colour: the colour is reset\",\"colour child gives an alpha "
            "without a full colour; the line reader drops the alpha\"]}\n"
            "{\"file\":\"t.xml\",\"line\":3,\"column\":1,\"path\":\"/Scene/PointAttributes[1]\","
            "\"kind\":\"point\",\"result\":\"S_OK\",\"set\":{\"symbol\":8},\"warnings\":[]}\n"
            "{\"file\":\"t.xml\",\"line\":4,\"column\":1,\"path\":\"/Scene/State[1]\",\"kind\":"
            "\"general\",\"result\":\"S_OK\",\"set\":{\"show\":1,\"pick\":1},\"warnings\":[]}\n"
            "{\"file\":\"t.xml\",\"status\":0,\"elements\":3,\"refused\":0,\"skipped\":0}\n");
}

TEST(Dump, NothingQuotedFromTheFileCanStartALineOfTheReport) {
  // A value holding a line feed, a carriage return and a C1 control character, as character
  // references.
  const ScannedScene scene = Parse(InScene(
      "<L xsi:type=\"LineAttributes\" lineType=\"x&#10;99:1  /Scene/Forged&#13;[2J&#x85;\\\"/>"));
  ASSERT_EQ(scene.elements.size(), 1u);
  const std::string& text = scene.elements[0].dumpText;
  // Two line feeds are allowed: one ends the element's line and one ends its warning about the
  // line type. The character references matter here, because a raw line feed in an attribute value
  // would be turned into a blank by the XML parser, while a referenced one reaches the value as it
  // is.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  EXPECT_NE(text.find("\"x\\n99:1  /Scene/Forged\\x0D[2J\\u0085\\\\\""), std::string::npos) << text;
  EXPECT_EQ(VEKPrintable("a\tb\x7F\xC2\x9B\xC3\xA9"), "a\\x09b\\x7F\\u009B\xC3\xA9");
}

TEST(Dump, ALineIsTheSameWhetherItsPathNeedsEscapesOrNot) {
  // The lead of a line is written in one piece when nothing in it needs an escape, and piece by
  // piece otherwise; both give the place, the path (padded as read, escaped as printed), the
  // kind and the result in the same columns.
  struct Case {
    std::string path;
    std::uint64_t line;
    std::string expected;
  };
  // The place is padded to 8 columns and the path to 40, each followed by two blanks. The path
  // with an escape character is 17 bytes as read, so 23 blanks of padding and the 2 of the gap
  // make the 25 expected, although the escape takes four columns in print. A place or path that is
  // too long is not cut and keeps its two blanks.
  const Case cases[] = {
      {"/Scene/O[1]/L[1]", 12,
       "12:5      /Scene/O[1]/L[1]                          line     S_OK        nothing set\n"},
      {"/Scene/O\x1B[1]/L[1]", 12,
       "12:5      /Scene/O\\x1B[1]/L[1]" + std::string(25, ' ') +
           "line     S_OK        nothing set\n"},
      {std::string(45, 'p'), 123456789,
       "123456789:5  " + std::string(45, 'p') + "  line     S_OK        nothing set\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Nothing has been read into this report, so the expected "S_OK" and "nothing set" come from a
    // readout as it is constructed. Only the kind, the path and the place are filled in.
    VEKElementReport report;
    report.element.kind = VEKAttributeKind::Line;
    report.element.path = c.path;
    report.element.place.line = c.line;
    report.element.place.column = 5;
    VEKRunCounts counts;
    EXPECT_EQ(VEKDumpText(report, counts), c.expected);
  }
}

TEST(Progress, LineGivesBytesOfTheTotalRateAndTimeLeft) {
  // Sizes count in thousands. 512 of 1500 MB is 34.1%, shown as 34%; 512 MB in 4 s is 128 MB/s;
  // the 988 MB still to come take 7.7 s at that rate, shown as 8 s.
  EXPECT_EQ(VEKProgress::Line(512000000, 1500000000, 4.0),
            "read 512.0 MB of 1.5 GB (34%), 128.0 MB/s, 8 s left");
  // A pipe has no known size: no share and no time left.
  EXPECT_EQ(VEKProgress::Line(2500, 0, 2.0), "read 2.5 KB, 1.2 KB/s");
  // With everything read there is no time left to tell, so that part is missing. Below 1000 bytes
  // the figures have no decimal place.
  EXPECT_EQ(VEKProgress::Line(100, 100, 1.0), "read 100 B of 100 B (100%), 100 B/s");
  // Off, or within its first second, it writes nothing.
  std::FILE* terminal = std::tmpfile();
  ASSERT_NE(terminal, nullptr);
  {
    // Both objects live in a block of their own, so that they are destroyed before the position in
    // the file is looked at. Text written on destruction would thus fail the test as well.
    VEKProgress off(false, terminal);
    off.Update(10, 100);
    VEKProgress early(true, terminal);
    early.Update(10, 100);
  }
  EXPECT_EQ(std::ftell(terminal), 0);
  std::fclose(terminal);
}

TEST(Progress, IsWantedWhenStandardErrorIsATerminalAndTheReportGoesElsewhere) {
  // A pseudo-terminal makes the test independent of where it is run from. O_NOCTTY keeps it from
  // becoming the controlling terminal of the test process.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    GTEST_SKIP() << "no pseudo-terminal to stand in for a terminal";
  }
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  const int file = open("/dev/null", O_WRONLY);
  ASSERT_GE(terminal, 0);
  const int savedOut = dup(STDOUT_FILENO);
  const int savedErr = dup(STDERR_FILENO);
  // Text still in the buffer of stdout would go to whatever the descriptor points to when it is
  // flushed later, so it is written out before the descriptors are exchanged.
  std::fflush(stdout);
  // Standard error, standard output, then whether a line is wanted for a report on standard
  // output and for one written to a file (a preview's -o).
  struct Case {
    int err;
    int out;
    bool toStandardOutput;
    bool toFile;
  };
  // A progress line is wanted when standard error is a terminal and the report doesn't share it.
  // With both on a terminal the line would run into a report on standard output, but not into one
  // written to a file. Without a terminal on standard error the answer is no in either case.
  const Case cases[] = {{terminal, file, true, true},
                        {terminal, terminal, false, true},
                        {file, file, false, false},
                        {file, terminal, false, false}};
  std::vector<std::string> wrong;
  for (const Case& c : cases) {
    dup2(c.err, STDERR_FILENO);
    dup2(c.out, STDOUT_FILENO);
    if (VEKProgress::Wanted(true) != c.toStandardOutput || VEKProgress::Wanted(false) != c.toFile) {
      wrong.push_back(std::string(c.err == terminal ? "terminal" : "file") + " error, " +
                      (c.out == terminal ? "terminal" : "file") + " output");
    }
  }
  // The saved descriptors are put back before any of them is closed; closing savedOut or savedErr
  // first would leave nothing to restore from.
  dup2(savedOut, STDOUT_FILENO);
  dup2(savedErr, STDERR_FILENO);
  for (const int fd : {savedOut, savedErr, terminal, file, master}) {
    close(fd);
  }
  EXPECT_EQ(Joined(wrong), "");
}

TEST(Json, StringsAreEscaped) {
  EXPECT_EQ(VEKJsonString("plain"), "\"plain\"");
  EXPECT_EQ(VEKJsonString("a\"b\\c\nd\te\x01"), "\"a\\\"b\\\\c\\nd\\te\\u0001\"");
  EXPECT_EQ(VEKJsonString("é"), "\"é\"");
  // Bytes that are not UTF-8 become U+FFFD each: a stray continuation, a lone lead byte, an
  // overlong form, a surrogate, a cut end.
  EXPECT_EQ(VEKJsonString("a\x80"
                          "b\xC3"),
            "\"a\uFFFDb\uFFFD\"");
  // The replacement is made for each byte, not for each faulty sequence: the overlong form is two
  // bytes and the surrogate three, which gives five replacement characters.
  EXPECT_EQ(VEKJsonString("\xC0\xAF\xED\xA0\x80"), "\"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\"");
  // The first four bytes are a valid character beyond U+FFFF and are kept. The second four would
  // encode U+110000, one past the last code point, so they become four replacement characters.
  EXPECT_EQ(VEKJsonString("\xF0\x9F\x98\x80\xF4\x90\x80\x80"),
            "\"\U0001F600\uFFFD\uFFFD\uFFFD\uFFFD\"");
}

// Writes `record` with the writer of `kind`, parses the XML text back and returns the round
// trip changes of the element.
std::vector<std::string>
RoundtripOfWritten(VEKAttributeKind kind,
                   const std::function<void(VEKVisPropertiesValues&)>& fill) {
  VEKVisPropertiesValues record;
  fill(record);
  VEKLightXmlElement element;
  // A point is recognised by its tag, whatever its xsi:type says, so the tag has to be the real
  // one. The other kinds are recognised by their xsi:type, and any tag will do for them.
  const char* tag = kind == VEKAttributeKind::Point ? POINT_ATTRIBUTES_TAG_S : "Attributes";
  const int writerKind = VEKWriterKind(kind);
  switch (kind) {
  case VEKAttributeKind::General:
    VEKOrvoGeneratorServices::CreateOrvoGeneralAttributes(record, writerKind, tag, element);
    break;
  case VEKAttributeKind::Surface:
    VEKOrvoGeneratorServices::CreateOrvoSurfaceAttributes(record, writerKind, tag, element);
    break;
  case VEKAttributeKind::Line:
    VEKOrvoGeneratorServices::CreateOrvoLineAttributes(record, writerKind, tag, element);
    break;
  case VEKAttributeKind::Point:
    VEKOrvoGeneratorServices::CreateOrvoPointAttributes(record, writerKind, tag, element);
    break;
  }
  std::string text;
  // A record that holds nothing its writer writes makes the writer return S_FALSE, as a surface
  // without a colour does. Such a record can't be a case of this function, because there would be
  // no element to parse back.
  EXPECT_EQ(VEKWriteXml(element, text), S_OK);
  const ScannedScene scene = Parse(InScene(text));
  EXPECT_EQ(scene.elements.size(), 1u);
  // The EXPECT before this doesn't end the function, so the index below would run past an empty
  // list. The text returned makes the comparison of the caller fail as well.
  if (scene.elements.size() != 1) {
    return {"not found"};
  }
  return scene.elements[0].changes;
}

TEST(Roundtrip, WrittenElementsComeBackAsTheFormatSays) {
  using R = VEKVisPropertiesValues;
  struct Case {
    const char* name;
    VEKAttributeKind kind;
    std::function<void(R&)> fill;
    const char* changes;
  };
  // The changes are counted from the element as first read back, not from the record. A width of
  // 64, one past the last step of 63 (3.15 mm), is lost in the first writing, and what was written
  // then comes back equal. For the opacity alone, the first reading gives a reset colour, which
  // the second writing leaves out.
  const Case cases[] = {
      {"shown, not pickable", VEKAttributeKind::General,
       [](R& r) {
         r.SetShowAttr(VEK_SHOW);
         r.SetPickAttr(VEK_NO_PICK);
       },
       ""},
      {"show code 2", VEKAttributeKind::General,
       [](R& r) {
         r.SetShowAttr(static_cast<VEKShowAttribut>(2));
         r.SetPickAttr(VEK_PICK);
       },
       ""},
      {"no states held", VEKAttributeKind::General, [](R&) {}, ""},
      {"surface colour and opacity", VEKAttributeKind::Surface,
       [](R& r) {
         r.SetColor(1, 2, 3, 0);
         r.SetOpacity(4, 0);
       },
       ""},
      {"surface colour alone", VEKAttributeKind::Surface, [](R& r) { r.SetColor(1, 2, 3, 0); }, ""},
      {"line with everything", VEKAttributeKind::Line,
       [](R& r) {
         r.SetColor(200, 40, 10, 0);
         r.SetOpacity(128, 0);
         r.SetLineType(5, 0);
         r.SetWidth(63, 0);
       },
       ""},
      {"line type 9", VEKAttributeKind::Line, [](R& r) { r.SetLineType(9, 0); }, ""},
      {"line width outside the table", VEKAttributeKind::Line,
       [](R& r) {
         r.SetLineType(1, 0);
         r.SetWidth(64, 0);
       },
       ""},
      {"line opacity alone", VEKAttributeKind::Line,
       [](R& r) {
         r.SetOpacity(128, 0);
         r.SetLineType(2, 0);
       },
       "colour=\"reset\" dropped"},
      {"line holding nothing", VEKAttributeKind::Line, [](R&) {}, ""},
      {"point star", VEKAttributeKind::Point,
       [](R& r) {
         r.SetColor(1, 2, 3, 0);
         r.SetSymbol(VEK_SYMBOL_STAR);
       },
       ""},
      {"point symbol 6", VEKAttributeKind::Point, [](R& r) { r.SetSymbol(6); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Joined(RoundtripOfWritten(c.kind, c.fill)), c.changes);
  }
}

TEST(Roundtrip, ChangesOfForeignElements) {
  struct Case {
    const char* element;
    const char* changes;
  };
  // Values are compared, not texts: what no reader reads, or reads the same, is no change.
  const Case cases[] = {
      {"<L thickness=\"0.5\" lineType=\"dashed\" xsi:type=\"LineAttributes\"/>", ""},
      {"<L xsi:type=\"LineAttributes\" thickness=\"3.10\"/>", ""},
      {"<L xsi:type=\"LineAttributes\" lineType=\"dashed\" id=\"7\"/>", ""},
      {"<S xsi:type=\"SurfaceAttributes\"><Color red=\"1\" green=\"2\" blue=\"3\" alpha=\"4\"/>"
       "<Material/></S>",
       ""},
      {"<S xsi:type=\"SurfaceAttributes\"><Color red=\"1\" green=\"2\" blue=\"03\"/></S>", ""},
      {"<PointAttributes xsi:type=\"Other\" symbol=\"star\"/>", ""},
      {"<L xsi:type=\"LineAttributes\" lineType=\"dashed\"><Color red=\"1\" green=\"2\"/></L>",
       "colour=\"reset\" dropped"},
      {"<S xsi:type=\"SurfaceAttributes\"><Color alpha=\"4\"/></S>",
       "the writer wrote nothing (S_FALSE): the record holds nothing it writes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    // An empty list of changes means equal values, not equal text: "3.10" and "3.1" both give step
    // 62, "03" is 3, and an id or a Material after the colour isn't compared. A colour that lacks
    // a part is read as a reset, which the writer doesn't write again, so that one is listed.
    const ScannedScene scene = Parse(InScene(c.element));
    ASSERT_EQ(scene.elements.size(), 1u);
    EXPECT_EQ(Joined(scene.elements[0].changes), c.changes);
  }
}

// The round trip of the scene's first element from a readout the reader did not give.
std::vector<std::string> RoundtripOfReadout(const std::string& element,
                                            const std::function<void(VEKReadout&)>& fill) {
  // The reader has to stay alive until the round trip is done, since the element handed out
  // belongs to its parse. The changes are returned as strings and depend on neither.
  VEKSceneReader reader;
  reader.OpenText("t.xml", InScene(element));
  VEKSceneElement read;
  if (!reader.Next(read)) {
    return {"not found"};
  }
  VEKReadout readout = VEKReadElement(read.kind, *read.element);
  // The fill runs after the real reading and overwrites parts of it, so the round trip starts from
  // values that the text of the element doesn't hold.
  fill(readout);
  return VEKRoundtripElement(read, readout).changes;
}

TEST(Roundtrip, ValuesThatDoNotComeBackAreListed) {
  const std::string line = "<L xsi:type=\"LineAttributes\" lineType=\"dashed\"/>";
  struct Case {
    const char* name;
    std::string element;
    std::function<void(VEKReadout&)> fill;
    const char* changes;
  };
  // Each case sets the record and the fields beside it to the same value, as a reading would, so
  // that the two agree before the round trip. An opacity without a colour shows two changes: the
  // alpha is lost on the way back, and the colour child it was written in is read as a reset.
  const Case cases[] = {
      {"width outside the table", line,
       [](VEKReadout& r) {
         r.record.SetWidth(64, 0);
         r.widthSet = true;
         r.width = 64;
       },
       "width \"64(0mm)\" became \"1(0.05mm)\""},
      {"line type without a name", line,
       [](VEKReadout& r) {
         r.record.SetLineType(9, 0);
         r.lineType = 9;
       },
       "lineType \"9\" became \"1(solid)\""},
      {"line opacity without a colour", line,
       [](VEKReadout& r) {
         r.record.SetOpacity(128, 0);
         r.opacitySet = true;
         r.alpha = 128;
       },
       "colour=\"reset\" added; opacity=\"128\" dropped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Joined(RoundtripOfReadout(c.element, c.fill)), c.changes);
  }
}

// A file that can't be opened gives an empty string and no error, so a comparison with expected
// text is what reveals it. The binary mode keeps the bytes as they are, which the tests of
// unchanged scenes need.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The round trip table of docs/format.md, between its markers: element path, then the changes
// joined by "; " or "equal".
std::vector<std::pair<std::string, std::string>> DocumentedSampleRoundtrip() {
  std::istringstream doc(ReadFile(VEK_SOURCE_DIR "/docs/format.md"));
  std::vector<std::pair<std::string, std::string>> rows;
  bool inside = false;
  for (std::string line; std::getline(doc, line);) {
    // A marker counts only when it is the whole line. Outside the markers nothing is taken, and
    // inside them only lines that begin with a path in backquotes, so the heading and the rule of
    // the table fall out by themselves.
    if (line == "<!-- sample-roundtrip:begin -->" || line == "<!-- sample-roundtrip:end -->") {
      inside = line.find("begin") != std::string::npos;
      continue;
    }
    if (!inside || line.rfind("| `", 0) != 0) {
      continue;
    }
    // For a row such as "| `/A` | equal |" the path starts at 3 and its closing backquote is at 5.
    // The next "| " is at 7, so the cell starts at 9, and taking 2 off the length of 16 for the
    // closing " |" leaves 5 characters, "equal".
    const std::size_t pathEnd = line.find('`', 3);
    const std::size_t cellStart = line.find("| ", pathEnd) + 2;
    rows.emplace_back(line.substr(3, pathEnd - 3),
                      line.substr(cellStart, line.size() - 2 - cellStart));
  }
  return rows;
}

TEST(FormatDoc, SampleRoundtripTableAgreesWithTheTool) {
  const ScannedScene scene = Parse(ReadFile(VEK_SOURCE_DIR "/examples/data/scene.xml"));
  std::vector<std::pair<std::string, std::string>> actual;
  for (const Scanned& element : scene.elements) {
    // An element that the reader refused has no values to write back, so "equal" would say nothing
    // about it. The sample scene must have none of them.
    ASSERT_EQ(element.report.readout.result, S_OK) << element.report.element.path;
    actual.emplace_back(element.report.element.path,
                        element.changes.empty() ? "equal" : Joined(element.changes));
  }
  // Order, paths and wording all have to agree. A document that is missing or has lost its markers
  // gives no rows and fails too, because the scene does have elements.
  EXPECT_EQ(DocumentedSampleRoundtrip(), actual);
}

// The tool run as a program: its exit status and what it printed.
struct ToolOutput {
  // Stays -1 when the program couldn't be started or didn't end by itself, a value that no test
  // expects as an exit status.
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the real program through the shell in a temporary folder that each test gets for itself.
// SetUp makes the folder, Write fills it, Tool or ToolIntoClosedPipe runs the program there and
// gathers what it printed, and TearDown removes everything. The program's own output lands in the
// same folder under the names out and err, so listings of the folder contain them.
class ToolRun : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the six X, so the pattern has to be a writable array,
    // and it is copied to dir_ only after the call.
    char pattern[] = "/tmp/vek_tool_test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // The returned path is absolute, but the tool runs in the same folder, so a bare name works too.
  // Tables of cases call this while they are being built: all of their files exist before the
  // first run, and a case may use a file that another one wrote. The temporary stream closes at
  // the end of its statement, which completes the file before it is used.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Runs the tool with `arguments`, after the shell commands `before` (limits, traps), its
  // standard output into the file `into` (or into `out`, which the result holds).
  ToolOutput Tool(const std::string& arguments, const std::string& before = "",
                  const std::string& into = "") {
    // Run in the test's folder, so that relative names land there.
    const std::string command = "cd '" + dir_ + "' && " + before + "'" + VEK_TOOL_PATH + "' " +
                                arguments + " >'" + (into.empty() ? dir_ + "/out" : into) +
                                "' 2>'" + dir_ + "/err'";
    // The arguments reach the shell unquoted, so a case can quote a pattern or redirect standard
    // input with "<". The commands in `before` run after the change of folder and may change it
    // again. When `into` is given, `out` holds no output of this run.
    ToolOutput run;
    const int status = std::system(command.c_str());
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(dir_ + "/out");
    run.err = ReadFile(dir_ + "/err");
    return run;
  }

  // Runs the tool with `arguments`, its standard output a pipe whose reader has gone.
  ToolOutput ToolIntoClosedPipe(const std::string& arguments) {
    // Only the status and standard error are filled in; `out` stays empty, because nobody reads
    // the pipe.
    ToolOutput run;
    int ends[2];
    if (pipe(ends) != 0) {
      ADD_FAILURE() << "no pipe";
      return run;
    }
    // The reading end is closed before the program starts, so its very first write already finds
    // no reader. With a reader that merely exits early, the outcome would depend on timing.
    close(ends[0]);
    std::string command =
        "cd '" + dir_ + "' && '" + VEK_TOOL_PATH + "' " + arguments + " 2>'" + dir_ + "/err'";
    // posix_spawn takes its arguments as char*, not const char*, hence the strings that own
    // writable text. They have to outlive the call.
    std::string shell = "/bin/sh";
    std::string option = "-c";
    char* argv[] = {shell.data(), option.data(), command.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the pipe first becomes standard output, then the descriptor it came from is
    // closed, in the order in which the actions were added. The other way round there would be
    // nothing left to duplicate.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, shell.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    int status = 0;
    // A failed spawn returns an error number and leaves nothing to wait for, so the status is read
    // only after both calls have succeeded.
    if (spawned == 0 && waitpid(child, &status, 0) == child) {
      run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.err = ReadFile(dir_ + "/err");
    return run;
  }

  std::string dir_;
};

// An empty part is found in any text. In the tables of cases "" therefore means that nothing is
// asked of that stream, not that it has to be empty; a test that wants silence compares with ""
// itself.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(ToolRun, SampleSceneIsReadWithoutErrors) {
  for (const char* command : {"dump", "dump --json", "roundtrip", "roundtrip --json"}) {
    SCOPED_TRACE(command);
    const ToolOutput run = Tool(command);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Has(run.out, "/Scene/Object[6]/PointAttributes[3]"));
  }
  EXPECT_TRUE(Has(Tool("dump").out, "warning: lineType \"hidden\" matches no line type name"));
  // The three counts add up to the 12 elements of the sample. A changed element is no error, so
  // the exit status is 0 all the same.
  EXPECT_TRUE(Has(Tool("roundtrip").out, "round trip: 11 equal, 1 changed, 0 not read\n"));
}

TEST_F(ToolRun, BadInputGivesAMessageAndTheDocumentedStatus) {
  // The sample scene cut inside a start tag, on the line of that tag.
  const std::string sample = ReadFile(VEK_SOURCE_DIR "/examples/data/scene.xml");
  // The 12 characters added reach past the opening quote of the red value, so the text ends inside
  // an attribute.
  const std::size_t cut = sample.find("<Color red=\"200\"") + 12;
  // The line of the cut is one more than the line feeds before it. It is worked out from the
  // sample so that an edit of the sample doesn't break the test.
  const std::string cutLine =
      std::to_string(1 + std::count(sample.begin(), sample.begin() + cut, '\n'));
  // Put behind a refused element in the same scene, this one has to be reported as well: a refusal
  // gives status 1 and doesn't stop the reading.
  const std::string good =
      "<Line xsi:type=\"LineAttributes\" lineType=\"dashed\"><Color red=\"1\" green=\"2\" "
      "blue=\"3\"/></Line>";
  struct Case {
    std::string arguments;
    int status;
    std::string err; // a part of standard error
    std::string out; // a part of standard output
  };
  // The expected status follows the kind of failure: 1 for a refused element, 2 for wrong
  // arguments, 3 for a file that can't be read or written, 4 for text that isn't XML. With several
  // files the worst one counts, so two good files and a missing one give 3.
  const Case cases[] = {
      {"dump '" + dir_ + "/missing.xml'", 3, "cannot open: No such file or directory", ""},
      {"dump '" + dir_ + "'", 3, "cannot read: Is a directory", ""},
      {"dump " + Write("truncated.xml", sample.substr(0, cut)), 4,
       "truncated.xml: not well-formed XML at line " + cutLine + ", column ", ""},
      {"dump " + Write("text.xml", "attributes: none\n"), 4,
       "text.xml: not well-formed XML at line 1, column 1: Text before the root element", ""},
      {"roundtrip " + Write("empty.xml", ""), 4, "not well-formed XML at line 1, column 1", ""},
      {"dump " + Write("colour.xml", InScene("<Line xsi:type=\"LineAttributes\"><Color red=\"1\" "
                                             "green=\"2\" blue=\"x\"/></Line>\n" +
                                             good)),
       1,
       "colour.xml:2:1: /Scene/Line[1]: line reader refused the element: E_FAIL: colour child: "
       "blue=\"x\" is not a decimal integer 0..255",
       "line     S_OK        colour=1,2,3 lineType=3(dashed)"},
      {"roundtrip " + Write("material.xml", InScene("<S xsi:type=\"SurfaceAttributes\"><Material/>"
                                                    "<Color red=\"1\"/></S>\n" +
                                                    good)),
       1,
       "/Scene/S[1]: surface reader refused the element: E_NOTIMPL: a Material child comes before "
       "any "
       "colour child",
       "surface  not read (E_NOTIMPL)"},
      {"preview -o '" + dir_ + "/no/such/folder/sheet.svg'", 3,
       "sheet.svg: cannot write: No such file or directory", ""},
      {"preview " + Write("material.svg.xml", InScene("<S xsi:type=\"SurfaceAttributes\">"
                                                      "<MaterialId/></S>")),
       1, "E_NOTIMPL: a MaterialId child comes before any colour child", "not read: E_NOTIMPL"},
      {"preview --json", 2, "--json is for dump, roundtrip, diff and edit", ""},
      {"dump -o sheet.svg", 2, "-o is for preview", ""},
      {"preview -o", 2, "-o needs a file name", ""},
      {"dump --yaml", 2, "unknown option --yaml", ""},
      {"show", 2, "unknown command show", ""},
      {"", 2, "no command", ""},
      {"preview a.xml b.xml", 2, "more than one file: b.xml", ""},
      {"dump -j 0", 2, "-j needs a whole number from 1 to 1024", ""},
      {"roundtrip -jx", 2, "-j needs a whole number from 1 to 1024", ""},
      {"dump -j", 2, "-j needs a whole number", ""},
      {"diff -j 2 a.xml b.xml", 2, "-j, --recursive and --pattern are for dump and roundtrip", ""},
      {"preview --recursive", 2, "-j, --recursive and --pattern are for dump and roundtrip", ""},
      {"dump --pattern", 2, "--pattern needs a pattern", ""},
      {"dump - x.xml -", 2, "standard input (\"-\") can be read once only", ""},
      // Several files: each report as alone, the failures in their place, one summary, the
      // worst status; one file read on several threads reports as on one.
      {"dump -j 3 " + Write("one.xml", InScene(good)) + " " + dir_ + "/missing.xml " +
           Write("two.xml", InScene(good)),
       3, "missing.xml: cannot open: No such file or directory",
       "one.xml: 1 attribute element\n" + dir_ + "/missing.xml: cannot open: No such file or " +
           "directory\n"},
      {"roundtrip --json -r --pattern 'o*.xml' -j 2 " + dir_, 0, "",
       "\"elements\":1,\"equal\":1,\"changed\":0,\"notRead\":0,\"skipped\":0}\n"
       "{\"files\":1,\"status\":0,\"elements\":1,\"equal\":1,\"changed\":0,"
       "\"notRead\":0,\"skipped\":0,\"failed\":0}\n"},
      {"dump -j 4", 0, "", "examples/data/scene.xml: 12 attribute elements"},
      {"--help", 0, "", "Usage: vek_attribute_tool dump"},
      {"help", 0, "", "Exit status:"},
      {"help roundtrip", 0, "", "Usage: vek_attribute_tool roundtrip"},
      {"preview --help", 0, "", "Usage: vek_attribute_tool preview"},
      {"help show", 2, "unknown command show", ""},
      {"--version", 0, "", "vek_attribute_tool (VEKOrvoBaseServices) 1."},
      {"dump - < " + Write("stdin.xml", InScene(good)), 0, "", "-: 1 attribute element"},
      {"dump -- -dash.xml" + Write("-dash.xml", InScene(good)).substr(0, 0), 0, "",
       "-dash.xml: 1 attribute element"},
      {"dump -dash.xml", 2, "unknown option -dash.xml", ""},
      {"dump " + Write("scene.xml.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00", 8)), 4,
       "scene.xml.gz: gzip-compressed, not XML text: decompress it first, for example with "
       "gunzip -k ",
       ""},
      {"dump - < scene.xml.gz", 4, "-: gzip-compressed, not XML text", ""},
      // A JSON error names the kind of fault, and its line and column as the message does, on
      // one thread or several, alone or among files, for every command that reads a scene.
      {"dump --json -j 1 " + Write("mismatch.xml", "<Scene>\n  <a></b>\n</Scene>\n"), 4,
       "line 2, column 6", "\"code\":\"tag-mismatch\",\"line\":2,\"column\":6}"},
      {"dump --json -j 4 mismatch.xml", 4, "",
       "\"code\":\"tag-mismatch\",\"line\":2,\"column\":6}"},
      {"roundtrip --json mismatch.xml " + Write("fine.xml", InScene(good)), 4, "",
       "\"code\":\"tag-mismatch\",\"line\":2,\"column\":6}"},
      {"diff --json fine.xml mismatch.xml", 4, "",
       "\"code\":\"tag-mismatch\",\"line\":2,\"column\":6}"},
      {"edit --json mismatch.xml --set width=3 --dry-run", 4, "",
       "\"code\":\"tag-mismatch\",\"line\":2,\"column\":6}"},
      {"dump --json " + dir_ + "/missing.xml", 3, "", "\"code\":\"source\"}"},
      {"dump --json scene.xml.gz", 4, "", "\"code\":\"encoding\""},
      // An entity the document may declare in its external subset is read past, with a warning.
      {"dump " + Write("entity.xml", "<!DOCTYPE Scene SYSTEM \"scene.dtd\">\n" +
                                         InScene("<Object name=\"a&part;\">" + good + "</Object>")),
       0, "entity.xml:3:16: warning: &part; read past: its entity is declared, if at all, where",
       "entity.xml: 1 attribute element"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolOutput run = Tool(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(Has(run.err, c.err)) << run.err;
    EXPECT_TRUE(Has(run.out, c.out)) << run.out;
  }
}

TEST_F(ToolRun, AReportThatCannotBeWrittenEndsWithStatus3) {
  const std::string sample = ReadFile(VEK_SOURCE_DIR "/examples/data/scene.xml");
  Write("scene.xml", sample);
  // A second root element makes the document faulty only after each element of the sample has been
  // given out, so the report has started by the time the fault is found.
  Write("late.xml", sample + "<late/>"); // every element, then a fault at the end
  // The nine characters of red="200" are exchanged for red="201", which leaves a single colour
  // different and gives the diff a change to write.
  Write("red.xml", sample.substr(0, sample.find("red=\"200\"")) + "red=\"201\"" +
                       sample.substr(sample.find("red=\"200\"") + 9));
  struct Case {
    std::string arguments;
    bool closedPipe; // else a full disk
    std::string err; // a part of standard error; "" for none at all
  };
  const char* const FULL_S = "standard output: cannot write: No space left on device";
  // Where both go wrong, the report that can't be written decides: late.xml alone would end with
  // 4, but with a full disk the status is 3. With a closed pipe an empty `err` asks for complete
  // silence, which is checked apart from the others.
  const Case cases[] = {
      {"dump", false, FULL_S},
      {"dump --json late.xml", false, FULL_S},
      {"dump late.xml", false, FULL_S},
      {"roundtrip", false, FULL_S},
      {"help", false, FULL_S},
      {"--version", false, FULL_S},
      {"dump --help", false, FULL_S},
      {"preview -o /dev/full", false, "/dev/full: cannot write: No space left on device"},
      // The reader of the pipe has gone: nobody to tell, the status says it all.
      {"dump", true, ""},
      {"dump --json", true, ""},
      {"roundtrip", true, ""},
      {"preview", true, ""},
      {"help", true, ""},
      {"diff scene.xml red.xml", true, ""},
      {"edit scene.xml --set color=1,2,3", true, ""},
      // A failure before anything was written is still said.
      {"dump missing.xml", true, "missing.xml: cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments + (c.closedPipe ? " | (closed)" : " > /dev/full"));
    // Status 3 also shows that the program outlives the broken pipe. Ended by the signal that such
    // a write raises by default, it would give another status.
    const ToolOutput run =
        c.closedPipe ? ToolIntoClosedPipe(c.arguments) : Tool(c.arguments, "", "/dev/full");
    EXPECT_EQ(run.status, 3);
    if (c.err.empty()) {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_TRUE(Has(run.err, c.err)) << run.err;
    }
  }
}

TEST_F(ToolRun, SampleSceneIsNamedByAPathThatWorksFromTheWorkingFolder) {
  const std::string sample = std::string(VEK_SOURCE_DIR) + "/examples/data/scene.xml";
  EXPECT_TRUE(Has(Tool("dump").out, "\n" + sample + ": 12 attribute elements\n"));
  // The second change of folder overrides the one that Tool makes, and from there the same scene
  // is named by its short relative path. The output is still found, because its redirections use
  // absolute paths.
  EXPECT_TRUE(Has(Tool("dump", "cd '" VEK_SOURCE_DIR "' && ").out,
                  "\nexamples/data/scene.xml: 12 attribute elements\n"));
}

TEST_F(ToolRun, ThePreviewOfAnyFileNameIsWellFormed) {
  const std::string sample = ReadFile(VEK_SOURCE_DIR "/examples/data/scene.xml");
  // Control characters, bytes that are no UTF-8, an encoded surrogate, U+FFFE, markup.
  const std::string name = "a\x01"
                           "b\x1B[31m\xFF\xC3(\xED\xA0\x80\xEF\xBF\xBE<&>é.xml";
  // The name holds neither a slash nor a single quote, so it is one file name and can stand
  // between single quotes on the command line. The "--" ends the options before it.
  Write(name, sample);
  const ToolOutput run = Tool("preview -- '" + name + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  VEKLightXmlDocument sheet;
  // Parsing the sheet is the real test: XML allows neither most control characters nor U+FFFE, not
  // even as references, so the title has to spell them out as text. Only the markup characters
  // become entities, and the valid é stays.
  ASSERT_EQ(sheet.Parse(run.out.data(), run.out.size()), S_OK) << sheet.GetErrorMessage().ToUtf8();
  EXPECT_TRUE(Has(run.out, "Attribute preview of a\\x01b\\x1B[31m\\xFF\\xC3(\\xED\\xA0\\x80"
                           "\\xEF\\xBF\\xBE&lt;&amp;&gt;é.xml: 12 elements"))
      << run.out.substr(0, 800);
}

// A row keeps a bounded piece of its path and owner's name, so that long names cost a sheet no
// more than short ones; the rows asked for have a bound too.
TEST_F(ToolRun, APreviewHoldsLongNamesAndRowsWithinBounds) {
  const std::string owner(100000, 'o');
  std::string body;
  for (int i = 0; i < 50; ++i) {
    body += "<Object name=\"" + owner + "\"><G xsi:type=\"GeneralAttributes\"/></Object>\n";
  }
  Write("owners.xml", InScene(body));
  const ToolOutput run = Tool("preview owners.xml");
  ASSERT_EQ(run.status, 0) << run.err;
  // The names alone come to 50 times 100,000 bytes, about 5 MB. The sheet stays below 200,000
  // bytes because each row keeps the first 160 characters and an ellipsis.
  EXPECT_LT(run.out.size(), std::size_t{200000});
  EXPECT_TRUE(Has(run.out, std::string(160, 'o') + "\u2026")) << run.out.substr(0, 800);
  VEKLightXmlDocument sheet;
  EXPECT_EQ(sheet.Parse(run.out.data(), run.out.size()), S_OK);
  // The first value is one above the bound, the second is the largest 64-bit number, and the third
  // doesn't fit into 64 bits at all. A conversion that wrapped or was cut short could turn such a
  // value into an allowed number of rows.
  for (const char* rows : {"10001", "18446744073709551615", "99999999999999999999"}) {
    const ToolOutput refused = Tool(std::string("preview --rows ") + rows + " owners.xml");
    EXPECT_EQ(refused.status, 2) << rows;
    EXPECT_TRUE(Has(refused.err, "--rows needs a whole number from 0 to 10000")) << refused.err;
  }
  EXPECT_EQ(Tool("preview --rows 10000 owners.xml").status, 0);
}

// Every colour in use is counted, and the most used of the first few thousand met are drawn:
// a scene of a colour for each element keeps the sheet's memory flat.
TEST_F(ToolRun, APreviewCountsEveryColourAndDrawsTheMostUsedOfTheFirstMet) {
  std::string body;
  for (int i = 0; i < 5000; ++i) {
    // The colour 1,2,3 three times among the first few, then 4999 others once each.
    const int red = i < 3 ? 1 : (i + 10) % 256;
    // From the fourth element on, i + 10 is split into two digits of base 256, so no two elements
    // share a colour: i = 3 gives 13,0,7 and i = 4999 gives 145,19,7. The blue of 7 keeps them
    // apart from 1,2,3. That makes 4,997 single colours and the repeated one, 4,998 in all.
    const int green = i < 3 ? 2 : (i + 10) / 256;
    body += "<L xsi:type=\"LineAttributes\"><Color red=\"" + std::to_string(red) + "\" green=\"" +
            std::to_string(green) + "\" blue=\"" + (i < 3 ? "3" : "7") + "\"/></L>\n";
  }
  Write("colours.xml", InScene(body));
  const ToolOutput run = Tool("preview --rows 0 colours.xml");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "Colours: 4,998 in use, the ")) << run.out.substr(0, 3000);
  // Counting goes on past the first 4,096 colours, but only those compete for being drawn. The
  // colour 1,2,3 is met first and used three times, so it has to be among them.
  EXPECT_TRUE(Has(run.out, " most used of the first 4,096 met (red,green,blue and how many):"))
      << run.out.substr(0, 3000);
  EXPECT_TRUE(Has(run.out, ">1,2,3 (3)</text>")) << run.out.substr(0, 3000);
}

TEST_F(ToolRun, RoundtripAndPreviewListTheSkippedElements) {
  // One element of an unknown type and one line whose thickness is spelled unlike the way the
  // writer puts it. The skipped element is listed after the compared ones, just before the
  // summary, and doesn't change the exit of "equal".
  Write("skipped.xml", InScene("<M xsi:type=\"MeshAttributes\"/>\n"
                               "<L xsi:type=\"LineAttributes\" thickness=\"3.10\"/>"));
  const ToolOutput text = Tool("roundtrip skipped.xml");
  EXPECT_TRUE(Has(text.out, "/Scene/L[1]                               line     equal\n"))
      << text.out;
  EXPECT_TRUE(Has(text.out, "skipped 2:1  /Scene/M[1]: xsi:type \"MeshAttributes\" is no "
                            "attribute type\nround trip: 1 equal, 0 changed, 0 not read, 1 "
                            "element of unknown type skipped\n"))
      << text.out;
  const ToolOutput json = Tool("roundtrip --json skipped.xml");
  EXPECT_TRUE(Has(json.out, "\"path\":\"/Scene/M[1]\",\"skipped\":")) << json.out;
  EXPECT_TRUE(Has(json.out, "\"notRead\":0,\"skipped\":1}\n")) << json.out;
  const ToolOutput preview = Tool("preview skipped.xml");
  EXPECT_TRUE(Has(preview.out, "; refused 0; skipped 1 of unknown type</text>")) << preview.out;
  EXPECT_TRUE(Has(preview.out, "id=\"skipped-1\"")) << preview.out;
  // The line is the only attribute element and sets no colour, so the sheet says so instead of
  // showing an empty list.
  EXPECT_TRUE(Has(preview.out, ">Colours: none in use</text>")) << preview.out;
}

TEST_F(ToolRun, DiffListsChangesAndExitsAsDiffDoes) {
  const std::string line =
      "<L xsi:type=\"LineAttributes\" lineType=\"dashed\" thickness=\"3.10\"/>";
  const std::string point = "<PointAttributes symbol=\"cross\"/>";
  const std::string a =
      Write("a.xml", InScene("<O name=\"a\">" + line + "</O><O>" + point + "</O>"));
  const std::string same =
      Write("same.xml", InScene("<O name=\"a\">" + line + "</O><O>" + point + "</O>"));
  const std::string thinner = Write(
      "thinner.xml", InScene("<O name=\"a\"><L xsi:type=\"LineAttributes\" lineType=\"dashed\" "
                             "thickness=\"3.1\"/></O><O>" +
                             point + "</O>"));
  // The named object is found again wherever it stands, but an unnamed one is matched by its path.
  // Here its point moves from O[2] to O[1] and is listed as added and removed, though its values
  // are the same. With names on both objects, the swapped scene is equal.
  const std::string moved =
      Write("moved.xml", InScene("<O>" + point + "</O><O name=\"a\">" + line + "</O>"));
  const std::string changed = Write(
      "changed.xml", InScene("<O name=\"a\"><L xsi:type=\"LineAttributes\" lineType=\"dotted\" "
                             "thickness=\"3.1\"/></O><O>" +
                             point + "</O>"));
  const std::string named =
      Write("named.xml", InScene("<O name=\"a\">" + line + "</O><O name=\"p\">" + point + "</O>"));
  const std::string swapped = Write(
      "swapped.xml", InScene("<O name=\"p\">" + point + "</O><O name=\"a\">" + line + "</O>"));
  const std::string fewer = Write("fewer.xml", InScene("<O name=\"a\">" + line + "</O>"));
  const std::string broken = Write("broken.xml", InScene("<O>"));
  // One name on two objects: the first of each scene matches the first of the other.
  const std::string dotted = "<L xsi:type=\"LineAttributes\" lineType=\"dotted\"/>";
  // The first of these lines has a thickness and the second has none, so when they trade places
  // the width goes from 62 to unset in one pair and from unset to 62 in the other.
  Write("twice.xml", InScene("<O name=\"t\">" + line + "</O><O name=\"t\">" + dotted + "</O>"));
  Write("twiceSwapped.xml",
        InScene("<O name=\"t\">" + dotted + "</O><O name=\"t\">" + line + "</O>"));
  // A change before a fault further on is written before the error.
  Write("lateBroken.xml",
        InScene("<O name=\"a\">" + dotted + "</O><O>" + point + "</O><O>" + point + "<O>"));
  struct Case {
    std::string arguments;
    int status;
    std::string out; // a part of standard output
    std::string err; // a part of standard error
  };
  const Case cases[] = {
      {"diff a.xml same.xml", 0,
       "a.xml (2 attribute elements) and same.xml (2): 2 equal, 0 changed", ""},
      {"diff a.xml thinner.xml", 0, "2 equal", ""},
      {"diff named.xml swapped.xml", 0, "2 equal", ""},
      {"diff a.xml moved.xml", 1,
       "added    2:4  /Scene/O[1]/PointAttributes[1]  point: symbol=1(cross)\n"
       "removed  2:85  /Scene/O[2]/PointAttributes[1]  point: symbol=1(cross)\n"
       "a.xml (2 attribute elements) and moved.xml (2): 1 equal, 0 changed, 1 added, 1 removed\n",
       ""},
      {"diff a.xml changed.xml", 1,
       "changed  2:13 -> 2:13  /Scene/O[1]/L[1]  line: lineType 3(dashed) -> 2(dotted)\n", ""},
      {"diff changed.xml a.xml --json", 1,
       "\"properties\":[{\"property\":\"lineType\",\"before\":\"2(dotted)\",\"after\":"
       "\"3(dashed)\"}]}",
       ""},
      {"diff a.xml fewer.xml", 1,
       "removed  2:85  /Scene/O[2]/PointAttributes[1]  point: symbol=1(cross)", ""},
      {"diff fewer.xml a.xml", 1,
       "added    2:85  /Scene/O[2]/PointAttributes[1]  point: symbol=1(cross)", ""},
      {"diff - a.xml < a.xml", 0, "- (2 attribute elements) and a.xml (2): 2 equal", ""},
      {"diff a.xml", 2, "", "diff takes two files"},
      {"diff a.xml b.xml c.xml", 2, "", "diff takes two files"},
      {"diff - -", 2, "", "standard input for one file only"},
      {"diff a.xml missing.xml --json", 3, "\"file\":\"missing.xml\",\"status\":3",
       "missing.xml: cannot open"},
      {"diff missing.xml a.xml", 3, "", "missing.xml: cannot open"},
      {"diff a.xml broken.xml", 4, "", "broken.xml: not well-formed XML at line 3"},
      {"diff broken.xml a.xml --json", 4, "\"file\":\"broken.xml\",\"status\":4", ""},
      {"diff twice.xml twiceSwapped.xml", 1,
       "changed  2:13 -> 2:13  /Scene/O[1]/L[1]  line: lineType 3(dashed) -> 2(dotted); width "
       "62(3.1mm) -> unset\n"
       "changed  2:94 -> 2:77  /Scene/O[2]/L[1]  line: lineType 2(dotted) -> 3(dashed); width "
       "unset -> 62(3.1mm)\n",
       ""},
      {"diff a.xml lateBroken.xml", 4,
       "changed  2:13 -> 2:13  /Scene/O[1]/L[1]  line: lineType 3(dashed) -> 2(dotted)",
       "lateBroken.xml: not well-formed XML at line 3"},
      {"help diff", 0, "Usage: vek_attribute_tool diff", ""},
  };
  // The status is 0 for equal scenes, 1 for any change, and 2 or more when the comparison couldn't
  // be made or finished. A change found before a fault is still printed, but the fault decides the
  // status.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ToolOutput run = Tool(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(Has(run.out, c.out)) << run.out;
    EXPECT_TRUE(Has(run.err, c.err)) << run.err;
  }
  (void)named, (void)swapped;
}

TEST(Edit, SetAndWhereAreParsedOrRefusedWithTheReason) {
  struct Case {
    bool set; // --set, else --where
    const char* text;
    const char* refusal; // a part of the message; null when accepted
  };
  // Widths come in steps of 0.05 mm from 0.05 to 3.15. The value 0.37 lies at 7.4 steps, so its
  // neighbours 0.35 and 0.4 are offered, while 0.3504, at 7.008 steps, is taken as 0.35.
  // Conditions take any number for a width, and only opacity and width are accepted with an order;
  // names know just = and !=.
  const Case cases[] = {
      {true, "color=255,0,0", nullptr},
      {true, "color=#FF8000", nullptr},
      {true, "color=256,0,0", "neither R,G,B"},
      {true, "color=1,2", "neither R,G,B"},
      {true, "color=#ff00", "neither R,G,B"},
      {true, "opacity=255", nullptr},
      {true, "opacity=256", "not a whole number 0..255"},
      {true, "opacity=-1", "not a whole number 0..255"},
      {true, "lineType=dotDashed", nullptr},
      {true, "lineType=Dashed", "names no line type"},
      {true, "width=0.35", nullptr},
      {true, "width=3.15", nullptr},
      {true, "width=0.3504", nullptr},
      {true, "width=0.37", "the nearest are 0.35 and 0.4"},
      {true, "width=9", "the nearest is 3.15"},
      {true, "width=0", "the nearest is 0.05"},
      {true, "width=thin", "not a number"},
      {true, "symbol=star", nullptr},
      {true, "symbol=circle", "names no symbol"},
      {true, "visible=false", nullptr},
      {true, "selectable=no", "neither true nor false"},
      {true, "colour=1,2,3", "unknown property colour"},
      {true, "color", "PROPERTY=VALUE"},
      {false, "kind=line", nullptr},
      {false, "kind=curve", "none of general"},
      {false, "object=base*", nullptr},
      {false, "path=/Scene/*", nullptr},
      {false, "width>0.5", nullptr},
      {false, "width<=x", "not a number"},
      {false, "opacity<128", nullptr},
      {false, "lineType<dashed", "takes only = and !="},
      {false, "symbol!=dot", nullptr},
      {false, "color=#ff0000", nullptr},
      {false, "visible=maybe", "neither true nor false"},
      {false, "size=3", "unknown property size"},
      {false, "width~3", "PROPERTY=VALUE"},
  };
  for (const Case& c : cases) {
    // Plan and message are new for each case, so that neither a condition nor a refusal of an
    // earlier case can affect the next one.
    VEKEditPlan plan;
    std::string message;
    const bool ok =
        c.set ? VEKParseSet(c.text, plan, message) : VEKParseWhere(c.text, plan, message);
    EXPECT_EQ(ok, c.refusal == nullptr) << c.text << ": " << message;
    if (c.refusal != nullptr) {
      EXPECT_NE(message.find(c.refusal), std::string::npos) << c.text << ": " << message;
    }
  }
}

TEST(Edit, ConditionsSelectByKindPlaceAndValueAsRead) {
  // Each condition against the sample's elements: the paths it selects.
  const std::string sample = ReadFile(VEK_SOURCE_DIR "/examples/data/scene.xml");
  struct Case {
    const char* where;
    std::vector<std::string> paths;
  };
  // Widths are compared in millimetres and colours as numbers: #dc9600 is 220,150,0. In a path
  // pattern the brackets have to be escaped, because [3] would mean the single character 3.
  const Case cases[] = {
      {"lineType=dashed", {"/Scene/Object[2]/LineAttributes[1]"}},
      {"width>0.35", {"/Scene/Object[1]/LineAttributes[1]"}},
      {"width<=0.25", {"/Scene/Object[4]/LineAttributes[1]", "/Scene/Object[5]/LineAttributes[1]"}},
      {"opacity<160", {"/Scene/Object[2]/SurfaceAttributes[1]"}},
      {"color=#dc9600", {"/Scene/Object[6]/PointAttributes[1]"}},
      {"symbol=dot", {"/Scene/Object[6]/PointAttributes[3]"}},
      {"visible=false", {}},
      {"selectable=false", {"/Scene/Object[1]/GeneralAttributes[1]"}},
      {"object=*line",
       {"/Scene/Object[4]/LineAttributes[1]", "/Scene/Object[5]/LineAttributes[1]"}},
      {"path=*/Object\\[3\\]/*",
       {"/Scene/Object[3]/GeneralAttributes[1]", "/Scene/Object[3]/LineAttributes[1]"}},
  };
  for (const Case& c : cases) {
    VEKEditPlan plan;
    std::string message;
    ASSERT_TRUE(VEKParseWhere(c.where, plan, message)) << message;
    std::vector<std::string> selected;
    VEKSceneReader reader;
    // Paths have to be asked for before the reading starts. Both the path conditions and the
    // comparison of the selected elements depend on them.
    reader.SetPaths(true);
    reader.OpenText("t.xml", sample);
    VEKSceneElement element;
    while (reader.Next(element)) {
      const VEKReadout readout = VEKReadElement(element.kind, *element.element);
      if (VEKEditMatches(plan, element, readout)) {
        selected.push_back(element.path);
      }
    }
    EXPECT_EQ(selected, c.paths) << c.where;
  }
}

// The names in `folder`, sorted, each followed by a blank.
std::string Listing(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      // Only the two entries for the folder itself and its parent are left out. Hidden files stay
      // in the listing, so a temporary file left behind under a name with a dot shows up too.
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        names.push_back(entry->d_name);
      }
    }
    closedir(dir);
  }
  // readdir promises no order, and the tests compare the listing as one string. A folder that
  // can't be opened gives an empty listing.
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) {
    text += name + " ";
  }
  return text;
}

TEST_F(ToolRun, EditWritesTheSceneWithOnlyTheChangedElementsNew) {
  const std::string sample = ReadFile(VEK_SOURCE_DIR "/examples/data/scene.xml");
  const std::string scene = Write("scene.xml", sample);
  // The README's example: the dashed line turns red, and nothing else changes.
  ToolOutput run = Tool("edit scene.xml --set color=255,0,0 --where lineType=dashed -o red.xml");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  std::string expected = sample;
  const std::string old = "<Color red=\"200\" green=\"40\" blue=\"10\"/>";
  // The expected scene is the sample with that one tag exchanged. Comparing it byte for byte shows
  // that blanks, comments and the other elements have come through untouched.
  expected.replace(expected.find(old), old.size(), "<Color red=\"255\" green=\"0\" blue=\"0\"/>");
  EXPECT_EQ(ReadFile(dir_ + "/red.xml"), expected);
  // Without -o the scene goes to standard output; standard input is read as well.
  run = Tool("edit - --set color=255,0,0 --where lineType=dashed < scene.xml");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, expected);
  // Nothing to change: the same bytes.
  run = Tool("edit scene.xml --set symbol=star --where kind=line");
  // The condition selects the lines, but a line has no symbol to set. Selected elements without a
  // real change are copied as they are.
  EXPECT_EQ(run.out, sample);

  // A dry run lists old -> new and writes nothing.
  run = Tool("edit scene.xml --set width=0.5 --where 'object=centre*' --dry-run -o x.xml");
  // The two options contradict each other, one asking for a file and the other for none, so the
  // run is refused with the status for wrong arguments. The listing at the end of the test shows
  // that x.xml wasn't made.
  EXPECT_EQ(run.status, 2);
  run = Tool("edit scene.xml --set width=0.5 --where 'object=centre*' --dry-run");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "28:5 /Scene/Object[4]/LineAttributes[1] line: color=0,128,60 opacity=160 "
                     "lineType=dotDashed width=0.25 -> color=0,128,60 opacity=160 "
                     "lineType=dotDashed width=0.5\n"
                     "scene.xml: 12 attribute elements, 1 would change\n");
  EXPECT_EQ(ReadFile(scene), sample);

  // In place, with the scene's permission bits and no file left beside it.
  ASSERT_EQ(chmod(scene.c_str(), 0640), 0);
  run = Tool("edit scene.xml --set color=255,0,0 --where lineType=dashed --in-place --json");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "\"before\":{\"color\":[200,40,10],\"lineType\":\"dashed\","
                           "\"width\":0.35},\"after\":{\"color\":[255,0,0],"))
      << run.out;
  EXPECT_EQ(ReadFile(scene), expected);
  struct stat status {};
  ASSERT_EQ(stat(scene.c_str(), &status), 0);
  // The mode set above differs from what a new file usually gets, so a scene replaced by a new
  // file without its bits being carried over would be noticed. The mask leaves out the file type.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing(dir_), "err out red.xml scene.xml ");
}

// A line at every level of a deep scene: dump gives each a path of at most 64 steps, and a
// path shortened so, its brackets escaped, still picks out its element for edit here (each
// depth leaves out another count of steps), as the step that marks it picks out all of them.
TEST_F(ToolRun, ShortenedPathsOfADeepSceneAreBoundedAndStillSelect) {
  const int levels = 100;
  std::string body;
  for (int i = 0; i < levels; ++i) {
    body += "<Object><LineAttributes xsi:type=\"LineAttributes\" thickness=\"0.5\"/>";
  }
  for (int i = 0; i < levels; ++i) {
    body += "</Object>";
  }
  Write("deep.xml", InScene(body));
  ToolOutput run = Tool("dump deep.xml --json");
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> paths;
  for (std::size_t at = run.out.find("\"path\":\""); at != std::string::npos;
       at = run.out.find("\"path\":\"", at + 1)) {
    // The eight characters of "path":" are skipped, and the path ends at the next quote. That
    // works because none of the names in this scene holds a quote or an escape.
    const std::size_t from = at + 8;
    paths.push_back(run.out.substr(from, run.out.find('"', from) - from));
  }
  ASSERT_EQ(paths.size(), static_cast<std::size_t>(levels));
  for (const std::string& path : paths) {
    EXPECT_LE(std::count(path.begin(), path.end(), '/'), 64) << path;
  }
  // The element at level d has d + 2 steps: past 64 from the 63rd level on, 39 left out at
  // the 100th.
  const std::string deepest = paths.back();
  // The hundredth line has 102 steps: the scene, 100 objects and the line itself. Of the 64 steps
  // allowed, one is the marker, so 63 are kept and 39 left out.
  EXPECT_TRUE(Has(deepest, "/Object[1]/...39/Object[1]/")) << deepest;
  std::string glob;
  for (const char c : deepest) {
    // In a pattern [1] would match the character 1 without its brackets, so a path copied from the
    // report selects its element only with each bracket escaped.
    glob += c == '[' || c == ']' ? std::string("\\") + c : std::string(1, c);
  }
  run = Tool("edit deep.xml --set width=0.7 --where 'path=" + glob + "' --dry-run");
  EXPECT_EQ(run.status, 0) << run.err;
  // A single match among 100 lines shows that the shortened paths are still distinct here, since
  // the number in the marker differs from depth to depth.
  EXPECT_TRUE(Has(run.out, "deep.xml: 100 attribute elements, 1 would change")) << run.out;
  EXPECT_TRUE(Has(run.out, " " + deepest + " line: ")) << run.out;
  run = Tool("edit deep.xml --set width=0.7 --where 'path=*/...[0-9]*' --dry-run");
  // Paths are shortened from level 63 on, where there are 65 steps. Levels 63 to 100 make 38
  // lines, and the pattern with the marker picks out all of them.
  EXPECT_TRUE(Has(run.out, "deep.xml: 100 attribute elements, 38 would change")) << run.out;
}

TEST_F(ToolRun, EditInPlaceLeavesTheSceneAsItWasOnAnyFailure) {
  const std::string sample = ReadFile(VEK_SOURCE_DIR "/examples/data/scene.xml");
  // The line element exists only in the entity's text, and the body holds nothing but a reference
  // to it. There is no tag at its place in the scene that could be exchanged, so the edit ends
  // with a status of its own, 5.
  const std::string entity =
      "<!DOCTYPE Scene [<!ENTITY l \"<L xsi:type='LineAttributes'/>\">]>" + InScene("&l;");
  Write("scene.xml", sample);
  Write("late.xml", sample + "<late/>");
  Write("entity.xml", entity);
  // Stands for an output file from an earlier run. An edit that fails halfway must leave it as it
  // was, which is why its content is compared after the runs.
  Write("kept.xml", "kept");
  struct Case {
    std::string arguments;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"edit late.xml --set color=1,2,3 --in-place", 4, "late.xml: not well-formed XML at line 47"},
      {"edit late.xml --set color=1,2,3 -o new.xml", 4, "late.xml: not well-formed XML"},
      // A file size limit stands in for a full disk: the write fails with EFBIG.
      {"edit scene.xml --set color=1,2,3 --in-place", 3, "File too large"},
      {"edit late.xml --set color=1,2,3 -o kept.xml", 4, "late.xml: not well-formed XML"},
      {"edit entity.xml --set color=1,2,3 --in-place", 5,
       "cannot be rewritten in place: it comes from an entity's replacement text"},
      {"edit scene.xml --set color=1,2,3 -o /dev/full", 3, "No space left on device"},
      {"edit scene.xml --set color=1,2,3 -o scene.xml", 2, "use --in-place"},
      {"edit - --set color=1,2,3 --in-place", 2, "--in-place needs a FILE"},
      {"edit scene.xml --set color=1,2,3 --in-place -o x.xml", 2,
       "--in-place goes with neither -o nor --dry-run"},
      {"edit scene.xml --where kind=line", 2, "edit needs at least one --set"},
      {"edit scene.xml --set color=1,2,3 --json", 2, "--json needs -o, --in-place or --dry-run"},
      {"edit scene.xml --set width=0.37", 2, "the nearest are 0.35 and 0.4"},
      {"dump scene.xml --set color=1,2,3", 2, "are for edit"},
      {"edit missing.xml --set color=1,2,3 --in-place", 3, "missing.xml: cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // A limit of one block (the sample is larger), with the signal it would raise ignored.
    const bool full = Has(c.err, "too large");
    // An ignored signal stays ignored in the program that the shell starts, so a write over the
    // limit returns an error that the tool can report, where the signal would have ended it. The
    // limit belongs to the shell of this one run and doesn't reach the others.
    const ToolOutput run = Tool(c.arguments, full ? "trap '' XFSZ; ulimit -f 1; " : "");
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(Has(run.err, c.err)) << run.err;
  }
  // The files are looked at after all the cases have run, so damage done by any one of them shows
  // here. That includes late.xml, where the fault is found only after each element has been read
  // and could have been changed.
  EXPECT_EQ(ReadFile(dir_ + "/scene.xml"), sample);
  EXPECT_EQ(ReadFile(dir_ + "/late.xml"), sample + "<late/>");
  EXPECT_EQ(ReadFile(dir_ + "/entity.xml"), entity);
  EXPECT_EQ(ReadFile(dir_ + "/kept.xml"), "kept");
  // Nothing but the scenes, the kept file and the runs' own out and err: no half scene.
  EXPECT_EQ(Listing(dir_), "entity.xml err kept.xml late.xml out scene.xml ");

  // A refused element is copied as it is, and told.
  const std::string refused =
      InScene("<S xsi:type=\"SurfaceAttributes\"><Material/></S><L xsi:type=\"LineAttributes\"/>");
  Write("refused.xml", refused);
  const ToolOutput run = Tool("edit refused.xml --set color=1,2,3 -o out.xml");
  // Status 1 tells of the refused element, but the output is complete: the refused one is copied
  // byte for byte and the line after it is changed. An element that is rewritten comes from the
  // writer as a whole, which is why it now names a line type that it didn't have before.
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(Has(run.err, "surface reader refused the element: E_NOTIMPL")) << run.err;
  EXPECT_TRUE(Has(ReadFile(dir_ + "/out.xml"),
                  "<S xsi:type=\"SurfaceAttributes\"><Material/></S>"
                  "<L xsi:type=\"LineAttributes\" lineType=\"solid\"><Color red=\"1\""));
}

TEST_F(ToolRun, EditInPlaceInAFolderItMayNotWriteInLeavesTheScene) {
  // Root may write in any folder: as root the tool runs as the user nobody, when setpriv is
  // there to make it so.
  std::string as;
  if (geteuid() == 0) {
    if (access("/usr/bin/setpriv", X_OK) != 0) {
      GTEST_SKIP() << "root may write in any folder, and there is no setpriv to run as nobody";
    }
    as = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ";
    // mkdtemp makes a folder that only its owner may enter. The files out and err are still opened
    // by the shell, which runs as root, so only the tool itself has lost its rights.
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0); // nobody looks up the scene from here
    // A build in a folder that nobody may not enter (a root's home) cannot be run so.
    const std::string probe =
        "cd '" + dir_ + "' && " + as + "'" + VEK_TOOL_PATH + "' --version >/dev/null 2>&1";
    // A trial run with --version finds out whether the program can be started at all as that user.
    // Without it, a failed start would look like a wrong exit status of the edit.
    if (std::system(probe.c_str()) != 0) {
      GTEST_SKIP() << "root may write in any folder, and nobody cannot run this build";
    }
  }
  const std::string sample = ReadFile(VEK_SOURCE_DIR "/examples/data/scene.xml");
  const std::string folder = dir_ + "/locked";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string locked = folder + "/scene.xml";
  std::ofstream(locked, std::ios::binary) << sample;
  // The scene has to be in place before the folder loses its write permission. For an ordinary
  // user the scene file itself stays writable, so the refusal expected below can come only from
  // the folder.
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  const std::string command = "cd '" + dir_ + "' && " + as + "'" + VEK_TOOL_PATH +
                              "' edit locked/scene.xml --set color=1,2,3 --in-place >'" + dir_ +
                              "/out' 2>'" + dir_ + "/err'";
  const int status = std::system(command.c_str());
  ToolOutput denied;
  denied.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  denied.err = ReadFile(dir_ + "/err");
  EXPECT_EQ(denied.status, 3);
  EXPECT_TRUE(Has(denied.err, "Permission denied")) << denied.err;
  EXPECT_EQ(ReadFile(locked), sample);
  EXPECT_EQ(Listing(folder), "scene.xml ");
  // Without write permission on the folder, TearDown couldn't remove the scene inside it when run
  // as an ordinary user. The checks before this are all EXPECTs, so this line is reached even when
  // one of them fails.
  chmod(folder.c_str(), 0755);
}

} // namespace
