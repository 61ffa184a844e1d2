#include "VEKUnicodeString.h"

#include "VEKNumberText.h"

VEKUnicodeString::VEKUnicodeString(const char* text) {
  if (text != nullptr) {
    text_ = text;
  }
}

VEKUnicodeString::VEKUnicodeString(const char* text, std::size_t size) {
  if (text != nullptr) {
    text_.assign(text, size);
  }
}

int VEKUnicodeString::GetLengthInChar() const {
  int count = 0;
  for (const char c : text_) {
    if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) {
      ++count;
    }
  }
  return count;
}

HRESULT VEKUnicodeString::BuildFromNum(double value, const char* format) {
  VEKPrintfFloatSpec spec;
  if (!VEKParsePrintfFloatFormat(format, spec)) {
    return E_INVALIDARG;
  }
  char buffer[VEK_MAX_FORMATTED_SIZE];
  const std::size_t size = VEKFormatFloat(value, spec, buffer);
  text_.assign(buffer, size);
  return S_OK;
}

HRESULT VEKUnicodeString::ConvertToNum(double* out, const char* format) const {
  std::size_t width = 0;
  if (out == nullptr || !VEKParseScanfFloatFormat(format, width)) {
    return E_INVALIDARG;
  }
  double value = 0.0;
  if (!VEKScanFloat(text_.data(), text_.size(), width, value)) {
    return E_FAIL;
  }
  *out = value;
  return S_OK;
}
