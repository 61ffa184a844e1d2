// SPDX-License-Identifier: MIT
// A vector whose first N items lie inside its owner and which moves to one heap block past them,
// grown as Growth says. Its members are its owner's (VEKLightXmlElement keeps its attributes'
// in its installed layout), and VEKSmallVector is a view that adds, copies, takes and frees
// through them. Internal: not installed.
#ifndef VEK_SMALL_VECTOR_H
#define VEK_SMALL_VECTOR_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

// Doubling growth, with nothing after the items in a heap block.
struct VEKSmallVectorDoubling {
  static std::uint32_t Grown(std::uint32_t capacity) { return 2 * capacity; }
  static std::size_t TailBytes(std::uint32_t /*capacity*/) { return 0; }
};

// The view over an owner's members: the items' address (`inlineItems` while they lie inside),
// their number and the room for them (N while inside). Growth::Grown(capacity) is the room after
// a full vector grows, and a heap block of room c has Growth::TailBytes(c) bytes after its items
// for the owner's use (the element's hash index of names).
template <typename T, std::uint32_t N, typename Growth = VEKSmallVectorDoubling>
class VEKSmallVector {
  static_assert(std::is_nothrow_move_constructible_v<T>, "items move without a throw as it grows");
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "blocks come from operator new");

public:
  VEKSmallVector(T*& items, std::uint32_t& size, std::uint32_t& capacity, T* inlineItems) noexcept
      : items_(items), size_(size), capacity_(capacity), inline_(inlineItems) {}

  std::uint32_t GetSize() const noexcept { return size_; }
  std::uint32_t GetCapacity() const noexcept { return capacity_; }
  // Item `i`, which exists.
  T& operator[](std::uint32_t i) const noexcept { return items_[i]; }
  // The bytes after the items of a heap block; null while the items lie inside.
  void* GetTail() const noexcept { return items_ == inline_ ? nullptr : items_ + capacity_; }

  // Appends the item that make() gives, made in its place; when it grows, the new item is made
  // before the others move, so that make may read them. When make throws or no block can be had,
  // the vector is as it was (std::bad_alloc for the block).
  template <typename Make> T& AppendMade(Make&& make) {
    if (size_ == capacity_) {
      return GrowAndAppend(make);
    }
    T* item = ::new (static_cast<void*>(items_ + size_)) T(std::forward<Make>(make)());
    ++size_;
    return *item;
  }
  T& Append(const T& item) {
    return AppendMade([&item] { return T(item); });
  }

  // Copies `size` items from `items` into this vector, which is empty and inside, in a heap block
  // of exactly `size` when more than N; on a throw it stays empty.
  void CopyFrom(const T* items, std::uint32_t size) {
    T* target = items_;
    std::uint32_t capacity = capacity_;
    if (size > capacity) {
      capacity = size;
      target = Allocate(capacity);
    }
    std::uint32_t made = 0;
    try {
      for (; made < size; ++made) {
        ::new (static_cast<void*>(target + made)) T(items[made]);
      }
    } catch (...) {
      Destroy(target, made);
      if (target != items_) {
        ::operator delete(target);
      }
      throw;
    }
    items_ = target;
    size_ = size;
    capacity_ = capacity;
  }

  // Takes the items of `other`, which is left empty and inside, into this vector, which is empty
  // and inside: a heap block changes hands, items inside move.
  void TakeFrom(VEKSmallVector& other) noexcept {
    if (other.items_ != other.inline_) {
      items_ = other.items_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.items_ = other.inline_;
      other.size_ = 0;
      other.capacity_ = N;
      return;
    }
    for (; size_ < other.size_; ++size_) {
      ::new (static_cast<void*>(items_ + size_)) T(std::move(other.items_[size_]));
    }
    other.Clear();
  }

  // Destroys the items and frees a heap block: the vector is empty and inside.
  void Clear() noexcept {
    Destroy(items_, size_);
    size_ = 0;
    if (items_ != inline_) {
      ::operator delete(items_);
      items_ = inline_;
      capacity_ = N;
    }
  }

private:
  static T* Allocate(std::uint32_t capacity) {
    return static_cast<T*>(
        ::operator new (std::size_t{capacity} * sizeof(T) + Growth::TailBytes(capacity)));
  }
  static void Destroy(T* items, std::uint32_t size) noexcept {
    for (std::uint32_t i = 0; i < size; ++i) {
      items[i].~T();
    }
  }

  // The append to a full vector, out of the inline path.
  template <typename Make> [[gnu::noinline]] T& GrowAndAppend(Make& make) {
    if (capacity_ > UINT32_MAX / 2) {
      throw std::bad_alloc();
    }
    const std::uint32_t capacity = Growth::Grown(capacity_);
    T* grown = Allocate(capacity);
    T* item = nullptr;
    try {
      item = ::new (static_cast<void*>(grown + size_)) T(make());
    } catch (...) {
      ::operator delete(grown);
      throw;
    }
    for (std::uint32_t i = 0; i < size_; ++i) {
      ::new (static_cast<void*>(grown + i)) T(std::move(items_[i]));
      items_[i].~T();
    }
    if (items_ != inline_) {
      ::operator delete(items_);
    }
    items_ = grown;
    capacity_ = capacity;
    ++size_;
    return *item;
  }

  T*& items_;
  std::uint32_t& size_;
  std::uint32_t& capacity_;
  T* const inline_;
};

#endif
