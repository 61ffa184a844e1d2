// SPDX-License-Identifier: MIT
// Allocation control of the allocation failure test program, which replaces the global operator
// new and delete (every form) and routes pugixml's allocations here too. While armed, every
// allocation is counted and the n-th one fails: operator new throws std::bad_alloc (the nothrow
// forms return null) and pugixml's allocation function returns null.
#ifndef VEK_FAILING_ALLOCATOR_H
#define VEK_FAILING_ALLOCATOR_H

#include <cstddef>

// Starts counting allocations; the `failAt`-th from now fails (0: none fails, only counting).
void VEKArmAllocationFailure(std::size_t failAt);
// Stops counting; gives the number of allocations attempted while armed, the failed one
// included.
std::size_t VEKDisarmAllocationFailure();
// True when the armed failure has happened since the last VEKArmAllocationFailure.
bool VEKAllocationFailed();
// Blocks allocated while armed (since the last VEKArmAllocationFailure) and not freed yet.
std::size_t VEKArmedBlocksLive();

// While one of these lives, allocations are neither counted nor failed (test bookkeeping).
class VEKAllocationPause {
public:
  VEKAllocationPause();
  ~VEKAllocationPause();
  VEKAllocationPause(const VEKAllocationPause&) = delete;
  VEKAllocationPause& operator=(const VEKAllocationPause&) = delete;
};

// Makes pugixml allocate through the failing allocator; call before any pugixml object exists.
void VEKRoutePugixmlAllocations();

#endif
