// UTF-8 text of the platform, with number formatting and parsing.
#ifndef VEK_UNICODE_STRING_H
#define VEK_UNICODE_STRING_H

#include "VEKPlatformExport.h"
#include "VEKResult.h"

#include <cstddef>
#include <string>

// Holds UTF-8 text. Growing operations report allocation failure as std::bad_alloc.
class VEKPLATFORM_API VEKUnicodeString {
public:
  // An empty text.
  VEKUnicodeString() = default;
  // Copies the null-terminated UTF-8 `text`; a null pointer gives an empty text.
  VEKUnicodeString(const char* text);
  // Copies `size` bytes of UTF-8 from `text` (which may hold null bytes).
  VEKUnicodeString(const char* text, std::size_t size);
  // Copies or moves the text of `other`.
  VEKUnicodeString(const VEKUnicodeString& other) = default;
  VEKUnicodeString(VEKUnicodeString&& other) noexcept = default;
  VEKUnicodeString& operator=(const VEKUnicodeString& other) = default;
  VEKUnicodeString& operator=(VEKUnicodeString&& other) noexcept = default;
  ~VEKUnicodeString() = default;

  // Exact comparison, byte for byte.
  bool operator==(const VEKUnicodeString& other) const { return text_ == other.text_; }
  bool operator!=(const VEKUnicodeString& other) const { return text_ != other.text_; }

  // Number of code points: bytes that are not UTF-8 continuation bytes; 0 for the empty text.
  int GetLengthInChar() const;
  // The text, null-terminated; valid until the string is next changed or destroyed.
  const char* ToUtf8() const { return text_.c_str(); }
  // Number of bytes of the text, without the terminating null.
  std::size_t GetSizeInBytes() const { return text_.size(); }

  // Replaces the text with `value` formatted under `format`, which must be exactly one printf
  // floating conversion (`%[flags][width][.precision][l]` then one of e E f F g G; width and
  // precision at most 4096). Any other format gives E_INVALIDARG and leaves the text as it was.
  // The result never depends on the C locale: the decimal point is always '.'.
  HRESULT BuildFromNum(double value, const char* format = "%g");

  // Reads a number the way sscanf reads `format`, which must be exactly one scanf floating
  // conversion (`%`, an optional non-zero width, an optional `l`, then one of e E f F g G):
  // leading blanks skipped, optional sign, digits with an optional point, optional exponent
  // (also "inf", "infinity", "nan" and hexadecimal forms), trailing text ignored; a value beyond
  // the double range reads as an infinity, one below it as zero. Stores through `out` and gives
  // S_OK; gives E_INVALIDARG for a null `out` or a refused format and E_FAIL when the text holds
  // no number, storing nothing in either case. The decimal point is always '.'.
  HRESULT ConvertToNum(double* out, const char* format = "%le") const;

private:
  std::string text_;
};

#endif
