// The block cache that every table read goes through: 8192-byte blocks of
// uncompressed table data shared by all table sides and search threads,
// with an LRU list, a free list and 32 buckets per table side, and the
// block reads from plain and compressed part files.
#pragma once

#include <cstddef>

#include "position/types.h"
#include "base/spin_lock.h"

struct DecodeWorkspace;

// One cache entry, 32 bytes on every platform: links are entry numbers
// plus one (0 = none), and the entry's data area follows from its number.
struct TbCacheBlock {
  i32 table;
  i32 side;
  i32 block;
  u32 lru_next;     // the next older entry; the free list uses it too
  u32 lru_prev;
  u32 chain_next;
  u32 chain_prev;
  i32 valid_bytes;  // bytes of the block that the file holds
};
static_assert(sizeof(TbCacheBlock) == 32);

// A bucket: its lock and the head of its chain (0 = empty). A table
// side's 32 buckets take 256 bytes; zeroed memory is an empty table.
struct TbCacheBucket {
  SpinLock lock;
  u32 head;
};
static_assert(sizeof(TbCacheBucket) == 8);

constexpr int kTbBucketsPerSide = 32;
constexpr int kTbCacheDataBytes = 8228;   // 8192 bytes and slack
constexpr int kTbCacheBytesPerBlock = int(sizeof(TbCacheBlock)) + kTbCacheDataBytes;   // 8260
constexpr int kTbDecodePoolSlots = 8;
constexpr int kTbReadFailed = 32767;

extern SpinLock lru_lock;
extern SpinLock decode_pool_lock;
extern DecodeWorkspace* decode_pool[kTbDecodePoolSlots];
extern int tb_cache_block_count;

// An empty bucket table for a table side (256 bytes, zeroed).
void* NewBucketTable();

// Closes all table files and carves the buffer into floor(size / 8260)
// blocks. 1 when size is at least 32 bytes, else 0 (no cache).
int SetBlockCacheMemory(void* buffer, size_t size);
// Closes all table files, frees every entry and empties every bucket.
void ResetBlockCache();
// Closes every open part file, each under its side's lock.
void ShutAllTableParts();

// The signed byte at offset (0-8191) of block number block of a table
// side (side 0 for a symmetric table), or kTbReadFailed when the block
// cannot be read. A read that finds the part broken unregisters it and
// says so in one line naming the file.
int ReadCachedTableByte(int table, int side, int block, int offset);

// Reads a whole plain, unsplit side into memory (buffer, or a new one).
// A file that cannot be read whole is reported and gives 0.
int PreloadTableSide(int table, int side, void* buffer);
