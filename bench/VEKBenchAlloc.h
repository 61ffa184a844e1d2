// SPDX-License-Identifier: MIT
// Heap accounting of the benchmark program: every operator new of the process and every
// allocation of pugixml is counted on the thread that makes it.
#ifndef VEK_BENCH_ALLOC_H
#define VEK_BENCH_ALLOC_H

#include <cstddef>
#include <cstdint>

// What the calling thread has allocated since its last VEKResetHeapCounters.
struct VEKHeapCounters {
  std::uint64_t allocations = 0; // blocks from operator new and from pugixml
  std::int64_t bytesInUse = 0;   // usable bytes allocated minus those freed (when tracking)
  std::int64_t peakBytes = 0;    // highest bytesInUse (when tracking)
};

// Routes pugixml's allocations through the counters; call once before any pugixml use.
void VEKCountPugixmlAllocations();

// Starts counting afresh on the calling thread; `trackBytes` also follows the bytes in use and
// their peak (a little slower: one malloc_usable_size per allocation and per release).
void VEKResetHeapCounters(bool trackBytes);

// The calling thread's counters.
VEKHeapCounters VEKGetHeapCounters();

#endif
