// SPDX-License-Identifier: MIT
#include "VEKUnicodeString.h"

#include "VEKNumberText.h"

VEKUnicodeString::VEKUnicodeString(const char* text) {
  SetEmpty();
  if (text != nullptr) {
    Assign(text, std::strlen(text));
  }
}

VEKUnicodeString::VEKUnicodeString(const char* text, std::size_t size) {
  // Marked short, with nothing to release: Assign writes every byte.
  raw_[SHORT_CAPACITY_S] = static_cast<char>(SHORT_CAPACITY_S);
  if (text != nullptr) {
    Assign(text, size);
  } else {
    SetEmpty();
  }
}

int VEKUnicodeString::GetLengthInChar() const {
  const char* text = ToUtf8();
  const std::size_t size = GetSizeInBytes();
  int count = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0u) != 0x80u) {
      ++count;
    }
  }
  return count;
}

namespace {

// The general case, with room for the widest field: kept out of the common path's frame.
// False, and `text` untouched, when the C library could not format it.
[[gnu::noinline]] bool FormatInFull(double value, const char* format, VEKUnicodeString& text) {
  char buffer[MAX_FORMATTED_SIZE_S];
  const std::size_t size = VEKFormatFloat(value, format, buffer);
  if (size == 0) {
    return false;
  }
  text = VEKUnicodeString(buffer, size);
  return true;
}

} // namespace

HRESULT VEKUnicodeString::BuildFromNum(double value, const char* format) {
  VEKPrintfFloatSpec form;
  if (!VEKParsePrintfFloatFormat(format, form)) {
    return E_INVALIDARG;
  }
  char buffer[FAST_FORMATTED_SIZE_S];
  const std::size_t size = VEKFormatFloatFast(value, form, buffer);
  if (size != 0) {
    Assign(buffer, size);
  } else if (!FormatInFull(value, format, *this)) {
    return E_INVALIDARG; // refused as a format would be: no "C" locale to format it in
  }
  return S_OK;
}

HRESULT VEKUnicodeString::ConvertToNum(double* out, const char* format) const {
  std::size_t width = 0;
  if (out == nullptr || !VEKParseScanfFloatFormat(format, width)) {
    return E_INVALIDARG;
  }
  double value = 0.0;
  if (!VEKScanFloat(ToUtf8(), GetSizeInBytes(), width, value)) {
    return E_FAIL;
  }
  *out = value;
  return S_OK;
}
