// SPDX-License-Identifier: MIT
// The allocator behind the hostile input test program's replaced operator new and delete
// (VEKReplacedNew.h). Blocks are sized by malloc_usable_size on both sides, so that sized and
// unsized deletes count alike.
#include "VEKCountingAllocator.h"

#include "VEKReplacedNew.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>

namespace {

// The program's heap figures; one program-wide instance, as the replaced
// operators are.
struct HeapFigures {
  std::atomic<std::size_t> live{0};
  std::atomic<std::size_t> peak{0};
  std::atomic<std::size_t> blocks{0}; // blocks handed out in all
};

HeapFigures& Figures() {
  static HeapFigures figures;
  return figures;
}

void* Counted(void* block) {
  if (block != nullptr) {
    HeapFigures& f = Figures();
    ++f.blocks;
    const std::size_t live = f.live += malloc_usable_size(block);
    std::size_t peak = f.peak.load();
    while (live > peak && !f.peak.compare_exchange_weak(peak, live)) {
    }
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

std::size_t VEKHeapBlocksHandedOut() {
  return Figures().blocks.load();
}

void VEKResetPeakHeapBytes() {
  Figures().peak = Figures().live.load();
}

void* VEKHeapAllocate(std::size_t size) noexcept {
  return Counted(VEKMallocBlock(size));
}

void* VEKHeapAllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
  return Counted(VEKAlignedBlock(size, alignment));
}

void VEKHeapRelease(void* block) noexcept {
  Figures().live -= malloc_usable_size(block);
  std::free(block);
}
