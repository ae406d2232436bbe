/*
 * Gets alignment by asking malloc for extra bytes and rounding the address up. Each registry entry
 * keeps the raw pointer beside the rounded one, because free accepts only the raw one, and a
 * replacement finds its entry by searching for the aligned pointer.
 */
#include "base/aligned_alloc.h"

#include <cstdint>
#include <cstdlib>

#include "base/messages.h"

AlignedBlockPair aligned_blocks[kAlignedBlockCapacity];
int aligned_block_count = 0;

namespace {

// Allocates the padded block; both pointers are null when that fails,
// including a size so large that the padding would wrap around.
AlignedBlockPair AllocatePair(int alignment, std::size_t size) {
  const std::size_t padding = std::size_t(alignment) - 1;
  if (size > SIZE_MAX - padding) return {nullptr, nullptr};
  void* raw = std::malloc(size + padding);
  if (!raw) return {nullptr, nullptr};
  // Adding the padding and clearing the low bits rounds up: with alignment 64, 0x1010 + 63 =
  // 0x104F, masked to 0x1040. This holds only for powers of two.
  const std::uintptr_t address = (reinterpret_cast<std::uintptr_t>(raw) + padding) & ~std::uintptr_t(padding);
  return {raw, reinterpret_cast<void*>(address)};
}

}  // namespace

void AlignedMalloc(void** out, int alignment, std::size_t size) {
  if (aligned_block_count >= kAlignedBlockCapacity) {
    *out = nullptr;
    return;
  }
  const AlignedBlockPair pair = AllocatePair(alignment, size);
  aligned_blocks[aligned_block_count++] = pair;
  *out = pair.aligned;
}

void AlignedRemalloc(void** pointer, int alignment, std::size_t size) {
  int entry = 0;
  while (entry < aligned_block_count && aligned_blocks[entry].aligned != *pointer) entry++;
  if (entry == aligned_block_count) {
    EmitMessage(kAlwaysShow, "ERROR  AlignedRemalloc() given an invalid pointer\n");
    exit(1);
  }
  // Freed first, so the old and new blocks never occupy memory together.
  std::free(aligned_blocks[entry].raw);
  aligned_blocks[entry] = AllocatePair(alignment, size);
  *pointer = aligned_blocks[entry].aligned;
}
