// SPDX-License-Identifier: MIT
// Items appended into blocks that never move, so that a reference to an item stays valid while
// more are added and growing copies no item: block k holds FIRST_S << k items until a block
// holds LIMIT_S, then every later block LIMIT_S; item i is found from i alone. The blocks' table
// is plain data kept by its owner (VEKLightXmlElement keeps one in its installed layout), and
// VEKStableBlocks is a view that adds, finds, walks and frees through it. Internal: not
// installed.
#ifndef VEK_STABLE_BLOCKS_H
#define VEK_STABLE_BLOCKS_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// The table of a list of blocks: block 0 apart, so that a list of one block needs no vector; the
// later blocks in order; the number of items. Any type with these three members serves.
template <typename T> struct VEKBlockTable {
  T* first = nullptr;
  std::vector<T*> more;
  std::uint32_t count = 0;
};

// A view over `Table` (const for reading only). The blocks exist for the items, and block 0 may
// stay after Clear; the owner frees them with Free before the table goes.
template <typename T, std::uint32_t FIRST_S, std::uint32_t LIMIT_S,
          typename Table = VEKBlockTable<T>>
class VEKStableBlocks {
  static_assert(FIRST_S != 0 && (FIRST_S & (FIRST_S - 1)) == 0, "blocks start at a power of two");
  static_assert(LIMIT_S >= FIRST_S && (LIMIT_S & (LIMIT_S - 1)) == 0, "and double to the limit");
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks come from operator new");

public:
  explicit VEKStableBlocks(Table& table) noexcept : table_(table) {}

  std::uint32_t GetSize() const noexcept { return table_.count; }
  // Item `i`, which exists.
  T& operator[](std::uint32_t i) const noexcept {
    const Place place = Locate(i);
    return Block(place.block)[place.offset];
  }

  // Appends the item that make() gives, made in its place. When make throws or no block can be
  // had, the list is as it was (std::bad_alloc for the block).
  template <typename Make> T& AppendMade(Make&& make) {
    const Place place = Locate(table_.count);
    const bool opens = place.offset == 0 && !HasBlock(place.block);
    T* slot = (opens ? OpenBlock(place.block) : Block(place.block)) + place.offset;
    try {
      ::new (static_cast<void*>(slot)) T(std::forward<Make>(make)());
    } catch (...) {
      if (opens) {
        FreeLastBlock(place.block);
      }
      throw;
    }
    ++table_.count;
    return *slot;
  }
  T& Append(const T& item) {
    return AppendMade([&item] { return T(item); });
  }

  // Appends `n` items side by side, item k made by make(k), and gives the first (null for none).
  // `n` is at most LIMIT_S: a run that does not fit in the rest of its block starts the next
  // one, and the rest holds empty items. On a throw the list is as it was.
  template <typename Make> T* AppendRun(std::uint32_t n, Make&& make) {
    static_assert(std::is_nothrow_default_constructible_v<T>, "the rest of a block is filled");
    if (n == 0) {
      return nullptr;
    }
    const std::uint32_t start = table_.count;
    try {
      for (Place place = Locate(start); Capacity(place.block) - place.offset < n;
           place = Locate(table_.count)) {
        AppendMade([] { return T(); });
      }
      // The first item opens a block when it must; the others follow it in that block.
      T* run = &AppendMade([&make] { return make(0); });
      for (std::uint32_t k = 1; k < n; ++k) {
        ::new (static_cast<void*>(run + k)) T(make(k));
        ++table_.count;
      }
      return run;
    } catch (...) {
      while (table_.count != start) {
        PopBack();
      }
      throw;
    }
  }

  // Destroys the last item, which exists; its block stays for the items that come next, so that
  // a list that shrinks and grows again across the edge of a block allocates nothing.
  void Pop() noexcept {
    --table_.count;
    (*this)[table_.count].~T();
  }

  // Destroys the last item, which exists; a block left empty is freed.
  void PopBack() noexcept {
    --table_.count;
    const Place place = Locate(table_.count);
    Block(place.block)[place.offset].~T();
    if (place.offset == 0) {
      FreeLastBlock(place.block);
    }
  }

  // Calls f(item) on every item in order, block by block; f must not add or remove items.
  template <typename F> void ForEach(F&& f) const {
    std::uint32_t left = table_.count;
    for (std::uint32_t block = 0; left != 0; ++block) {
      T* items = Block(block);
      const std::uint32_t size = std::min(left, Capacity(block));
      for (std::uint32_t i = 0; i < size; ++i) {
        f(items[i]);
      }
      left -= size;
    }
  }

  // Destroys every item, each handed to f first, and frees every block; f must not throw.
  template <typename F> void FreeEach(F&& f) noexcept {
    ForEach([&f](T& item) {
      f(item);
      item.~T();
    });
    table_.count = 0;
    FreeBlocks(false);
  }
  // Destroys every item and frees every block.
  void Free() noexcept {
    FreeEach([](T&) {});
  }
  // Ends every item's life without its destructor, which the owner knows to do nothing (the
  // parsed tree's elements, and its attributes while no value is long), so that Clear or Free
  // after it frees the blocks without a pass over the items.
  void Forget() noexcept { table_.count = 0; }
  // Destroys every item and frees every block but block 0, kept for the next items.
  void Clear() noexcept {
    ForEach([](T& item) { item.~T(); });
    table_.count = 0;
    FreeBlocks(true);
  }

private:
  // Blocks 0 to DOUBLINGS_S - 1 double from FIRST_S and hold the first IN_DOUBLINGS_S items.
  static constexpr std::uint32_t DOUBLINGS_S = [] {
    std::uint32_t doublings = 0;
    while ((FIRST_S << doublings) < LIMIT_S) {
      ++doublings;
    }
    return doublings;
  }();
  static constexpr std::uint32_t IN_DOUBLINGS_S = LIMIT_S - FIRST_S;

  struct Place {
    std::uint32_t block;
    std::uint32_t offset;
  };

  static Place Locate(std::uint32_t i) noexcept {
    if constexpr (IN_DOUBLINGS_S != 0) {
      if (i < IN_DOUBLINGS_S) {
        // Block b starts at FIRST_S * (2^b - 1).
        const auto block = static_cast<std::uint32_t>(31 - __builtin_clz(i / FIRST_S + 1));
        return {block, i - FIRST_S * ((1u << block) - 1)};
      }
    }
    return {DOUBLINGS_S + (i - IN_DOUBLINGS_S) / LIMIT_S, (i - IN_DOUBLINGS_S) % LIMIT_S};
  }
  static std::uint32_t Capacity(std::uint32_t block) noexcept {
    return block < DOUBLINGS_S ? FIRST_S << block : LIMIT_S;
  }

  T* Block(std::uint32_t block) const noexcept {
    return block == 0 ? table_.first : table_.more[block - 1];
  }
  bool HasBlock(std::uint32_t block) const noexcept {
    return block == 0 ? table_.first != nullptr : block <= table_.more.size();
  }
  // Makes `block`, the next one after the last.
  T* OpenBlock(std::uint32_t block) {
    T* items = static_cast<T*>(::operator new (std::size_t{Capacity(block)} * sizeof(T)));
    if (block == 0) {
      table_.first = items;
      return items;
    }
    try {
      table_.more.push_back(items);
    } catch (...) {
      ::operator delete(items);
      throw;
    }
    return items;
  }
  // Frees `block`, the last one, which holds no item.
  void FreeLastBlock(std::uint32_t block) noexcept {
    if (block == 0) {
      ::operator delete(table_.first);
      table_.first = nullptr;
    } else {
      ::operator delete(table_.more.back());
      table_.more.pop_back();
    }
  }
  // Frees the blocks, which hold no item, block 0 too unless `keepFirst`.
  void FreeBlocks(bool keepFirst) noexcept {
    if (!keepFirst) {
      ::operator delete(table_.first);
      table_.first = nullptr;
    }
    for (T* items : table_.more) {
      ::operator delete(items);
    }
    table_.more.clear();
  }

  Table& table_;
};

#endif
