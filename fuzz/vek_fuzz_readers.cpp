// SPDX-License-Identifier: MIT
// XML text -> parsed document -> each of the four readers on every element of the tree.
// Checks that every result is one the reader documents, that a failing reader sets nothing, and
// that every code a reader sets lies in its range. The parsed tree must also write back as XML
// text that parses to the same tree.
#include "VEKFuzzSupport.h"

#include "VEKLightXmlDocument.h"
#include "VEKOrvoBaseServices.h"
#include "VEKOrvoLightServices.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Call = VEKSetterCall;

bool IsSymbolCode(unsigned int code) {
  return (code >= 1 && code <= 5) || (code >= 7 && code <= 9);
}

// Checks a SetColor call (and the SetOpacity after it, if any) starting at `i`; moves `i` past
// them. Components come from the colour reader: 0 to 255, and an alpha of 255 is never passed.
void CheckColorCalls(const std::vector<Call>& calls, std::size_t& i) {
  if (i < calls.size() && calls[i].kind == Call::COLOR) {
    for (unsigned int component : calls[i].value) {
      VEK_FUZZ_CHECK(component <= 255);
    }
    VEK_FUZZ_CHECK(calls[i].mode == 0);
    ++i;
  }
  if (i < calls.size() && calls[i].kind == Call::OPACITY) {
    VEK_FUZZ_CHECK(calls[i].value[0] <= 254);
    VEK_FUZZ_CHECK(calls[i].mode == 0);
    ++i;
  }
}

void CheckGeneral(VEKLightXmlElementItf* element) {
  VEKLoggingRecord record;
  const HRESULT hr = VEKOrvoTranslatorServices::TranslateOrvoGeneralAttributes(element, record);
  VEK_FUZZ_CHECK(hr == S_OK);
  const std::vector<Call>& calls = record.calls;
  VEK_FUZZ_CHECK(calls.size() == 2);
  VEK_FUZZ_CHECK(calls[0].kind == Call::SHOW && calls[0].value[0] <= 1);
  VEK_FUZZ_CHECK(calls[1].kind == Call::PICK && calls[1].value[0] <= 1);
  VEK_FUZZ_CHECK((calls[0].value[0] == 1) == (element->GetAttribute(VISIBLE_S) == FALSE_S));
  VEK_FUZZ_CHECK((calls[1].value[0] == 0) == (element->GetAttribute(SELECTABLE_S) == FALSE_S));
}

void CheckSurface(VEKLightXmlElementItf* element) {
  VEKLoggingRecord record;
  const HRESULT hr = VEKOrvoTranslatorServices::TranslateOrvoSurfaceAttributes(element, record);
  VEK_FUZZ_CHECK(hr == S_OK || hr == E_NOTIMPL || hr == E_FAIL);
  if (hr != S_OK) {
    VEK_FUZZ_CHECK(record.calls.empty());
    return;
  }
  std::size_t i = 0;
  CheckColorCalls(record.calls, i);
  VEK_FUZZ_CHECK(i == record.calls.size());
}

void CheckLine(VEKLightXmlElementItf* element) {
  VEKLoggingRecord record;
  const HRESULT hr = VEKOrvoTranslatorServices::TranslateOrvoLineAttributes(element, record);
  VEK_FUZZ_CHECK(hr == S_OK || hr == E_FAIL);
  const std::vector<Call>& calls = record.calls;
  if (hr != S_OK) {
    VEK_FUZZ_CHECK(calls.empty());
    return;
  }
  std::size_t i = 0;
  if (i < calls.size() && calls[i].kind == Call::RESET_COLOR) {
    ++i;
  } else {
    CheckColorCalls(calls, i);
  }
  // Exactly one line type, 1 to 7; then the nearest-width search, rising indexes 1 to 63.
  VEK_FUZZ_CHECK(i < calls.size() && calls[i].kind == Call::LINE_TYPE);
  VEK_FUZZ_CHECK(calls[i].value[0] >= 1 && calls[i].value[0] <= 7 && calls[i].mode == 0);
  ++i;
  const bool hasThickness = element->GetAttribute(THICKNESS_S).GetLengthInChar() != 0;
  unsigned int previous = 0;
  for (; i < calls.size(); ++i) {
    VEK_FUZZ_CHECK(hasThickness && calls[i].kind == Call::WIDTH && calls[i].mode == 0);
    VEK_FUZZ_CHECK(calls[i].value[0] > previous && calls[i].value[0] <= 63);
    previous = calls[i].value[0];
  }
}

void CheckPoint(VEKLightXmlElementItf* element) {
  VEKLoggingRecord record;
  const HRESULT hr = VEKOrvoTranslatorServices::TranslateOrvoPointAttributes(element, record);
  VEK_FUZZ_CHECK(hr == S_OK || hr == E_FAIL);
  const std::vector<Call>& calls = record.calls;
  if (hr != S_OK) {
    VEK_FUZZ_CHECK(calls.empty());
    return;
  }
  std::size_t i = 0;
  if (i < calls.size() && calls[i].kind == Call::COLOR) {
    for (unsigned int component : calls[i].value) {
      VEK_FUZZ_CHECK(component <= 255);
    }
    ++i;
  }
  VEK_FUZZ_CHECK(i + 1 == calls.size() && calls[i].kind == Call::SYMBOL);
  VEK_FUZZ_CHECK(IsSymbolCode(calls[i].value[0]));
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
