// SPDX-License-Identifier: MIT
#include "VEKBenchAlloc.h"

#include <pugixml.hpp>

#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

// Per thread, so that threads neither share a cache line nor see each other's blocks.
struct ThreadHeap {
  std::uint64_t allocations;
  std::int64_t bytesInUse;
  std::int64_t peakBytes;
  bool trackBytes;
};

thread_local ThreadHeap heap = {0, 0, 0, false};

void* Allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) {
    return nullptr;
  }
  ++heap.allocations;
  if (heap.trackBytes) {
    heap.bytesInUse += static_cast<std::int64_t>(malloc_usable_size(block));
    if (heap.bytesInUse > heap.peakBytes) {
      heap.peakBytes = heap.bytesInUse;
    }
  }
  return block;
}

void Release(void* block) {
  if (block == nullptr) {
    return;
  }
  if (heap.trackBytes) {
    heap.bytesInUse -= static_cast<std::int64_t>(malloc_usable_size(block));
  }
  std::free(block);
}

void* AllocateOrThrow(std::size_t size) {
  void* block = Allocate(size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

} // namespace

void VEKCountPugixmlAllocations() {
  pugi::set_memory_management_functions(Allocate, Release);
}

void VEKResetHeapCounters(bool trackBytes) {
  heap = {0, 0, 0, trackBytes};
}

VEKHeapCounters VEKGetHeapCounters() {
  VEKHeapCounters counters;
  counters.allocations = heap.allocations;
  counters.bytesInUse = heap.bytesInUse;
  counters.peakBytes = heap.peakBytes;
  return counters;
}

// The replaced global allocation functions; the aligned forms keep the library's own.
void* operator new(std::size_t size) {
  return AllocateOrThrow(size);
}
void* operator new[](std::size_t size) {
  return AllocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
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
