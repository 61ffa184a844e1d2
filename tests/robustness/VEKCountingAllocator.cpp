// SPDX-License-Identifier: MIT
// The replaced global operator new and delete of the hostile input test
// program. Blocks come from malloc (or aligned_alloc) and are sized by
// malloc_usable_size on both sides, so that sized and unsized deletes count
// alike and AddressSanitizer still sees every block.
#include "VEKCountingAllocator.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The program's heap figures; one program-wide instance, as the replaced
// operators are.
struct HeapFigures {
  std::atomic<std::size_t> live{0};
  std::atomic<std::size_t> peak{0};
};

HeapFigures& Figures() {
  static HeapFigures figures;
  return figures;
}

void* Counted(void* block) {
  if (block != nullptr) {
    HeapFigures& f = Figures();
    const std::size_t live = f.live += malloc_usable_size(block);
    std::size_t peak = f.peak.load();
    while (live > peak && !f.peak.compare_exchange_weak(peak, live)) {
    }
  }
  return block;
}

void* Allocate(std::size_t size) {
  return Counted(std::malloc(size == 0 ? 1 : size));
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
  return Counted(std::aligned_alloc(align, rounded));
}

void Release(void* block) noexcept {
  if (block != nullptr) {
    Figures().live -= malloc_usable_size(block);
    std::free(block);
  }
}

void* AllocateOrThrow(void* block) {
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

} // namespace

std::size_t VEKLiveHeapBytes() {
  return Figures().live.load();
}

std::size_t VEKPeakHeapBytes() {
  return Figures().peak.load();
}

void VEKResetPeakHeapBytes() {
  Figures().peak = Figures().live.load();
}

void* operator new(std::size_t size) {
  return AllocateOrThrow(Allocate(size));
}
void* operator new[](std::size_t size) {
  return AllocateOrThrow(Allocate(size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(AllocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateOrThrow(AllocateAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, alignment);
}

void operator delete(void* block) noexcept {
  Release(block);
}
void operator delete[](void* block) noexcept {
  Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
  Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  Release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  Release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  Release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  Release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  Release(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  Release(block);
}
