// SPDX-License-Identifier: MIT
// The replaced global operator new and delete, every form, for the test and benchmark programs
// that watch or steer the heap. Each form hands its block to three functions that the program's
// allocator defines in the same source file (so that they inline): they count, fail or follow
// the peak as that program needs. Blocks come from malloc or aligned_alloc and go back to free,
// so that AddressSanitizer, LeakSanitizer and valgrind still see every one. Include this header
// in one source file of a program only.
#ifndef VEK_REPLACED_NEW_H
#define VEK_REPLACED_NEW_H

#include <cstddef>
#include <cstdlib>
#include <new>

// Defined by the program's allocator: a block of `size` bytes (of `alignment`), or null when
// the allocation must fail; and the release of a block they gave (never null).
void* VEKHeapAllocate(std::size_t size) noexcept;
void* VEKHeapAllocateAligned(std::size_t size, std::align_val_t alignment) noexcept;
void VEKHeapRelease(void* block) noexcept;

// malloc, which may give null for size 0, asked for one byte at least.
inline void* VEKMallocBlock(std::size_t size) noexcept {
  return std::malloc(size == 0 ? 1 : size);
}

// aligned_alloc, which wants a size that is a multiple of the alignment.
inline void* VEKAlignedBlock(std::size_t size, std::align_val_t alignment) noexcept {
  const auto align = static_cast<std::size_t>(alignment);
  return std::aligned_alloc(align, ((size == 0 ? 1 : size) + align - 1) / align * align);
}

// The block, or std::bad_alloc for none: the throwing forms of operator new.
inline void* VEKBlockOrThrow(void* block) {
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return block;
}

// Every form of operator delete: a null block is no block.
inline void VEKReleaseBlock(void* block) noexcept {
  if (block != nullptr) {
    VEKHeapRelease(block);
  }
}

void* operator new(std::size_t size) {
  return VEKBlockOrThrow(VEKHeapAllocate(size));
}
void* operator new[](std::size_t size) {
  return VEKBlockOrThrow(VEKHeapAllocate(size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return VEKHeapAllocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return VEKHeapAllocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return VEKBlockOrThrow(VEKHeapAllocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return VEKBlockOrThrow(VEKHeapAllocateAligned(size, alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return VEKHeapAllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return VEKHeapAllocateAligned(size, alignment);
}

void operator delete(void* block) noexcept {
  VEKReleaseBlock(block);
}
void operator delete[](void* block) noexcept {
  VEKReleaseBlock(block);
}
void operator delete(void* block, std::size_t) noexcept {
  VEKReleaseBlock(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  VEKReleaseBlock(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  VEKReleaseBlock(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  VEKReleaseBlock(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  VEKReleaseBlock(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  VEKReleaseBlock(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  VEKReleaseBlock(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  VEKReleaseBlock(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  VEKReleaseBlock(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
  VEKReleaseBlock(block);
}

#endif
