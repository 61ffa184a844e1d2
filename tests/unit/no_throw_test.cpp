// SPDX-License-Identifier: MIT
// No exception leaves a converter: whatever the record or the element throws comes back as
// E_OUTOFMEMORY (std::bad_alloc and its kin) or E_FAIL (anything else), for all eight members.
#include "VEKConverters.h"
#include "VEKElementDouble.h"
#include "VEKOrvoBaseServices.h"
#include "VEKOrvoLightServices.h"
#include "VEKRecordDouble.h"

#include <gtest/gtest.h>

#include <iterator>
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
const FaultRow FAULTS_S[] = {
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

using Member = VEKElementMember;

// Operations of the two element doubles, as bits.
unsigned Bit(Member member) {
  return 1u << static_cast<unsigned>(member);
}

// An element hook that throws `fault` from `operation`, counting the throws.
VEKElementHook ThrowOn(Member operation, Fault fault, int& throws) {
  return [operation, fault, &throws](const VEKElementCall& call) {
    if (call.member == operation) {
      ++throws;
      Raise(fault);
    }
  };
}

// A record hook that throws `fault` from every getter (or every setter), counting the throws.
VEKRecordDouble::Hook ThrowFrom(bool getters, Fault fault, int& throws) {
  return [getters, fault, &throws](const VEKRecordCall& call) {
    if (call.IsGetter() == getters) {
      ++throws;
      Raise(fault);
    }
  };
}

// For each entry of CONVERTERS_S: the element operations its writer makes with its full kind,
// and those its reader makes on an element with a colour child (the child's own attributes are
// read by the platform's colour reader, through the same double).
struct Operations {
  unsigned writer;
  unsigned reader;
};
const unsigned WRITES_S = Bit(Member::SET_TAG_NAME) | Bit(Member::SET_ATTRIBUTE);
const unsigned ALL_READS_S = Bit(Member::GET_FIRST_CHILD_POSITION) | Bit(Member::GET_NEXT_CHILD) |
                             Bit(Member::GET_TAG_NAME) | Bit(Member::GET_ATTRIBUTE);
const Operations OPERATIONS_S[] = {
    {WRITES_S, Bit(Member::GET_ATTRIBUTE)},           // general
    {WRITES_S | Bit(Member::ADD_CHILD), ALL_READS_S}, // surface
    {WRITES_S | Bit(Member::ADD_CHILD), ALL_READS_S}, // line
    {WRITES_S | Bit(Member::ADD_CHILD), ALL_READS_S}, // point
};
static_assert(std::size(OPERATIONS_S) == std::size(CONVERTERS_S), "one row a converter pair");

const Member ALL_OPERATIONS_S[] = {Member::SET_TAG_NAME,   Member::SET_ATTRIBUTE,
                                   Member::ADD_CHILD,      Member::GET_FIRST_CHILD_POSITION,
                                   Member::GET_NEXT_CHILD, Member::GET_TAG_NAME,
                                   Member::GET_ATTRIBUTE};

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
  for (const VEKConverterPair& converter : CONVERTERS_S) {
    for (const FaultRow& fault : FAULTS_S) {
      SCOPED_TRACE(std::string(converter.name) + ", " + fault.label);
      int throws = 0;
      VEKRecordDouble record = VEKFullRecordDouble();
      record.hook = ThrowFrom(true, fault.fault, throws);
      VEKLightXmlElement element;
      EXPECT_EQ(converter.write(record, converter.fullKind, "A", element), fault.expected);
      EXPECT_EQ(throws, 1);
    }
  }
}

TEST(NoThrowWriters, AThrowingElementBecomesAResult) {
  for (std::size_t c = 0; c < std::size(CONVERTERS_S); ++c) {
    const VEKConverterPair& converter = CONVERTERS_S[c];
    for (const Member operation : ALL_OPERATIONS_S) {
      if ((OPERATIONS_S[c].writer & Bit(operation)) == 0) {
        continue;
      }
      for (const FaultRow& fault : FAULTS_S) {
        SCOPED_TRACE(std::string(converter.name) + ", " + VEKElementCall{operation}.Name() + ", " +
                     fault.label);
        int throws = 0;
        VEKRecordDouble record = VEKFullRecordDouble();
        VEKElementDouble element;
        element.hook = ThrowOn(operation, fault.fault, throws);
        EXPECT_EQ(converter.write(record, converter.fullKind, "A", element), fault.expected);
        EXPECT_EQ(throws, 1);
      }
    }
  }
}

TEST(NoThrowReaders, AThrowingSetterBecomesAResult) {
  for (const VEKConverterPair& converter : CONVERTERS_S) {
    for (const FaultRow& fault : FAULTS_S) {
      SCOPED_TRACE(std::string(converter.name) + ", " + fault.label);
      VEKFakeElement color(Text(COLOR_S).c_str(), FullColor());
      VEKFakeElement element("A", ElementAttributes());
      element.children = {&color};
      int throws = 0;
      VEKRecordDouble record = VEKFullRecordDouble();
      record.hook = ThrowFrom(false, fault.fault, throws);
      EXPECT_EQ(converter.read(&element, record), fault.expected);
      EXPECT_EQ(throws, 1);
    }
  }
}

TEST(NoThrowReaders, AThrowingElementBecomesAResult) {
  for (std::size_t c = 0; c < std::size(CONVERTERS_S); ++c) {
    const VEKConverterPair& converter = CONVERTERS_S[c];
    for (const Member operation : ALL_OPERATIONS_S) {
      if ((OPERATIONS_S[c].reader & Bit(operation)) == 0) {
        continue;
      }
      for (const FaultRow& fault : FAULTS_S) {
        SCOPED_TRACE(std::string(converter.name) + ", " + VEKElementCall{operation}.Name() + ", " +
                     fault.label);
        int throws = 0;
        VEKFakeElement color(Text(COLOR_S).c_str(), FullColor());
        VEKFakeElement element("A", ElementAttributes());
        element.children = {&color};
        color.hook = element.hook = ThrowOn(operation, fault.fault, throws);
        VEKRecordDouble record = VEKFullRecordDouble();
        EXPECT_EQ(converter.read(&element, record), fault.expected);
        EXPECT_EQ(throws, 1);
      }
    }
  }
}
