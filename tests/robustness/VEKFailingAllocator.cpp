// SPDX-License-Identifier: MIT
// The replaced global operator new and delete of the allocation failure test program. All
// forms allocate with malloc (or aligned_alloc) and free with free, so that AddressSanitizer,
// LeakSanitizer and valgrind still see every block.
#include "VEKFailingAllocator.h"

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

void* Allocate(std::size_t size) {
  if (!MayAllocate()) {
    return nullptr;
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  Track(block);
  return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (!MayAllocate()) {
    return nullptr;
  }
  const auto align = static_cast<std::size_t>(alignment);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
  void* block = std::aligned_alloc(align, rounded);
  Track(block);
  return block;
}

void Release(void* block) noexcept {
  if (block != nullptr) {
    Untrack(block);
    std::free(block);
  }
}

void* PugixmlAllocate(std::size_t size) {
  return Allocate(size);
}

void PugixmlDeallocate(void* block) {
  Release(block);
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
  pugi::set_memory_management_functions(PugixmlAllocate, PugixmlDeallocate);
}

void* operator new(std::size_t size) {
  void* block = Allocate(size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

void* operator new[](std::size_t size) {
  return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}

void* operator new(std::size_t size, std::align_val_t alignment) {
  void* block = AllocateAligned(size, alignment);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

void* operator new[](std::size_t size, std::align_val_t alignment) {
  return operator new(size, alignment);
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
void operator delete(void* block, const std::nothrow_t&) noexcept {
  Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  Release(block);
}
void operator delete(void* block, std::size_t) noexcept {
  Release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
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
