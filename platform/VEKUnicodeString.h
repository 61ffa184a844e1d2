// SPDX-License-Identifier: MIT
// UTF-8 text of the platform, with number formatting and parsing.
#ifndef VEK_UNICODE_STRING_H
#define VEK_UNICODE_STRING_H

#include "VEKPlatformExport.h"
#include "VEKResult.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

// Holds UTF-8 text. Growing operations report allocation failure as std::bad_alloc. A text of up
// to 23 bytes is held inside the object, so that making, copying and comparing it never touches
// the heap.
class VEKPLATFORM_API VEKUnicodeString {
public:
  // An empty text.
  VEKUnicodeString() noexcept { SetEmpty(); }
  // Copies the null-terminated UTF-8 `text`; a null pointer gives an empty text.
  VEKUnicodeString(const char* text);
  // Copies `size` bytes of UTF-8 from `text` (which may hold null bytes).
  VEKUnicodeString(const char* text, std::size_t size);
  // Copies the text of `other`.
  VEKUnicodeString(const VEKUnicodeString& other) {
    if (other.IsShort()) {
      std::memcpy(raw_, other.raw_, STORAGE_SIZE_S);
    } else {
      SetEmpty();
      AssignLong(other.LongData(), other.LongSize());
    }
  }
  // Takes the text of `other`, which is left empty.
  VEKUnicodeString(VEKUnicodeString&& other) noexcept {
    std::memcpy(raw_, other.raw_, STORAGE_SIZE_S);
    other.SetEmpty();
  }
  // Replaces the text with a copy of the text of `other`.
  VEKUnicodeString& operator=(const VEKUnicodeString& other) {
    if (this != &other) {
      if (IsShort() && other.IsShort()) {
        std::memcpy(raw_, other.raw_, STORAGE_SIZE_S);
      } else {
        Assign(other.ToUtf8(), other.GetSizeInBytes());
      }
    }
    return *this;
  }
  // Replaces the text with the text of `other`, which is left empty.
  VEKUnicodeString& operator=(VEKUnicodeString&& other) noexcept {
    if (this != &other) {
      ReleaseLong();
      std::memcpy(raw_, other.raw_, STORAGE_SIZE_S);
      other.SetEmpty();
    }
    return *this;
  }
  ~VEKUnicodeString() { ReleaseLong(); }

  // Exact comparison, byte for byte.
  bool operator==(const VEKUnicodeString& other) const {
    // A short text is zero-padded with its size in the last byte, which a long text's mark never
    // equals: its whole storage compares exactly with any other text's, the last word (the size
    // and the tail) first, so that texts of other sizes differ at the first test.
    if (IsShort()) {
      return LoadWord(raw_ + 16) == LoadWord(other.raw_ + 16) &&
             LoadWord(raw_) == LoadWord(other.raw_) &&
             LoadWord(raw_ + 8) == LoadWord(other.raw_ + 8);
    }
    return EqualsLong(other);
  }
  // True when the texts differ in any byte.
  bool operator!=(const VEKUnicodeString& other) const { return !(*this == other); }

  // Number of code points: bytes that are not UTF-8 continuation bytes; 0 for the empty text.
  int GetLengthInChar() const;
  // The text, null-terminated; valid until the string is next changed or destroyed.
  const char* ToUtf8() const { return IsShort() ? raw_ : LongData(); }
  // Number of bytes of the text, without the terminating null.
  std::size_t GetSizeInBytes() const {
    return IsShort() ? SHORT_CAPACITY_S - static_cast<unsigned char>(raw_[SHORT_CAPACITY_S])
                     : LongSize();
  }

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
  // The parsed element's attribute search compares a short name's words with each attribute's
  // name itself, the name's loaded once.
  friend class VEKLightXmlParsedElement;
  // The parsed tree makes attribute values by the inline way below (for the reader's ancestors
  // too): the call of the exported constructor was a tenth of a streamed scene's tree.
  friend class VEKXmlTree;
  struct Inline {};
  VEKUnicodeString(const char* text, std::size_t size, Inline) {
    raw_[SHORT_CAPACITY_S] = static_cast<char>(SHORT_CAPACITY_S); // nothing to release
    Assign(text, size);
  }

  // Storage: a short text (0 to 23 bytes) lies in raw_ itself, zero-padded, and its last byte
  // holds 23 minus the size (so that a 23-byte text ends with its null). A long text (24 bytes
  // or more, never fewer) lives on the heap: raw_ holds its address and size, and its last byte
  // is LONG_MARK_S. The layout is part of the installed header's ABI: the inline members below
  // read and write raw_ in code compiled against this header, so it may not change.
  static constexpr std::size_t STORAGE_SIZE_S = 24;
  static constexpr std::size_t SHORT_CAPACITY_S = STORAGE_SIZE_S - 1;
  static constexpr unsigned char LONG_MARK_S = 0x80;

  bool IsShort() const {
    return static_cast<unsigned char>(raw_[SHORT_CAPACITY_S]) <= SHORT_CAPACITY_S;
  }
  char* LongData() const {
    char* data = nullptr;
    std::memcpy(&data, raw_, sizeof data);
    return data;
  }
  std::size_t LongSize() const {
    std::size_t size = 0;
    std::memcpy(&size, raw_ + sizeof(char*), sizeof size);
    return size;
  }
  void SetEmpty() noexcept {
    std::memset(raw_, 0, STORAGE_SIZE_S);
    raw_[SHORT_CAPACITY_S] = static_cast<char>(SHORT_CAPACITY_S);
  }
  void ReleaseLong() noexcept {
    if (!IsShort()) {
      ::operator delete(LongData());
    }
  }
  static std::uint64_t LoadWord(const char* text) {
    std::uint64_t word = 0;
    std::memcpy(&word, text, sizeof word);
    return word;
  }
  // Replaces the text with `size` bytes at `text` (which may lie in this string's own storage).
  // A short text is gathered in registers: bytes one by one below 4, else in overlapping words
  // (little-endian).
  void Assign(const char* text, std::size_t size) {
    if (size > SHORT_CAPACITY_S) {
      AssignLong(text, size);
      return;
    }
    std::uint64_t words[3] = {0, 0, 0};
    if (size < 4) {
      for (std::size_t i = 0; i < size; ++i) {
        words[0] |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[i])) << (8 * i);
      }
    } else if (size < 8) {
      // Two overlapping four-byte loads; the bytes they share are the same.
      std::uint32_t head = 0;
      std::uint32_t tail = 0;
      std::memcpy(&head, text, sizeof head);
      std::memcpy(&tail, text + size - 4, sizeof tail);
      words[0] = head | static_cast<std::uint64_t>(tail) << (8 * (size - 4));
    } else {
      words[0] = LoadWord(text);
      const std::uint64_t tail = LoadWord(text + size - 8);
      if (size <= 16) {
        words[1] = size == 8 ? 0 : tail >> (8 * (16 - size));
      } else {
        words[1] = LoadWord(text + 8);
        words[2] = tail >> (8 * (24 - size));
      }
    }
    words[2] |= static_cast<std::uint64_t>(SHORT_CAPACITY_S - size) << 56;
    ReleaseLong();
    std::memcpy(raw_, words, STORAGE_SIZE_S);
  }
  // The comparison when one text is long, out of the inline paths.
  [[gnu::noinline]] bool EqualsLong(const VEKUnicodeString& other) const {
    const std::size_t size = GetSizeInBytes();
    return size == other.GetSizeInBytes() && std::memcmp(ToUtf8(), other.ToUtf8(), size) == 0;
  }
  // The heap side of Assign, out of the inline paths.
  [[gnu::noinline]] void AssignLong(const char* text, std::size_t size) {
    char* data = static_cast<char*>(::operator new(size + 1));
    std::memcpy(data, text, size);
    data[size] = '\0';
    std::uint64_t words[3] = {0, size, static_cast<std::uint64_t>(LONG_MARK_S) << 56};
    std::memcpy(&words[0], &data, sizeof data);
    ReleaseLong();
    std::memcpy(raw_, words, STORAGE_SIZE_S);
  }

  // Assign and AssignLong build raw_ as three 64-bit words: the size byte (or LONG_MARK_S) is
  // the top byte of the last, and a long text's address and size fill the first two.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "raw_'s last byte is a word's top byte");
  static_assert(sizeof(char*) == 8 && sizeof(std::size_t) == 8, "an address and a size a word");

  alignas(8) char raw_[STORAGE_SIZE_S];
};

#endif
