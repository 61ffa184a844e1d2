// SPDX-License-Identifier: MIT
// The allocator behind the allocation failure test program's replaced operator new and delete
// (VEKReplacedNew.h), which pugixml's allocations go through too.
#include "VEKFailingAllocator.h"

#include "VEKReplacedNew.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

// Most blocks that one armed run may hold at once.
constexpr std::size_t MAX_ARMED_BLOCKS_S = 1 << 16;

// The test program's allocation state; one program-wide instance, as the replaced operators
// are program-wide.
struct AllocationState {
  std::atomic<bool> armed{false};
  std::atomic<int> paused{0};
  std::atomic<std::size_t> count{0};
  std::atomic<std::size_t> failAt{0};
  std::atomic<bool> failed{false};
  // The blocks allocated while armed and not freed yet (null: a free slot).
  std::mutex armedLock;
  void* armedBlocks[MAX_ARMED_BLOCKS_S] = {};
  std::size_t armedUsed = 0; // slots in use so far, freed ones included
};

AllocationState& State() {
  static AllocationState state;
  return state;
}

bool Counting() {
  const AllocationState& state = State();
  return state.armed.load() && state.paused.load() == 0;
}

// Counts one allocation attempt; false when it is the one that must fail.
bool MayAllocate() {
  AllocationState& state = State();
  if (!Counting()) {
    return true;
  }
  const std::size_t n = ++state.count;
  if (n == state.failAt.load()) {
    state.failed = true;
    return false;
  }
  return true;
}

// Notes a block allocated while counting, so that a block the run never frees is seen.
void Track(void* block) {
  if (block == nullptr || !Counting()) {
    return;
  }
  AllocationState& state = State();
  std::lock_guard<std::mutex> lock(state.armedLock);
  if (state.armedUsed == MAX_ARMED_BLOCKS_S) {
    std::fputs("allocation failure test: too many blocks in one run\n", stderr);
    std::abort();
  }
  state.armedBlocks[state.armedUsed++] = block;
}

void Untrack(void* block) {
  AllocationState& state = State();
  std::lock_guard<std::mutex> lock(state.armedLock);
  for (std::size_t i = state.armedUsed; i > 0; --i) {
    if (state.armedBlocks[i - 1] == block) {
      state.armedBlocks[i - 1] = nullptr;
      return;
    }
  }
}

} // namespace

void VEKArmAllocationFailure(std::size_t failAt) {
  AllocationState& state = State();
  {
    std::lock_guard<std::mutex> lock(state.armedLock);
    std::fill(state.armedBlocks, state.armedBlocks + state.armedUsed, nullptr);
    state.armedUsed = 0;
  }
  state.count = 0;
  state.failAt = failAt;
  state.failed = false;
  state.armed = true;
}

std::size_t VEKDisarmAllocationFailure() {
  State().armed = false;
  return State().count.load();
}

bool VEKAllocationFailed() {
  return State().failed.load();
}

std::size_t VEKArmedBlocksLive() {
  AllocationState& state = State();
  std::lock_guard<std::mutex> lock(state.armedLock);
  return static_cast<std::size_t>(std::count_if(state.armedBlocks,
                                                state.armedBlocks + state.armedUsed,
                                                [](void* block) { return block != nullptr; }));
}

VEKAllocationPause::VEKAllocationPause() {
  ++State().paused;
}

VEKAllocationPause::~VEKAllocationPause() {
  --State().paused;
}

void VEKRoutePugixmlAllocations() {
  pugi::set_memory_management_functions(VEKHeapAllocate, VEKReleaseBlock);
}

// Each allocation is counted while armed, and the armed one fails.
void* VEKHeapAllocate(std::size_t size) noexcept {
  if (!MayAllocate()) {
    return nullptr;
  }
  void* block = VEKMallocBlock(size);
  Track(block);
  return block;
}

void* VEKHeapAllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
  if (!MayAllocate()) {
    return nullptr;
  }
  void* block = VEKAlignedBlock(size, alignment);
  Track(block);
  return block;
}

void VEKHeapRelease(void* block) noexcept {
  Untrack(block);
  std::free(block);
}
