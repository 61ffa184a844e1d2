// SPDX-License-Identifier: MIT
// No exception leaves a converter: whatever the record or the element throws comes back as
// E_OUTOFMEMORY (std::bad_alloc and its kin) or E_FAIL (anything else), for all eight members.
#include "VEKOrvoBaseServices.h"
#include "VEKOrvoLightServices.h"
#include "VEKTestDoubles.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Text(const VEKUnicodeString& text) {
  return text.ToUtf8();
}

// What a double throws, and the result the converter must turn it into.
enum class Fault { BadAlloc, BadArrayNewLength, RuntimeError, Int };

struct FaultRow {
  Fault fault;
  HRESULT expected;
  const char* label;
};
const FaultRow FAULTS[] = {
    {Fault::BadAlloc, E_OUTOFMEMORY, "std::bad_alloc"},
    {Fault::BadArrayNewLength, E_OUTOFMEMORY, "std::bad_array_new_length"},
    {Fault::RuntimeError, E_FAIL, "std::runtime_error"},
    {Fault::Int, E_FAIL, "int"},
};

[[noreturn]] void Raise(Fault fault) {
  switch (fault) {
  case Fault::BadAlloc:
    throw std::bad_alloc();
  case Fault::BadArrayNewLength:
    throw std::bad_array_new_length();
  case Fault::RuntimeError:
    throw std::runtime_error("thrown by a test double");
  case Fault::Int:
    throw 42;
  }
  throw 0;
}

// A record that holds everything a converter could ask for and throws from its getters or from
// its setters, counting the throws.
class ThrowingRecord : public VEKScriptedRecord {
public:
  ThrowingRecord(Fault fault, bool getters, bool setters)
      : fault_(fault), getters_(getters), setters_(setters) {
    GiveColor(10, 20, 30);
    GiveOpacity(128);
    GiveLineType(2);
    GiveWidth(5);
    GiveSymbol(7);
    GiveShow(0);
    GivePick(1);
    for (int type = 0; type < 8; ++type) {
      GiveInheritance(type, 1);
    }
  }

  HRESULT GetColor(unsigned int& r, unsigned int& g, unsigned int& b) const override {
    Get();
    return VEKScriptedRecord::GetColor(r, g, b);
  }
  HRESULT GetOpacity(unsigned int& alpha) const override {
    Get();
    return VEKScriptedRecord::GetOpacity(alpha);
  }
  HRESULT GetLineType(unsigned int& code) const override {
    Get();
    return VEKScriptedRecord::GetLineType(code);
  }
  HRESULT GetWidth(unsigned int& index) const override {
    Get();
    return VEKScriptedRecord::GetWidth(index);
  }
  HRESULT GetSymbolType(VEKSymbolType& code) const override {
    Get();
    return VEKScriptedRecord::GetSymbolType(code);
  }
  HRESULT GetShowAttr(VEKShowAttribut& state) const override {
    Get();
    return VEKScriptedRecord::GetShowAttr(state);
  }
  HRESULT GetPickAttr(VEKPickAttribut& state) const override {
    Get();
    return VEKScriptedRecord::GetPickAttr(state);
  }
  HRESULT GetInheritance(VEKVisPropertyType type, unsigned int& flag) const override {
    Get();
    return VEKScriptedRecord::GetInheritance(type, flag);
  }
  HRESULT SetColor(unsigned int r, unsigned int g, unsigned int b, int mode) override {
    Set();
    return VEKScriptedRecord::SetColor(r, g, b, mode);
  }
  HRESULT ResetColor() override {
    Set();
    return VEKScriptedRecord::ResetColor();
  }
  HRESULT SetOpacity(unsigned int alpha, int mode) override {
    Set();
    return VEKScriptedRecord::SetOpacity(alpha, mode);
  }
  HRESULT SetLineType(unsigned int code, int mode) override {
    Set();
    return VEKScriptedRecord::SetLineType(code, mode);
  }
  HRESULT SetWidth(unsigned int index, int mode) override {
    Set();
    return VEKScriptedRecord::SetWidth(index, mode);
  }
  HRESULT SetSymbol(unsigned int code) override {
    Set();
    return VEKScriptedRecord::SetSymbol(code);
  }
  HRESULT SetShowAttr(VEKShowAttribut state) override {
    Set();
    return VEKScriptedRecord::SetShowAttr(state);
  }
  HRESULT SetPickAttr(VEKPickAttribut state) override {
    Set();
    return VEKScriptedRecord::SetPickAttr(state);
  }

  mutable int throws = 0;

private:
  void Get() const { Maybe(getters_); }
  void Set() const { Maybe(setters_); }
  void Maybe(bool armed) const {
    if (armed) {
      ++throws;
      Raise(fault_);
    }
  }

  Fault fault_;
  bool getters_;
  bool setters_;
};

// Operations of the two element doubles, as bits.
enum : unsigned {
  SET_TAG_NAME = 1u << 0,
  SET_ATTRIBUTE = 1u << 1,
  ADD_CHILD = 1u << 2,
  GET_FIRST_CHILD_POSITION = 1u << 3,
  GET_NEXT_CHILD = 1u << 4,
  GET_TAG_NAME = 1u << 5,
  GET_ATTRIBUTE = 1u << 6,
};

const char* OperationName(unsigned operation) {
  switch (operation) {
  case SET_TAG_NAME:
    return "SetTagName";
  case SET_ATTRIBUTE:
    return "SetAttribute";
  case ADD_CHILD:
    return "AddChild";
  case GET_FIRST_CHILD_POSITION:
    return "GetFirstChildPosition";
  case GET_NEXT_CHILD:
    return "GetNextChild";
  case GET_TAG_NAME:
    return "GetTagName";
  default:
    return "GetAttribute";
  }
}

// A writable element whose `operation` throws (after it has been logged).
class ThrowingElement : public VEKRecordingElement {
public:
  ThrowingElement(Fault fault, unsigned operation) : fault_(fault), operation_(operation) {}

  HRESULT SetTagName(const VEKUnicodeString& name) override {
    Maybe(SET_TAG_NAME);
    return VEKRecordingElement::SetTagName(name);
  }
  HRESULT SetAttribute(const VEKUnicodeString& attributeName,
                       const VEKUnicodeString& value) override {
    Maybe(SET_ATTRIBUTE);
    return VEKRecordingElement::SetAttribute(attributeName, value);
  }
  HRESULT AddChild(VEKLightXmlElement& child) override {
    Maybe(ADD_CHILD);
    return VEKRecordingElement::AddChild(child);
  }

  int throws = 0;

private:
  void Maybe(unsigned operation) {
    if (operation == operation_) {
      ++throws;
      Raise(fault_);
    }
  }

  Fault fault_;
  unsigned operation_;
};

// A parsed element whose `operation` throws; the throws of its children count in `*throws`.
class ThrowingFakeElement : public VEKFakeElement {
public:
  ThrowingFakeElement(const char* tag, std::vector<std::pair<std::string, std::string>> attrs,
                      Fault fault, unsigned operation, int* throws)
      : VEKFakeElement(tag, std::move(attrs)), fault_(fault), operation_(operation),
        throws_(throws) {}

  ChildPosition GetFirstChildPosition() const override {
    Maybe(GET_FIRST_CHILD_POSITION);
    return VEKFakeElement::GetFirstChildPosition();
  }
  VEKLightXmlElementItf* GetNextChild(ChildPosition& position) const override {
    Maybe(GET_NEXT_CHILD);
    return VEKFakeElement::GetNextChild(position);
  }
  const VEKUnicodeString& GetTagName() const override {
    Maybe(GET_TAG_NAME);
    return VEKFakeElement::GetTagName();
  }
  const VEKUnicodeString& GetAttribute(const VEKUnicodeString& attributeName) const override {
    Maybe(GET_ATTRIBUTE);
    return VEKFakeElement::GetAttribute(attributeName);
  }

private:
  void Maybe(unsigned operation) const {
    if (operation == operation_) {
      ++*throws_;
      Raise(fault_);
    }
  }

  Fault fault_;
  unsigned operation_;
  int* throws_;
};

using WriterCall = HRESULT (*)(VEKVisPropertiesValues&, int, const VEKUnicodeString&,
                               VEKLightXmlElement&);
using ReaderCall = HRESULT (*)(VEKLightXmlElementItf*, VEKVisPropertiesValues&);

// Each writer with the kind that makes it ask the record and fill the element, and the element
// operations it then makes.
struct WriterRow {
  const char* name;
  WriterCall call;
  int kind;
  unsigned operations;
};
const WriterRow WRITERS[] = {
    {"general", &VEKOrvoGeneratorServices::CreateOrvoGeneralAttributes, 0,
     SET_TAG_NAME | SET_ATTRIBUTE},
    {"surface", &VEKOrvoGeneratorServices::CreateOrvoSurfaceAttributes, 1,
     SET_TAG_NAME | SET_ATTRIBUTE | ADD_CHILD},
    {"line", &VEKOrvoGeneratorServices::CreateOrvoLineAttributes, 2,
     SET_TAG_NAME | SET_ATTRIBUTE | ADD_CHILD},
    {"point", &VEKOrvoGeneratorServices::CreateOrvoPointAttributes, 4,
     SET_TAG_NAME | SET_ATTRIBUTE | ADD_CHILD},
};

// Each reader with the operations it makes on an element that has a colour child (the child's
// own attributes are read by the platform's colour reader, through the same double).
struct ReaderRow {
  const char* name;
  ReaderCall call;
  unsigned operations;
};
const unsigned ALL_READS = GET_FIRST_CHILD_POSITION | GET_NEXT_CHILD | GET_TAG_NAME | GET_ATTRIBUTE;
const ReaderRow READERS[] = {
    {"general", &VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes, GET_ATTRIBUTE},
    {"surface", &VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes, ALL_READS},
    {"line", &VEKOrvoTranslatorServices::TranslateOrvoLineAttributes, ALL_READS},
    {"point", &VEKOrvoTranslatorServices::TranslateOrvoPointAttributes, ALL_READS},
};

const unsigned ALL_OPERATIONS[] = {
    SET_TAG_NAME,   SET_ATTRIBUTE, ADD_CHILD,    GET_FIRST_CHILD_POSITION,
    GET_NEXT_CHILD, GET_TAG_NAME,  GET_ATTRIBUTE};

std::vector<std::pair<std::string, std::string>> FullColor() {
  return {{Text(RED_S), "10"}, {Text(GREEN_S), "20"}, {Text(BLUE_S), "30"}, {Text(ALPHA_S), "128"}};
}

std::vector<std::pair<std::string, std::string>> ElementAttributes() {
  return {{Text(VISIBLE_S), Text(FALSE_S)},
          {Text(LINE_TYPE_S), Text(DASHED_S)},
          {Text(THICKNESS_S), "0.5"},
          {Text(SYMBOL_TYPE_S), Text(STAR_S)}};
}

} // namespace

TEST(NoThrowWriters, AThrowingGetterBecomesAResult) {
  for (const WriterRow& writer : WRITERS) {
    for (const FaultRow& fault : FAULTS) {
      SCOPED_TRACE(std::string(writer.name) + ", " + fault.label);
      ThrowingRecord record(fault.fault, true, false);
      VEKLightXmlElement element;
      EXPECT_EQ(writer.call(record, writer.kind, "A", element), fault.expected);
      EXPECT_EQ(record.throws, 1);
    }
  }
}

TEST(NoThrowWriters, AThrowingElementBecomesAResult) {
  for (const WriterRow& writer : WRITERS) {
    for (const unsigned operation : ALL_OPERATIONS) {
      if ((writer.operations & operation) == 0) {
        continue;
      }
      for (const FaultRow& fault : FAULTS) {
        SCOPED_TRACE(std::string(writer.name) + ", " + OperationName(operation) + ", " +
                     fault.label);
        ThrowingRecord record(fault.fault, false, false);
        ThrowingElement element(fault.fault, operation);
        EXPECT_EQ(writer.call(record, writer.kind, "A", element), fault.expected);
        EXPECT_EQ(element.throws, 1);
      }
    }
  }
}

TEST(NoThrowReaders, AThrowingSetterBecomesAResult) {
  for (const ReaderRow& reader : READERS) {
    for (const FaultRow& fault : FAULTS) {
      SCOPED_TRACE(std::string(reader.name) + ", " + fault.label);
      VEKFakeElement color(Text(COLOR_S).c_str(), FullColor());
      VEKFakeElement element("A", ElementAttributes());
      element.children = {&color};
      ThrowingRecord record(fault.fault, false, true);
      EXPECT_EQ(reader.call(&element, record), fault.expected);
      EXPECT_EQ(record.throws, 1);
    }
  }
}

TEST(NoThrowReaders, AThrowingElementBecomesAResult) {
  for (const ReaderRow& reader : READERS) {
    for (const unsigned operation : ALL_OPERATIONS) {
      if ((reader.operations & operation) == 0) {
        continue;
      }
      for (const FaultRow& fault : FAULTS) {
        SCOPED_TRACE(std::string(reader.name) + ", " + OperationName(operation) + ", " +
                     fault.label);
        int throws = 0;
        ThrowingFakeElement color(Text(COLOR_S).c_str(), FullColor(), fault.fault, operation,
                                  &throws);
        ThrowingFakeElement element("A", ElementAttributes(), fault.fault, operation, &throws);
        element.children = {&color};
        ThrowingRecord record(fault.fault, false, false);
        EXPECT_EQ(reader.call(&element, record), fault.expected);
        EXPECT_EQ(throws, 1);
      }
    }
  }
}
