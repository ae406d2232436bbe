// Memory aligned to a power of two for the hash tables (64 and 32 bytes)
// and the search blocks (2048), with a registry of raw/aligned pointer
// pairs so that a block can be replaced later. Nothing is freed at exit.
#pragma once

#include <cstddef>

constexpr int kTransTableAlignment = 64;
constexpr int kPawnTableAlignment = 32;
constexpr int kSearchBlockAlignment = 2048;

struct AlignedBlockPair {
  void* raw;       // as the allocator returned it
  void* aligned;   // as handed to the caller
};

constexpr int kAlignedBlockCapacity = 544;
extern AlignedBlockPair aligned_blocks[kAlignedBlockCapacity];
extern int aligned_block_count;

// Stores a block of size bytes aligned to alignment in *out and records it.
// A failed allocation (or a full registry) stores nullptr; the caller
// tests that. A failed allocation is still recorded, with both pointers
// null, so the caller can retry later through AlignedRemalloc.
void AlignedMalloc(void** out, int alignment, std::size_t size);
// Replaces the recorded block whose aligned pointer is *pointer (nullptr
// after a failed allocation) by a new one; the old contents are lost. A
// failed allocation leaves nullptr in *pointer for the caller to test. A
// pointer that was never handed out ends the process with status 1.
void AlignedRemalloc(void** pointer, int alignment, std::size_t size);

template <typename T>
void AlignedMalloc(T** out, int alignment, std::size_t size) {
  void* block;
  AlignedMalloc(&block, alignment, size);
  *out = static_cast<T*>(block);
}

template <typename T>
void AlignedRemalloc(T** pointer, int alignment, std::size_t size) {
  void* block = *pointer;
  AlignedRemalloc(&block, alignment, size);
  *pointer = static_cast<T*>(block);
}
