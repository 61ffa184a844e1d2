// SPDX-License-Identifier: MIT
// Allocation failure sweep. Every path of every converter (each kind, each reader case), and
// XML parsing and writing, and the scene writer, runs with its 1st, 2nd, 3rd ... allocation failing
// until a run needs fewer allocations than the one that would fail. Each run must give
// E_OUTOFMEMORY (converters) or std::bad_alloc (platform XML functions, by design; the scene writer
// gives E_OUTOFMEMORY), or complete exactly as without a failure; never crash or throw out of a
// converter; and free every block it allocated. A stream reader or a document whose read failed
// so then reads a second document as a new one does.
//
// Allocations are those of the replaced global operator new (every form) and of pugixml, whose
// malloc-based allocation functions this program (only) routes to the same failing allocator.
#include "VEKFailingAllocator.h"

#include "VEKConverters.h"
#include "VEKDescribe.h"
#include "VEKElementDouble.h"
#include "VEKElementTree.h"
#include "VEKLightXmlDocument.h"
#include "VEKOrvoBaseServices.h"
#include "VEKOrvoLightServices.h"
#include "VEKRecordDouble.h"
#include "VEKRecordSnapshot.h"
#include "VEKSceneWriter.h"
#include "VEKXmlStreamReader.h"
#include "VEKXmlStreamWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// What one run left behind: the result, a description of everything it changed, and the
// allocation figures.
struct Outcome {
  HRESULT result = S_OK;
  bool threw = false;             // a std::bad_alloc came out (platform XML functions only)
  std::string state;              // element, record or tree as the run left it
  std::vector<std::string> steps; // element states after each completed operation (writers)
  std::size_t allocations = 0;    // attempted while armed
  bool failed = false;            // the armed failure happened
};

// A run of one case with the n-th allocation failing (0: none fails).
using Run = std::function<Outcome(std::size_t)>;

// Sweeps `run` from the first allocation on; gives the number of failure points tried.
// Each run destroys everything it made before it returns, so that a block allocated during the
// call and still live afterwards is a leak.
std::size_t Sweep(const std::string& label, const Run& run, bool stepsArePrefixes) {
  const Outcome expected = run(0);
  EXPECT_FALSE(expected.failed) << label;
  EXPECT_EQ(VEKArmedBlocksLive(), 0u) << label << ": leak without any failure";
  std::size_t points = 0;
  for (std::size_t n = 1;; ++n) {
    const Outcome got = run(n);
    ++points;
    EXPECT_EQ(VEKArmedBlocksLive(), 0u) << label << ", allocation " << n << " failing: leak";
    if (!got.failed) {
      // Fewer than n allocations: the call completed, as without any failure.
      EXPECT_EQ(got.allocations, expected.allocations) << label;
      EXPECT_EQ(got.result, expected.result) << label;
      EXPECT_EQ(got.state, expected.state) << label;
      break;
    }
    const bool outOfMemory = got.threw || got.result == E_OUTOFMEMORY;
    if (!outOfMemory) {
      // The failure was absorbed: the result must still be the right one.
      EXPECT_EQ(got.result, expected.result) << label << ", allocation " << n << " failing";
      EXPECT_EQ(got.state, expected.state) << label << ", allocation " << n << " failing";
    } else if (stepsArePrefixes) {
      // The element holds what was set before the failing operation, and nothing else.
      EXPECT_LE(got.steps.size(), expected.steps.size()) << label << ", allocation " << n;
      for (std::size_t i = 0; i < got.steps.size() && i < expected.steps.size(); ++i) {
        EXPECT_EQ(got.steps[i], expected.steps[i]) << label << ", allocation " << n;
      }
      EXPECT_EQ(got.state, got.steps.empty() ? std::string() : got.steps.back())
          << label << ", allocation " << n;
    }
    if (n > 100000) {
      ADD_FAILURE() << label << ": the sweep does not end";
      break;
    }
  }
  return points;
}

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hr));
  return text;
}

std::string DescribeCalls(const VEKRecordDouble& record) {
  std::string out;
  for (const std::string& call : record.calls) {
    out += call + ";";
  }
  return out;
}

// An element that notes its own state after every operation that completed. The notes are
// made with allocations paused, so that they do not change what is swept; it logs no calls.
struct SteppingElement {
  SteppingElement() {
    element.logs = false;
    element.done = [this](const VEKElementCall&) {
      VEKAllocationPause pause;
      steps.push_back(VEKDescribe(element));
    };
  }
  SteppingElement(const SteppingElement&) = delete;
  SteppingElement& operator=(const SteppingElement&) = delete;

  VEKElementDouble element;
  std::vector<std::string> steps;
};

void SetFlags(VEKVisPropertiesValues& record, unsigned color, unsigned opacity, unsigned lineType,
              unsigned width) {
  record.SetInheritance(VEK_PROPERTY_COLOR, color);
  record.SetInheritance(VEK_PROPERTY_OPACITY, opacity);
  record.SetInheritance(VEK_PROPERTY_LINE_TYPE, lineType);
  record.SetInheritance(VEK_PROPERTY_WIDTH, width);
}

// Records that reach every branch of the writers.
std::vector<std::pair<std::string, VEKVisPropertiesValues>> Records() {
  std::vector<std::pair<std::string, VEKVisPropertiesValues>> records;
  VEKVisPropertiesValues full;
  full.SetColor(10, 20, 30, 0);
  full.SetOpacity(128, 0);
  full.SetLineType(3, 0);
  full.SetWidth(7, 0);
  full.SetSymbol(VEK_SYMBOL_STAR);
  full.SetShowAttr(VEK_NO_SHOW);
  full.SetPickAttr(VEK_NO_PICK);
  SetFlags(full, 1, 1, 1, 1);
  records.emplace_back("full", full);

  VEKVisPropertiesValues defaults;
  defaults.SetColor(200, 100, 0, 0);
  defaults.SetOpacity(255, 0);
  defaults.SetLineType(9, 0);
  defaults.SetWidth(70, 0);
  defaults.SetSymbol(6);
  defaults.SetShowAttr(VEK_SHOW);
  defaults.SetPickAttr(VEK_PICK);
  SetFlags(defaults, 1, 0, 2, 1);
  records.emplace_back("defaults", defaults);

  VEKVisPropertiesValues opacityOnly;
  opacityOnly.SetOpacity(40, 0);
  opacityOnly.SetWidth(40, 0);
  SetFlags(opacityOnly, 0, 1, 0, 1);
  records.emplace_back("opacity only", opacityOnly);

  VEKVisPropertiesValues refused;
  refused.SetColor(300, 0, 0, 0);
  refused.SetOpacity(999, 0);
  refused.SetLineType(2, 0);
  refused.SetSymbol(VEK_SYMBOL_CROSS);
  SetFlags(refused, 1, 1, 1, 0);
  records.emplace_back("refused colour", refused);

  records.emplace_back("empty", VEKVisPropertiesValues());
  return records;
}

const int KINDS_S[] = {-1, 0, 1, 2, 3, 4, 5, 6};
// A short name fits in the string's own buffer; a long one allocates.
const char* const NAMES_S[] = {"Pt", "GraphicAttributesOfTheDisplayedLine"};

// Runs `write` into `element` with the n-th allocation failing; the state is the element as the
// run left it.
Outcome RunWriterInto(VEKElementDouble& element, VEKWriter write, VEKVisPropertiesValues& record,
                      int kind, const VEKUnicodeString& name, std::size_t failAt) {
  Outcome outcome;
  bool escaped = false;
  VEKArmAllocationFailure(failAt);
  try {
    outcome.result = write(record, kind, name, element);
  } catch (...) {
    escaped = true;
  }
  outcome.allocations = VEKDisarmAllocationFailure();
  outcome.failed = VEKAllocationFailed();
  EXPECT_FALSE(escaped) << "an exception left a writer";
  outcome.state = VEKDescribe(element);
  if (outcome.failed) {
    EXPECT_TRUE(outcome.result == E_OUTOFMEMORY) << Hex(outcome.result);
  }
  return outcome;
}

// The same into an element that notes its state after each operation.
Outcome RunWriter(VEKWriter write, VEKVisPropertiesValues& record, int kind,
                  const VEKUnicodeString& name, std::size_t failAt) {
  SteppingElement stepping;
  Outcome outcome = RunWriterInto(stepping.element, write, record, kind, name, failAt);
  outcome.steps = std::move(stepping.steps);
  return outcome;
}

// The same into an element that logs every call it receives, so that each element operation of
// a writer can fail.
Outcome RunWriterOnRecordingElement(VEKWriter write, VEKVisPropertiesValues& record, int kind,
                                    const VEKUnicodeString& name, std::size_t failAt) {
  VEKElementDouble element;
  Outcome outcome = RunWriterInto(element, write, record, kind, name, failAt);
  for (const std::string& call : element.calls) {
    outcome.state += " | " + call;
  }
  return outcome;
}

// The reader inputs, one text for each path of the readers.
const char* const READER_TEXTS_S[] = {
    "<General xsi:type='GeneralAttributes' visible='false' selectable='false'/>",
    "<Surface xsi:type='SurfaceAttributes'><Other/><Color red='10' green='20' blue='30' "
    "alpha='128'/></Surface>",
    "<Surface><MaterialId/><Color red='1' green='2' blue='3'/></Surface>",
    "<Surface><Color alpha='7'/></Surface>",
    "<Line xsi:type='LineAttributes' lineType='phantom' thickness='0.35'><Color red='1' "
    "green='2' blue='3' alpha='4'/></Line>",
    "<Line lineType='nonsense' thickness='abc'><Color alpha='4'/></Line>",
    "<Point symbol='coincident'><Color red='5' green='6' blue='7'/><Color red='8'/></Point>",
    "<Any><Color red='x'/></Any>",
    "<Empty/>",
};

template <typename Record>
Outcome RunReader(VEKReader read, VEKLightXmlElementItf* element, Record& record,
                  std::size_t failAt) {
  Outcome outcome;
  bool escaped = false;
  VEKArmAllocationFailure(failAt);
  try {
    outcome.result = read(element, record);
  } catch (...) {
    escaped = true;
  }
  outcome.allocations = VEKDisarmAllocationFailure();
  outcome.failed = VEKAllocationFailed();
  EXPECT_FALSE(escaped) << "an exception left a reader";
  if (outcome.failed) {
    EXPECT_TRUE(outcome.result == E_OUTOFMEMORY) << Hex(outcome.result);
  }
  return outcome;
}

// XML texts for the parser: every reader input, a larger scene, and refused texts.
std::vector<std::string> XmlTexts() {
  std::vector<std::string> texts(std::begin(READER_TEXTS_S), std::end(READER_TEXTS_S));
  std::string scene = "<?xml version='1.0' encoding='UTF-8'?>\n<!-- scene -->\n<Scene name='";
  scene += std::string(200, 'n') + "' note='&lt;&amp;&#233;&#x1F600;'>";
  for (int i = 0; i < 30; ++i) {
    scene += "<Node id='" + std::to_string(i) + "'><Line lineType='dashed' thickness='0." +
             std::to_string(i) + "'><Color red='1' green='2' blue='3'/></Line><![CDATA[x]]></Node>";
  }
  scene += "</Scene>";
  texts.push_back(scene);
  texts.push_back("<a><b></a>");
  texts.push_back("<a b='1' b='2'/>");
  texts.push_back("");
  return texts;
}

Outcome RunParse(const std::string& text, bool reuse, std::size_t failAt) {
  Outcome outcome;
  VEKLightXmlDocument document;
  if (reuse) {
    EXPECT_EQ(document.Parse(VEKUnicodeString("<Old a='1'><Child/></Old>")), S_OK);
  }
  VEKArmAllocationFailure(failAt);
  try {
    outcome.result = document.Parse(text.data(), text.size());
  } catch (const std::bad_alloc&) {
    outcome.threw = true;
  }
  outcome.allocations = VEKDisarmAllocationFailure();
  outcome.failed = VEKAllocationFailed();
  if (outcome.threw) {
    // No partial tree, and no earlier one, is left behind.
    EXPECT_EQ(document.GetRoot(), nullptr) << "allocation " << failAt << " failing";
    outcome.state = "bad_alloc";
  } else {
    outcome.state = Hex(outcome.result) + " " + document.GetErrorMessage().ToUtf8() + " " +
                    std::to_string(document.GetErrorOffset()) + " " +
                    (document.GetRoot() != nullptr ? VEKDescribe(*document.GetRoot()) : "");
  }
  if (outcome.failed && !outcome.threw) {
    ADD_FAILURE() << "a failed allocation went unreported by Parse";
  }
  return outcome;
}

// A stream read of `text`: opening it gives E_OUTOFMEMORY when its room cannot be had and never
// throws; reading on throws std::bad_alloc, as documented.
Outcome RunStreamRead(const std::string& text, std::size_t failAt) {
  Outcome outcome;
  std::string seen;
  {
    VEKXmlStreamReader reader;
    reader.SetDepth(0);
    VEKArmAllocationFailure(failAt);
    try {
      outcome.result = reader.OpenText(text.data(), text.size());
    } catch (const std::bad_alloc&) {
      ADD_FAILURE() << "OpenText threw, allocation " << failAt << " failing";
      outcome.threw = true;
    }
    try {
      const VEKLightXmlParsedElement* element = nullptr;
      while (outcome.result == S_OK && reader.Next(element) == S_OK) {
        VEKAllocationPause pause;
        seen += VEKDescribe(*element);
      }
    } catch (const std::bad_alloc&) {
      outcome.threw = true;
    }
    if (outcome.result == E_OUTOFMEMORY) {
      EXPECT_EQ(reader.GetErrorCode(), VEKXmlError::OUT_OF_MEMORY);
      const VEKLightXmlParsedElement* element = nullptr;
      EXPECT_EQ(reader.Next(element), E_INVALIDARG) << "nothing is open";
    }
  }
  outcome.allocations = VEKDisarmAllocationFailure();
  outcome.failed = VEKAllocationFailed();
  outcome.state = outcome.threw ? "bad_alloc" : Hex(outcome.result) + " " + seen;
  return outcome;
}

Outcome RunWrite(const VEKLightXmlElement& tree, unsigned flags, std::size_t failAt) {
  Outcome outcome;
  std::string text = "what was there";
  VEKArmAllocationFailure(failAt);
  try {
    outcome.result = VEKWriteXml(tree, text, flags);
  } catch (const std::bad_alloc&) {
    outcome.threw = true;
  }
  outcome.allocations = VEKDisarmAllocationFailure();
  outcome.failed = VEKAllocationFailed();
  if (outcome.threw) {
    EXPECT_EQ(text, "what was there") << "allocation " << failAt << " failing";
    outcome.state = "bad_alloc";
  } else {
    outcome.state = Hex(outcome.result) + " " + text;
  }
  if (outcome.failed && !outcome.threw) {
    ADD_FAILURE() << "a failed allocation went unreported by VEKWriteXml";
  }
  return outcome;
}

// Everything a read to the end gives: each element handed out with its ancestors and places, the
// references skipped, and how the read ended.
std::string ReadAll(VEKXmlStreamReader& reader) {
  std::string out;
  const VEKLightXmlParsedElement* element = nullptr;
  HRESULT result = S_OK;
  while ((result = reader.Next(element)) == S_OK) {
    for (std::size_t i = 0; i < reader.GetAncestorCount(); ++i) {
      out += "^" + VEKDescribeHead(*reader.GetAncestor(i)) + "\n";
    }
    out += VEKDescribeSubtree(*element);
    for (std::size_t i = 0; const VEKXmlSkippedEntity* entity = reader.GetSkippedEntity(i); ++i) {
      out += std::string("skipped ") + entity->name.ToUtf8() + "@" +
             std::to_string(entity->place.offset) + "\n";
    }
  }
  const VEKXmlPlace place = reader.GetErrorPlace();
  return out + Hex(result) + " " + reader.GetErrorMessage().ToUtf8() + " at " +
         std::to_string(place.offset) + " " + std::to_string(place.line) + ":" +
         std::to_string(place.column);
}

// A parse as text: the result, the message and place of a failure, the tree and the count of
// skipped references.
std::string ParseAll(VEKLightXmlDocument& document, const std::string& text) {
  const HRESULT result = document.Parse(text.data(), text.size());
  const VEKXmlPlace place = document.GetErrorPlace();
  return Hex(result) + " " + document.GetErrorMessage().ToUtf8() + " at " +
         std::to_string(place.line) + ":" + std::to_string(place.column) + " skipped " +
         std::to_string(document.GetSkippedEntityCount()) + "\n" +
         (document.GetRoot() != nullptr ? VEKDescribeSubtree(*document.GetRoot()) : "");
}

// The stream writer on `tree`: the root with its first `kept` children begun, the other
// children appended, the root ended. A call that throws is made again once allocations no longer
// fail, and the document must come out whole, as VEKWriteXml writes it.
Outcome RunStreamWrite(const VEKLightXmlElement& tree, unsigned flags, int kept,
                       std::size_t failAt) {
  Outcome outcome;
  VEKLightXmlElement head;
  head.SetTagName(tree.GetTagName());
  for (int i = 0; i < tree.GetAttributeCount(); ++i) {
    head.SetAttribute(tree.GetAttributeName(i), tree.GetAttributeValue(i));
  }
  for (int i = 0; i < kept && i < tree.GetChildCount(); ++i) {
    VEKLightXmlElement child = *tree.GetChild(i);
    head.AddChild(child);
  }
  std::string text;
  std::vector<HRESULT> results;
  {
    VEKXmlStreamWriter writer;
    const auto call = [&](int step) {
      if (step == -2) {
        return writer.OpenString(text, flags);
      }
      if (step == -1) {
        return writer.BeginRoot(head);
      }
      return step < tree.GetChildCount() ? writer.Append(*tree.GetChild(step)) : writer.EndRoot();
    };
    // Open, begin, then append the children not kept and end (the step past the last child).
    std::vector<int> steps = {-2, -1};
    for (int step = std::min(kept, tree.GetChildCount()); step <= tree.GetChildCount(); ++step) {
      steps.push_back(step);
    }
    results.reserve(steps.size());
    VEKArmAllocationFailure(failAt);
    for (const int step : steps) {
      try {
        results.push_back(call(step));
      } catch (const std::bad_alloc&) {
        outcome.threw = true;
        outcome.allocations = VEKDisarmAllocationFailure();
        results.push_back(call(step));
      }
    }
    if (!outcome.threw) {
      outcome.allocations = VEKDisarmAllocationFailure();
    }
    outcome.failed = VEKAllocationFailed();
  }
  for (const HRESULT result : results) {
    outcome.state += Hex(result) + " ";
  }
  outcome.state += text;
  std::string whole;
  EXPECT_EQ(VEKWriteXml(tree, whole, flags), S_OK);
  EXPECT_EQ(text, whole) << "allocation " << failAt << " failing";
  if (outcome.failed && !outcome.threw) {
    ADD_FAILURE() << "a failed allocation went unreported by the stream writer";
  }
  return outcome;
}

// A scene written by the scene writer: an object holding an attribute element of each kind
// and a child, and an element appended. A call that gives E_OUTOFMEMORY is made again once
// allocations no longer fail, and the scene must come out whole, as when nothing fails (the
// module's writers absorb some failures on their own).
Outcome RunSceneWrite(unsigned flags, std::size_t failAt) {
  VEKVisPropertiesValues record;
  record.SetColor(200, 40, 10, 0);
  record.SetOpacity(128, 0);
  record.SetLineType(3, 0);
  record.SetWidth(7, 0);
  record.SetSymbol(VEK_SYMBOL_STAR);
  VEKLightXmlElement child;
  child.SetTagName("Mesh");
  child.SetAttribute("points", std::string(40, 'p').c_str());
  // The texts are made before the sweep is armed: their conversion is the caller's, not the
  // writer's.
  const VEKUnicodeString name("a rather long object name, past any inline room");
  const VEKUnicodeString layer("layer");
  const VEKUnicodeString layerName("a rather long layer name as well");
  const VEKUnicodeString look("Look");
  std::string text;
  VEKSceneWriter writer;
  const std::vector<std::function<HRESULT()>> steps = {
      [&] { return writer.OpenString(text, flags); },
      [&] { return writer.BeginScene(); },
      [&] { return writer.BeginObject(name, "Object"); },
      [&] { return writer.SetObjectAttribute(layer, layerName); },
      [&] { return writer.AddAttributes(VEKAttributeKind::General, record); },
      [&] { return writer.AddAttributes(VEKAttributeKind::Surface, record); },
      [&] { return writer.AddAttributes(VEKAttributeKind::Line, record, look); },
      [&] { return writer.AddAttributes(VEKAttributeKind::Point, record); },
      [&] { return writer.AddChild(child); },
      [&] { return writer.EndObject(); },
      [&] { return writer.Append(child); },
      [&] { return writer.EndScene(); },
  };
  Outcome outcome;
  std::vector<HRESULT> results;
  results.reserve(steps.size());
  bool disarmed = false;
  VEKArmAllocationFailure(failAt);
  for (const auto& step : steps) {
    HRESULT result = step();
    if (result == E_OUTOFMEMORY && !disarmed) {
      outcome.result = E_OUTOFMEMORY;
      outcome.allocations = VEKDisarmAllocationFailure();
      disarmed = true;
      result = step();
    }
    results.push_back(result);
  }
  if (!disarmed) {
    outcome.allocations = VEKDisarmAllocationFailure();
  }
  outcome.failed = VEKAllocationFailed();
  for (const HRESULT result : results) {
    outcome.state += Hex(result) + " ";
  }
  outcome.state += text;
  return outcome;
}

} // namespace

TEST(AllocationFailure, EveryWriterPathOfEveryKind) {
  std::size_t points = 0;
  std::size_t cases = 0;
  for (const VEKConverterPair& writer : CONVERTERS_S) {
    for (int kind : KINDS_S) {
      for (const char* nameText : NAMES_S) {
        const VEKUnicodeString name(nameText);
        for (auto& record : Records()) {
          const std::string label = std::string(writer.name) + " writer, kind " +
                                    std::to_string(kind) + ", " + record.first + " record";
          points += Sweep(
              label,
              [&](std::size_t failAt) {
                VEKVisPropertiesValues copy(record.second);
                return RunWriter(writer.write, copy, kind, name, failAt);
              },
              true);
          points += Sweep(
              label + ", recording element",
              [&](std::size_t failAt) {
                VEKVisPropertiesValues copy(record.second);
                return RunWriterOnRecordingElement(writer.write, copy, kind, name, failAt);
              },
              false);
          cases += 2;
        }
        const std::string label = std::string(writer.name) + " writer, kind " +
                                  std::to_string(kind) + ", scripted record";
        points += Sweep(
            label,
            [&](std::size_t failAt) {
              // Every getter answers and logs the call, so that the record itself allocates.
              VEKRecordDouble record = VEKFullRecordDouble();
              Outcome outcome = RunWriter(writer.write, record, kind, name, failAt);
              outcome.state += " | " + DescribeCalls(record);
              return outcome;
            },
            false);
        ++cases;
      }
    }
  }
  std::printf("writers: %zu cases, %zu allocation failure points swept\n", cases, points);
  // The sweep reaches allocations (a colour child, a long text); short texts and the first
  // attributes of an element live inside it, so that many paths allocate nothing.
  EXPECT_GT(points, cases);
}

TEST(AllocationFailure, EveryReaderCase) {
  std::size_t points = 0;
  std::size_t cases = 0;
  for (const char* text : READER_TEXTS_S) {
    VEKLightXmlDocument document;
    ASSERT_EQ(document.Parse(VEKUnicodeString(text)), S_OK) << text;
    VEKLightXmlElement written;
    VEKCopyTree(*document.GetRoot(), written);
    // Fake elements remember what was read from them, so each run makes its own.
    const std::function<VEKLightXmlElementItf*(std::deque<VEKFakeElement>&)> forms[] = {
        [&](std::deque<VEKFakeElement>&) -> VEKLightXmlElementItf* { return document.GetRoot(); },
        [&](std::deque<VEKFakeElement>&) -> VEKLightXmlElementItf* { return &written; },
        [&](std::deque<VEKFakeElement>& store) -> VEKLightXmlElementItf* {
          return VEKFakeTree(*document.GetRoot(), store);
        }};
    const char* const formNames[] = {"parsed", "written", "fake"};
    for (const VEKConverterPair& reader : CONVERTERS_S) {
      for (int form = 0; form < 3; ++form) {
        const std::string label =
            std::string(reader.name) + " reader, " + formNames[form] + " element " + text;
        points += Sweep(
            label,
            [&](std::size_t failAt) {
              std::deque<VEKFakeElement> store;
              VEKLightXmlElementItf* element = forms[form](store);
              VEKVisPropertiesValues record;
              Outcome outcome = RunReader(reader.read, element, record, failAt);
              outcome.state = Hex(outcome.result) + " " + VEKRecordSnapshot::Of(record).ToString();
              return outcome;
            },
            false);
        points += Sweep(
            label + ", scripted record",
            [&](std::size_t failAt) {
              std::deque<VEKFakeElement> store;
              VEKLightXmlElementItf* element = forms[form](store);
              VEKRecordDouble record;
              Outcome outcome = RunReader(reader.read, element, record, failAt);
              outcome.state = Hex(outcome.result) + " " + DescribeCalls(record);
              return outcome;
            },
            false);
        cases += 2;
      }
    }
  }
  std::printf("readers: %zu cases, %zu allocation failure points swept\n", cases, points);
  EXPECT_GT(points, cases);
}

TEST(AllocationFailure, XmlParseAndWrite) {
  std::size_t points = 0;
  std::size_t cases = 0;
  for (const std::string& text : XmlTexts()) {
    for (bool reuse : {false, true}) {
      points += Sweep(
          "parse " + text + (reuse ? " into a used document" : ""),
          [&](std::size_t failAt) { return RunParse(text, reuse, failAt); }, false);
      ++cases;
    }
    points += Sweep(
        "stream read " + text, [&](std::size_t failAt) { return RunStreamRead(text, failAt); },
        false);
    ++cases;
    VEKLightXmlDocument document;
    if (document.Parse(text.data(), text.size()) != S_OK) {
      continue;
    }
    VEKLightXmlElement tree;
    VEKCopyTree(*document.GetRoot(), tree);
    for (unsigned flags = 0; flags < 4; ++flags) {
      points += Sweep(
          "write " + text + " with flags " + std::to_string(flags),
          [&](std::size_t failAt) { return RunWrite(tree, flags, failAt); }, false);
      ++cases;
      points += Sweep(
          "stream " + text + " with flags " + std::to_string(flags),
          [&](std::size_t failAt) { return RunStreamWrite(tree, flags, 1, failAt); }, false);
      ++cases;
    }
  }
  // A document of a few hundred KiB, flushed on the way into its string: by BeginRoot with all
  // its children, or by the first Append after an empty root, or along many appends.
  VEKLightXmlElement group;
  group.SetTagName("Group");
  for (int i = 0; i < 3000; ++i) {
    VEKLightXmlElement line;
    line.SetTagName("Line");
    line.SetAttribute("thickness", std::to_string(i).c_str());
    line.SetAttribute("lineType", "dashed&dotted");
    group.AddChild(line);
  }
  VEKLightXmlElement large;
  large.SetTagName("Scene");
  large.AddChild(group);
  large.AddChild(group);
  for (unsigned flags = 0; flags < 4; flags += 3) {
    for (const int kept : {0, 2}) {
      points += Sweep(
          "stream a large scene, " + std::to_string(kept) + " children begun, flags " +
              std::to_string(flags),
          [&](std::size_t failAt) { return RunStreamWrite(large, flags, kept, failAt); }, false);
      ++cases;
    }
    points += Sweep(
        "stream many small trees, flags " + std::to_string(flags),
        [&](std::size_t failAt) { return RunStreamWrite(group, flags, 0, failAt); }, false);
    ++cases;
  }
  std::printf("XML: %zu cases, %zu allocation failure points swept\n", cases, points);
  EXPECT_GT(points, 2 * cases);
}

TEST(AllocationFailure, SceneWriter) {
  std::size_t points = 0;
  std::string whole;
  for (const unsigned flags : {0u, 3u}) {
    points += Sweep(
        "scene writer, flags " + std::to_string(flags),
        [flags, &whole](std::size_t failAt) {
          Outcome outcome = RunSceneWrite(flags, failAt);
          if (failAt == 0) {
            whole = outcome.state;
          }
          // Every call made again after the failure succeeded, and the scene is whole.
          EXPECT_EQ(outcome.state, whole) << "allocation " << failAt << " failing";
          return outcome;
        },
        false);
  }
  std::printf("scene writer: %zu allocation failure points swept\n", points);
  EXPECT_GT(points, 20u);
}

// A stream reader or a document that ran out of memory at any allocation of a first document,
// read in small chunks, then reads a second document as a new one does: nothing of the first is
// kept (entities, attribute lists, the standalone declaration, the external subset, skipped
// references, names, the encoding, places).
TEST(AllocationFailure, AReaderReadingAgainKeepsNothingOfTheDocumentThatFailed) {
  std::string scene = "<?xml version='1.0' encoding='ISO-8859-1' standalone='yes'?>\n"
                      "<!DOCTYPE r [<!ENTITY e 'v'><!ENTITY % p '<!ATTLIST c n NMTOKENS #IMPLIED>'>"
                      "%p;<!ATTLIST r d CDATA 'def'>]>\n<r>";
  for (int i = 0; i < 20; ++i) {
    scene += "<c n=' a  b ' v='&e;\xE9'><x" + std::to_string(i) + "/></c>\n";
  }
  scene += "</r>";
  const std::string firsts[] = {
      scene,
      "<!DOCTYPE r SYSTEM 'r' [<!ENTITY % q SYSTEM 'q'>%q;<!ENTITY f 'w'>]>"
      "<r><c a='&u;'/><c b='&f;'/><c>&u;</c></r>",
  };
  const std::string seconds[] = {
      "<r>\n<c a='&e;'/></r>",
      "<r><c n=' a  b ' x='caf\xC3\xA9'/></r>",
      "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'v'>\">%p;]><r><c a='&e;'/></r>",
      "<!DOCTYPE r [<!ENTITY f 'x'>]><r><c a='&f;'/>&u;</r>",
      "<!DOCTYPE r SYSTEM 'r'><r>\n<c a='&v;'/><x0/></r>",
  };
  constexpr std::size_t CHUNK_S = 16;
  std::vector<std::string> streamed;
  std::vector<std::string> parsed;
  for (const std::string& second : seconds) {
    VEKXmlStreamReader reader;
    reader.SetChunkSize(CHUNK_S);
    reader.OpenText(second.data(), second.size());
    streamed.push_back(ReadAll(reader));
    VEKLightXmlDocument document;
    parsed.push_back(ParseAll(document, second));
  }
  std::size_t points = 0;
  for (const std::string& first : firsts) {
    points += Sweep(
        "stream read again after " + first,
        [&](std::size_t failAt) {
          Outcome outcome;
          VEKXmlStreamReader reader;
          reader.SetChunkSize(CHUNK_S);
          reader.OpenText(first.data(), first.size());
          const VEKLightXmlParsedElement* element = nullptr;
          HRESULT result = S_OK;
          VEKArmAllocationFailure(failAt);
          try {
            while ((result = reader.Next(element)) == S_OK) {
            }
          } catch (const std::bad_alloc&) {
            outcome.threw = true;
          }
          outcome.allocations = VEKDisarmAllocationFailure();
          outcome.failed = VEKAllocationFailed();
          outcome.state = outcome.threw ? "bad_alloc" : Hex(result);
          for (std::size_t i = 0; i < std::size(seconds); ++i) {
            reader.OpenText(seconds[i].data(), seconds[i].size());
            EXPECT_EQ(ReadAll(reader), streamed[i]) << "allocation " << failAt << " failing";
          }
          return outcome;
        },
        false);
    points += Sweep(
        "parse again after " + first,
        [&](std::size_t failAt) {
          Outcome outcome;
          VEKLightXmlDocument document;
          VEKArmAllocationFailure(failAt);
          try {
            outcome.result = document.Parse(first.data(), first.size());
          } catch (const std::bad_alloc&) {
            outcome.threw = true;
          }
          outcome.allocations = VEKDisarmAllocationFailure();
          outcome.failed = VEKAllocationFailed();
          outcome.state = outcome.threw ? "bad_alloc" : Hex(outcome.result);
          for (std::size_t i = 0; i < std::size(seconds); ++i) {
            EXPECT_EQ(ParseAll(document, seconds[i]), parsed[i])
                << "allocation " << failAt << " failing";
          }
          return outcome;
        },
        false);
  }
  std::printf("reading again: %zu allocation failure points swept\n", points);
  EXPECT_GT(points, 100u);
}

int main(int argc, char** argv) {
  VEKRoutePugixmlAllocations();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
