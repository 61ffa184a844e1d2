// SPDX-License-Identifier: MIT
// XML text -> parsed document -> each of the four readers on every element of the tree.
// Checks that every result is one the reader documents, that a failing reader sets nothing, and
// that every code a reader sets lies in its range. The parsed tree must also write back as XML
// text that parses to the same tree.
#include "VEKFuzzSupport.h"

#include "VEKConverters.h"
#include "VEKElementTree.h"
#include "VEKLightXmlDocument.h"
#include "VEKOrvoBaseServices.h"
#include "VEKOrvoLightServices.h"
#include "VEKRecordDouble.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Member = VEKRecordMember;

// The result of `read` on `element`, and the calls it made on the record; a reader that fails
// has made none.
HRESULT Read(VEKReader read, VEKLightXmlElementItf* element, std::vector<VEKRecordCall>& calls) {
  VEKRecordDouble record;
  record.hook = [&calls](const VEKRecordCall& call) { calls.push_back(call); };
  const HRESULT hr = read(element, record);
  VEK_FUZZ_CHECK(hr == S_OK || calls.empty());
  return hr;
}

bool IsSymbolCode(unsigned int code) {
  return (code >= 1 && code <= 5) || (code >= 7 && code <= 9);
}

bool Is(const std::vector<VEKRecordCall>& calls, std::size_t i, Member member) {
  return i < calls.size() && calls[i].member == member;
}

// Argument `n` of a call, and its trailing mode argument.
std::int64_t Arg(const VEKRecordCall& call, std::size_t n) {
  VEK_FUZZ_CHECK(n < call.argumentCount);
  return call.arguments[n];
}

std::int64_t Mode(const VEKRecordCall& call) {
  VEK_FUZZ_CHECK(call.argumentCount > 0);
  return call.arguments[call.argumentCount - 1];
}

// A SetColor call's components come from the colour reader: 0 to 255.
void CheckComponents(const VEKRecordCall& call) {
  for (std::size_t n = 0; n < 3; ++n) {
    VEK_FUZZ_CHECK(Arg(call, n) >= 0 && Arg(call, n) <= 255);
  }
}

// Checks a SetColor call (and the SetOpacity after it, if any) starting at `i`; moves `i` past
// them. Components come from the colour reader: 0 to 255, and an alpha of 255 is never passed.
void CheckColorCalls(const std::vector<VEKRecordCall>& calls, std::size_t& i) {
  if (Is(calls, i, Member::SET_COLOR)) {
    CheckComponents(calls[i]);
    VEK_FUZZ_CHECK(Mode(calls[i]) == 0);
    ++i;
  }
  if (Is(calls, i, Member::SET_OPACITY)) {
    VEK_FUZZ_CHECK(Arg(calls[i], 0) >= 0 && Arg(calls[i], 0) <= 254);
    VEK_FUZZ_CHECK(Mode(calls[i]) == 0);
    ++i;
  }
}

void CheckGeneral(VEKLightXmlElementItf* element) {
  std::vector<VEKRecordCall> calls;
  VEK_FUZZ_CHECK(Read(VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes, element, calls) ==
                 S_OK);
  VEK_FUZZ_CHECK(calls.size() == 2);
  VEK_FUZZ_CHECK(Is(calls, 0, Member::SET_SHOW_ATTR) && Arg(calls[0], 0) >= 0 &&
                 Arg(calls[0], 0) <= 1);
  VEK_FUZZ_CHECK(Is(calls, 1, Member::SET_PICK_ATTR) && Arg(calls[1], 0) >= 0 &&
                 Arg(calls[1], 0) <= 1);
  VEK_FUZZ_CHECK((Arg(calls[0], 0) == 1) == (element->GetAttribute(VISIBLE_S) == FALSE_S));
  VEK_FUZZ_CHECK((Arg(calls[1], 0) == 0) == (element->GetAttribute(SELECTABLE_S) == FALSE_S));
}

void CheckSurface(VEKLightXmlElementItf* element) {
  std::vector<VEKRecordCall> calls;
  const HRESULT hr =
      Read(VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes, element, calls);
  VEK_FUZZ_CHECK(hr == S_OK || hr == E_NOTIMPL || hr == E_FAIL);
  std::size_t i = 0;
  CheckColorCalls(calls, i);
  VEK_FUZZ_CHECK(i == calls.size());
}

void CheckLine(VEKLightXmlElementItf* element) {
  std::vector<VEKRecordCall> calls;
  const HRESULT hr = Read(VEKOrvoTranslatorServices::TranslateOrvoLineAttributes, element, calls);
  VEK_FUZZ_CHECK(hr == S_OK || hr == E_FAIL);
  if (hr != S_OK) {
    return;
  }
  std::size_t i = 0;
  if (Is(calls, i, Member::RESET_COLOR)) {
    ++i;
  } else {
    CheckColorCalls(calls, i);
  }
  // Exactly one line type, 1 to 7; then the nearest-width search, rising indexes 1 to 63.
  VEK_FUZZ_CHECK(Is(calls, i, Member::SET_LINE_TYPE));
  VEK_FUZZ_CHECK(Arg(calls[i], 0) >= 1 && Arg(calls[i], 0) <= 7 && Mode(calls[i]) == 0);
  ++i;
  const bool hasThickness = element->GetAttribute(THICKNESS_S).GetLengthInChar() != 0;
  std::int64_t previous = 0;
  for (; i < calls.size(); ++i) {
    VEK_FUZZ_CHECK(hasThickness && Is(calls, i, Member::SET_WIDTH) && Mode(calls[i]) == 0);
    VEK_FUZZ_CHECK(Arg(calls[i], 0) > previous && Arg(calls[i], 0) <= 63);
    previous = Arg(calls[i], 0);
  }
}

void CheckPoint(VEKLightXmlElementItf* element) {
  std::vector<VEKRecordCall> calls;
  const HRESULT hr = Read(VEKOrvoTranslatorServices::TranslateOrvoPointAttributes, element, calls);
  VEK_FUZZ_CHECK(hr == S_OK || hr == E_FAIL);
  if (hr != S_OK) {
    return;
  }
  std::size_t i = 0;
  if (Is(calls, i, Member::SET_COLOR)) {
    CheckComponents(calls[i]);
    ++i;
  }
  VEK_FUZZ_CHECK(i + 1 == calls.size() && Is(calls, i, Member::SET_SYMBOL));
  VEK_FUZZ_CHECK(IsSymbolCode(static_cast<unsigned int>(Arg(calls[i], 0))));
}

// The tree written back as XML text (in the form that `flags` selects) parses to the same tree.
void CheckRewrite(const VEKLightXmlParsedElement& root, unsigned flags) {
  VEKLightXmlElement copy;
  VEKCopyTree(root, copy);
  VEK_FUZZ_CHECK(VEKSameTree(copy, root)); // no attribute name twice on one element
  std::string text;
  VEK_FUZZ_CHECK(VEKWriteXml(copy, text, flags) == S_OK);
  VEKLightXmlDocument again;
  VEK_FUZZ_CHECK(again.Parse(text.data(), text.size()) == S_OK);
  VEK_FUZZ_CHECK(VEKSameTree(copy, *again.GetRoot()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  VEKLightXmlDocument document;
  const HRESULT hr = document.Parse(reinterpret_cast<const char*>(data), size);
  VEK_FUZZ_CHECK(hr == S_OK || hr == E_FAIL);
  if (hr != S_OK) {
    VEK_FUZZ_CHECK(document.GetRoot() == nullptr);
    VEK_FUZZ_CHECK(document.GetErrorMessage().GetLengthInChar() != 0);
    // Offsets count the text as UTF-8: two bytes of UTF-16 make at most three.
    VEK_FUZZ_CHECK(document.GetErrorOffset() <= size + size / 2);
    return 0;
  }
  VEK_FUZZ_CHECK(document.GetRoot() != nullptr);

  std::vector<VEKLightXmlElementItf*> pending{document.GetRoot()};
  while (!pending.empty()) {
    VEKLightXmlElementItf* element = pending.back();
    pending.pop_back();
    CheckGeneral(element);
    CheckSurface(element);
    CheckLine(element);
    CheckPoint(element);
    ChildPosition position = element->GetFirstChildPosition();
    while (position != nullptr) {
      VEKLightXmlElementItf* child = element->GetNextChild(position);
      VEK_FUZZ_CHECK(child != nullptr);
      pending.push_back(child);
    }
  }

  VEKVisPropertiesValues untouched;
  VEK_FUZZ_CHECK(VEKOrvoTranslatorServices::TranslateOrvoLineAttributes(nullptr, untouched) ==
                 E_INVALIDARG);

  CheckRewrite(*document.GetRoot(), static_cast<unsigned>(size % 4));
  return 0;
}
