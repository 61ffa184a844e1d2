// SPDX-License-Identifier: MIT
// Heap figures of the hostile input test program, which replaces the global
// operator new and delete (every form) to count the bytes of the blocks they
// hand out: the bytes live now and the most live at once since the last reset.
#ifndef VEK_COUNTING_ALLOCATOR_H
#define VEK_COUNTING_ALLOCATOR_H

#include <cstddef>

// Bytes in blocks of operator new not yet freed.
std::size_t VEKLiveHeapBytes();
// The most bytes live at once since the last VEKResetPeakHeapBytes.
std::size_t VEKPeakHeapBytes();
// Blocks of operator new handed out since the program began.
std::size_t VEKHeapBlocksHandedOut();
// Starts a new peak from the bytes live now.
void VEKResetPeakHeapBytes();

#endif
