// SPDX-License-Identifier: MIT
// The allocator behind the benchmark program's replaced operator new and delete
// (VEKReplacedNew.h), which pugixml's allocations go through too.
#include "VEKBenchAlloc.h"

#include "VEKReplacedNew.h"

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

void* Counted(void* block) {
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

} // namespace

void VEKCountPugixmlAllocations() {
  pugi::set_memory_management_functions(VEKHeapAllocate, VEKReleaseBlock);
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

void* VEKHeapAllocate(std::size_t size) noexcept {
  return Counted(VEKMallocBlock(size));
}

void* VEKHeapAllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
  return Counted(VEKAlignedBlock(size, alignment));
}

void VEKHeapRelease(void* block) noexcept {
  if (heap.trackBytes) {
    heap.bytesInUse -= static_cast<std::int64_t>(malloc_usable_size(block));
  }
  std::free(block);
}
