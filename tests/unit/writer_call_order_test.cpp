// SPDX-License-Identifier: MIT
// The order of a writer's calls across the record and the element together, for every kind a
// writer acts on: a caller's record or element may depend on it (a record read lazily, an
// element streamed as it is built), and neither double's own log shows the interleaving.
#include "VEKConverters.h"
#include "VEKElementDouble.h"
#include "VEKRecordDouble.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::ElementsAreArray;

namespace {

using Calls = std::vector<std::string>;

// Every call of one write, record and element in one log, from a record that gives everything.
Calls Interleaved(const VEKConverterPair& converter, int kind) {
  Calls log;
  VEKRecordDouble record = VEKFullRecordDouble();
  record.hook = [&](const VEKRecordCall& call) { log.push_back("record." + call.Text()); };
  VEKElementDouble element;
  element.hook = [&](const VEKElementCall& call) { log.push_back("element." + call.Text()); };
  converter.write(record, kind, "A", element);
  return log;
}

struct Order {
  int converter; // index into CONVERTERS_S
  int kind;
  Calls calls;
};

// The general writer asks each state just before writing it; the surface writer and kind 5 of
// the line writer ask everything before the element is touched; kinds 2 and 3 of the line writer
// ask each item just before writing it.
const Order ORDERS_S[] = {
    {0,
     0,
     {"element.SetTagName(A)", "element.SetAttribute(xsi:type=GeneralAttributes)",
      "record.GetShowAttr", "element.SetAttribute(visible=true)", "record.GetPickAttr",
      "element.SetAttribute(selectable=true)"}},
    {1,
     1,
     {"record.GetColor(0,0,0)", "record.GetOpacity(255)", "element.SetTagName(A)",
      "element.SetAttribute(xsi:type=SurfaceAttributes)",
      "element.AddChild(Color red=10 green=20 blue=30 alpha=128)"}},
    {1,
     5,
     {"record.GetInheritance(0,0)", "record.GetInheritance(1,0)", "record.GetColor(0,0,0)",
      "record.GetOpacity(255)", "element.SetTagName(A)",
      "element.SetAttribute(xsi:type=SurfaceAttributes)",
      "element.AddChild(Color red=10 green=20 blue=30 alpha=128)"}},
    {2,
     2,
     {"element.SetTagName(A)", "element.SetAttribute(xsi:type=LineAttributes)",
      "record.GetColor(0,0,0)", "record.GetOpacity(255)",
      "element.AddChild(Color red=10 green=20 blue=30 alpha=128)", "record.GetLineType",
      "element.SetAttribute(lineType=dotted)", "record.GetWidth",
      "element.SetAttribute(thickness=0.25)"}},
    {2,
     3,
     {"element.SetTagName(A)", "element.SetAttribute(xsi:type=LineAttributes)",
      "record.GetColor(0,0,0)", "record.GetOpacity(255)",
      "element.AddChild(Color red=10 green=20 blue=30 alpha=128)", "record.GetLineType",
      "element.SetAttribute(lineType=dotted)", "record.GetWidth",
      "element.SetAttribute(thickness=0.25)"}},
    {2,
     5,
     {"record.GetInheritance(3,0)", "record.GetInheritance(4,0)", "record.GetLineType",
      "record.GetWidth", "element.SetTagName(A)", "element.SetAttribute(xsi:type=LineAttributes)",
      "element.SetAttribute(lineType=dotted)", "element.SetAttribute(thickness=0.25)"}},
    {3,
     4,
     {"element.SetTagName(A)", "record.GetColor(0,0,0)",
      "element.AddChild(Color red=10 green=20 blue=30)", "record.GetSymbolType",
      "element.SetAttribute(symbol=star)"}},
};

} // namespace

TEST(WriterCallOrder, RecordAndElementCallsComeInTheirOrder) {
  for (const Order& order : ORDERS_S) {
    const VEKConverterPair& converter = CONVERTERS_S[order.converter];
    EXPECT_THAT(Interleaved(converter, order.kind), ElementsAreArray(order.calls))
        << converter.name << " writer, kind " << order.kind;
  }
}
