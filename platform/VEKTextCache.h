// SPDX-License-Identifier: MIT
// A small direct-mapped cache in front of a table of names: a text met before, known by its
// address, finds the table's entry of the same text without a lookup. A hit is confirmed by
// comparing the texts, since an address can come back with other text once its owner has
// forgotten it. Internal, header-only.
#ifndef VEK_TEXT_CACHE_H
#define VEK_TEXT_CACHE_H

#include "VEKUnicodeString.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Entries of T, any type with a VEKUnicodeString member `text` (the name table's entry), found
// by the address of a text elsewhere, in 2^BITS_S slots.
template <typename T, unsigned BITS_S> class VEKTextCache {
  static_assert(BITS_S > 0 && BITS_S < 16, "a cache of a few slots to a few thousand");

public:
  // The entry put for `text`'s address, when its text is still the same; null otherwise.
  const T* Find(const VEKUnicodeString& text) const {
    const Slot& slot = slots_[SlotOf(text)];
    return slot.source == &text && slot.entry->text == text ? slot.entry : nullptr;
  }
  // Forgets every entry, for a table that has forgotten some of its own.
  void Clear() { slots_.fill(Slot{}); }
  // Makes `entry`, of the same text as `text`, the one found for it, in place of its slot's last.
  void Put(const VEKUnicodeString& text, const T* entry) {
    Slot& slot = slots_[SlotOf(text)];
    slot.source = &text;
    slot.entry = entry;
  }

private:
  struct Slot {
    const VEKUnicodeString* source = nullptr;
    const T* entry = nullptr;
  };
  static std::size_t SlotOf(const VEKUnicodeString& text) {
    // The names lie a few dozen bytes apart: a multiplicative hash spreads them over the slots.
    const auto address = reinterpret_cast<std::uintptr_t>(&text);
    return static_cast<std::size_t>(((address >> 3) * 0x9E3779B97F4A7C15ull) >> (64 - BITS_S));
  }

  std::array<Slot, std::size_t{1} << BITS_S> slots_{};
};

#endif
