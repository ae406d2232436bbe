// Settings of the tablebase commands: the block cache's size and buffer.
#pragma once

#include "position/types.h"

constexpr u64 kDefaultTbCacheBytes = 1048576;

// Bytes of the block cache that "cache" sets and "egtb" hands over.
extern u64 tb_block_cache_bytes;
// The cache buffer; null until "egtb" or "cache" allocates it.
extern void* tb_block_cache_memory;
