/*
 * Serves single bytes of tablebase files from a fixed pool of cached blocks. A read looks in the
 * bucket chain of its table and side; a hit moves the block to the front of the chain and of the
 * LRU list, while a miss takes a free or evicted entry, fills it from the file or the decoder, and
 * links it into both. SetBlockCacheMemory must supply the pool before reads can succeed.
 * Uncompressed, unsplit tables can instead be loaded whole by PreloadTableSide.
 */
#include "tablebases/block_cache.h"

#include <sys/types.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tablebases/compressed_format.h"
#include "tablebases/descriptors.h"

// Where both are held, a bucket's lock is taken before this one; the opposite order could
// deadlock.
SpinLock lru_lock;
SpinLock decode_pool_lock;
DecodeWorkspace* decode_pool[kTbDecodePoolSlots];
int tb_cache_block_count;

namespace {

constexpr int kBlocksPerPart = 1 << 18;   // 2^31 bytes

TbCacheBlock* cache_entries;
u8* cache_data;
// Links are entry indexes plus one, so link 1 is cache_entries[0] and 0 ends a list.
u32 lru_head, lru_tail, free_head;

TbCacheBlock& Entry(u32 link) { return cache_entries[link - 1]; }
u8* DataOf(u32 link) { return cache_data + size_t(link - 1) * kTbCacheDataBytes; }

TbCacheBucket* BucketsOf(int table, int side) {
  return static_cast<TbCacheBucket*>(table_descriptors[table].bucket_table[side]);
}

// The LRU list and the free list: under lru_lock.
void UnlinkLru(u32 link) {
  TbCacheBlock& e = Entry(link);
  if (e.lru_prev) Entry(e.lru_prev).lru_next = e.lru_next; else lru_head = e.lru_next;
  if (e.lru_next) Entry(e.lru_next).lru_prev = e.lru_prev; else lru_tail = e.lru_prev;
  e.lru_next = e.lru_prev = 0;
}

void LinkLruHead(u32 link) {
  TbCacheBlock& e = Entry(link);
  e.lru_prev = 0;
  e.lru_next = lru_head;
  if (lru_head) Entry(lru_head).lru_prev = link; else lru_tail = link;
  lru_head = link;
}

// The free list is singly linked and borrows lru_next; an entry on it must be on neither the LRU
// list nor a chain.
void PushFree(u32 link) {
  Entry(link).lru_next = free_head;
  Entry(link).lru_prev = 0;
  free_head = link;
}

// A bucket chain: under the bucket's lock.
void UnlinkChain(TbCacheBucket& bucket, u32 link) {
  TbCacheBlock& e = Entry(link);
  if (e.chain_prev) Entry(e.chain_prev).chain_next = e.chain_next; else bucket.head = e.chain_next;
  if (e.chain_next) Entry(e.chain_next).chain_prev = e.chain_prev;
  e.chain_next = e.chain_prev = 0;
}

void LinkChainFront(TbCacheBucket& bucket, u32 link) {
  TbCacheBlock& e = Entry(link);
  e.chain_prev = 0;
  e.chain_next = bucket.head;
  if (bucket.head) Entry(bucket.head).chain_prev = link;
  bucket.head = link;
}

// A free entry, or the least recently used one taken out of its bucket.
// With every entry in the hands of other readers it waits for one.
u32 TakeEntry() {
  for (;;) {
    LockSpin(lru_lock);
    if (free_head) {
      const u32 link = free_head;
      free_head = Entry(link).lru_next;
      Entry(link).lru_next = 0;
      UnlockSpin(lru_lock);
      return link;
    }
    const u32 tail = lru_tail;
    if (!tail) {
      UnlockSpin(lru_lock);
      CpuPause();
      // The LRU lock has to be dropped before the bucket's lock is taken, because a hit holds the
      // bucket's lock while it waits for the LRU lock.
      continue;
    }
    // Only the key: the chain links belong to the bucket's lock.
    const int table = Entry(tail).table, side = Entry(tail).side, block = Entry(tail).block;
    UnlockSpin(lru_lock);
    TbCacheBucket& bucket = BucketsOf(table, side)[block % kTbBucketsPerSide];
    LockSpin(bucket.lock);
    LockSpin(lru_lock);
    const TbCacheBlock& now = Entry(tail);
    // While no lock was held, the tail may have been used, evicted or refilled. Matching the key
    // again also proves that the locked bucket is the one that chains this entry; otherwise start
    // over.
    if (lru_tail == tail && now.table == table && now.side == side && now.block == block) {
      UnlinkLru(tail);
      UnlockSpin(lru_lock);
      UnlinkChain(bucket, tail);
      UnlockSpin(bucket.lock);
      return tail;
    }
    UnlockSpin(lru_lock);
    UnlockSpin(bucket.lock);
  }
}

// Waits until some slot is filled. The caller owns the workspace until it hands it back with
// ReturnWorkspace.
DecodeWorkspace* TakeWorkspace() {
  for (;;) {
    LockSpin(decode_pool_lock);
    for (DecodeWorkspace*& slot : decode_pool) {
      if (slot) {
        DecodeWorkspace* workspace = slot;
        slot = nullptr;
        UnlockSpin(decode_pool_lock);
        return workspace;
      }
    }
    UnlockSpin(decode_pool_lock);
    CpuPause();
  }
}

void ReturnWorkspace(DecodeWorkspace* workspace) {
  LockSpin(decode_pool_lock);
  for (DecodeWorkspace*& slot : decode_pool) {
    if (!slot) {
      slot = workspace;
      break;
    }
  }
  UnlockSpin(decode_pool_lock);
}

bool AnyWorkspace() {
  LockSpin(decode_pool_lock);
  bool any = false;
  for (DecodeWorkspace* slot : decode_pool) any = any || slot;
  UnlockSpin(decode_pool_lock);
  return any;
}

// Drops the chains without taking the bucket locks, so no reader may be running.
void ClearAllBuckets() {
  for (int t = 1; t <= kTableCount; ++t)
    for (int s = 0; s < 2; ++s)
      if (TbCacheBucket* buckets = BucketsOf(t, s))
        for (int i = 0; i < kTbBucketsPerSide; ++i) buckets[i].head = 0;
}

// The file is left out of memory; reads go through the cache as before.
int PreloadFault(const char* format, const char* path, std::FILE* file, void* owned) {
  std::printf(format, path);
  std::fflush(stdout);
  std::fclose(file);
  std::free(owned);
  return 0;
}

}  // namespace

void* NewBucketTable() {
  void* memory = TbAllocOrExit(kTbBucketsPerSide * sizeof(TbCacheBucket));
  auto* buckets = static_cast<TbCacheBucket*>(memory);
  // The memory is raw: each bucket must be constructed before its lock or head is used.
  for (int i = 0; i < kTbBucketsPerSide; ++i) new (&buckets[i]) TbCacheBucket{};
  return memory;
}

// Takes each side's lock in turn, so the caller must hold none of them. Paths stay, and a later
// read opens its file again.
void ShutAllTableParts() {
  for (int t = 1; t <= kTableCount; ++t) {
    TableDescriptor& d = table_descriptors[t];
    for (int s = 0; s < 2; ++s) {
      LockSpin(d.side_lock[s]);
      for (std::FILE*& file : d.part_file[s]) {
        if (file) std::fclose(file);
        file = nullptr;
      }
      UnlockSpin(d.side_lock[s]);
    }
  }
}

void ResetBlockCache() {
  if (tb_cache_block_count == 0) return;
  ShutAllTableParts();
  lru_head = lru_tail = free_head = 0;
  // Pushed from last to first, so that link 1 is handed out first.
  for (u32 link = u32(tb_cache_block_count); link >= 1; --link) {
    Entry(link) = TbCacheBlock{};
    PushFree(link);
  }
  ClearAllBuckets();
}

int SetBlockCacheMemory(void* buffer, size_t size) {
  ShutAllTableParts();
  // The chain heads index the old buffer, so they must go before the new one is used.
  ClearAllBuckets();
  lru_head = lru_tail = free_head = 0;
  if (size < 32 || !buffer) {
    tb_cache_block_count = 0;
    cache_entries = nullptr;
    cache_data = nullptr;
    return 0;
  }
  tb_cache_block_count = int(size / kTbCacheBytesPerBlock);
  cache_entries = static_cast<TbCacheBlock*>(buffer);
  // One buffer holds the array of entries first and then their data blocks. It remains the
  // caller's and must outlive its use here.
  cache_data = static_cast<u8*>(buffer) + size_t(tb_cache_block_count) * sizeof(TbCacheBlock);
  ResetBlockCache();
  return 1;
}

int ReadCachedTableByte(int table, int side, int block, int offset) {
  TbCacheBucket* buckets = BucketsOf(table, side);
  if (!buckets || tb_cache_block_count == 0 || block < 0) return kTbReadFailed;
  TbCacheBucket& bucket = buckets[block % kTbBucketsPerSide];

  LockSpin(bucket.lock);
  for (u32 link = bucket.head; link; link = Entry(link).chain_next) {
    // Buckets belong to one table and side, so the block number alone identifies the entry.
    if (Entry(link).block != block) continue;
    LockSpin(lru_lock);
    UnlinkLru(link);
    LinkLruHead(link);
    UnlockSpin(lru_lock);
    UnlinkChain(bucket, link);
    LinkChainFront(bucket, link);
    // The byte is read before the bucket is unlocked, since after that the entry may be evicted
    // and refilled. The last block of a file can be short, hence the test against valid_bytes.
    const int value = offset < Entry(link).valid_bytes ? int(i8(DataOf(link)[offset])) : kTbReadFailed;
    UnlockSpin(bucket.lock);
    return value;
  }
  UnlockSpin(bucket.lock);

  // No lock is held from here to the file access, so two readers may load the same block. Both
  // copies are then linked, and the newer is found first.
  const u32 link = TakeEntry();
  // The entry is on no list now, so this reader alone can reach it and fills it without the
  // bucket's lock.
  TbCacheBlock& entry = Entry(link);
  entry.table = table;
  entry.side = side;
  entry.block = block;
  entry.valid_bytes = 0;
  u8* data = DataOf(link);

  TableDescriptor& d = table_descriptors[table];
  const bool split = (d.table_flags & kTableSplit) != 0;
  // In a split table, block 300000 is block 37856 of part 1.
  const int part = split ? block / kBlocksPerPart : 0;
  const int block_in_part = split ? block % kBlocksPerPart : block;
  bool side_locked = true, ok = false;
  const char* fault = "read error in";   // null: the file would not open
  LockSpin(d.side_lock[side]);
  // Runs once; a break leaves ok false and goes to the shared failure path. side_locked tells
  // whether the side's lock is still to be released.
  do {
    if (part >= kMaxTableParts || !d.part_path[side][part]) break;
    if (!d.part_file[side][part]) {
      std::FILE* file = std::fopen(d.part_path[side][part], "rb");
      if (!file) {
        // Perhaps too many files are open: close them all and try once more.
        UnlockSpin(d.side_lock[side]);
        ShutAllTableParts();
        LockSpin(d.side_lock[side]);
        // With the lock released, another reader may have retired the path or opened the file
        // already.
        if (!d.part_path[side][part]) break;
        file = d.part_file[side][part] ? d.part_file[side][part] : std::fopen(d.part_path[side][part], "rb");
        if (!file) {
          fault = nullptr;
          break;
        }
      }
      d.part_file[side][part] = file;
    }
    std::FILE* file = d.part_file[side][part];
    if (const CompressedPartInfo* info = d.part_decoder[side][part]) {
      if (block_in_part >= info->block_count || !AnyWorkspace()) break;
      const u32 start = CompressedBlockOffset(info, block_in_part);
      // A block's packed size is the distance to the start of the next one.
      const u32 size = CompressedBlockOffset(info, block_in_part + 1) - start;
      if (size == 0 || size > u32(kTbBlockSize)) break;
      DecodeWorkspace* workspace = TakeWorkspace();
      u32 check_value = 0;
      const bool read = ReadBlockCheckValue(file, block_in_part, &check_value) &&
                        fseeko(file, off_t(start), SEEK_SET) == 0 &&
                        std::fread(workspace->input, 1, size, file) == size;
      if (!read) std::clearerr(file);
      // The seek and read share the file's position and need the lock; decoding works on private
      // buffers, so other readers can use the file meanwhile.
      UnlockSpin(d.side_lock[side]);
      side_locked = false;
      ok = read && DecodeCompressedBlock(info, block_in_part, workspace, int(size), check_value, data);
      if (read && !ok) fault = "broken";
      ReturnWorkspace(workspace);
      if (ok) entry.valid_bytes = CompressedBlockLength(info, block_in_part);
    } else {
      // Widened before multiplying, as the byte offset can exceed 32 bits.
      if (fseeko(file, off_t(block_in_part) * kTbBlockSize, SEEK_SET) != 0) break;
      const size_t got = std::fread(data, 1, kTbBlockSize, file);
      // Nothing read at all: the block lies wholly beyond the end of the
      // file, which then is shorter than its table.
      if (got == 0 || (got < size_t(kTbBlockSize) && std::ferror(file))) {
        std::clearerr(file);
        break;
      }
      entry.valid_bytes = int(got);
      ok = true;
    }
  } while (false);
  if (side_locked) UnlockSpin(d.side_lock[side]);

  // The entry goes straight to the free list, as it was never linked. Taking the path away makes
  // later loads from this part fail without touching the file.
  if (!ok) {
    LockSpin(lru_lock);
    PushFree(link);
    UnlockSpin(lru_lock);
    LockSpin(d.side_lock[side]);
    char* path = part < kMaxTableParts ? d.part_path[side][part] : nullptr;
    // The probe asks whether a side has a path without the side's lock.
    if (path) std::atomic_ref<char*>(d.part_path[side][part]).store(nullptr, std::memory_order_relaxed);
    UnlockSpin(d.side_lock[side]);
    // Only the reader that took the path away reports it: once per file.
    if (path) {
      if (!fault)
        std::printf("*** Unable to open %s, table no longer used\n", path);
      else
        std::printf("*** Unable to read %s - %s block %d, table no longer used\n", path, fault, block_in_part);
      std::fflush(stdout);
      std::free(path);
    }
    return kTbReadFailed;
  }

  // Linked into both lists under both locks, so an eviction cannot meet a half-linked entry.
  LockSpin(bucket.lock);
  LockSpin(lru_lock);
  LinkLruHead(link);
  LinkChainFront(bucket, link);
  const int value = offset < entry.valid_bytes ? int(i8(data[offset])) : kTbReadFailed;
  UnlockSpin(lru_lock);
  UnlockSpin(bucket.lock);
  return value;
}

int PreloadTableSide(int table, int side, void* buffer) {
  TableDescriptor& d = table_descriptors[table];
  // A symmetric table keeps one copy, under side 0.
  const int s = (d.table_flags & kTableSymmetric) ? 0 : side;
  if (d.resident_table[s]) return 1;
  if ((d.table_flags & kTableSplit) || d.part_decoder[s][0] || !d.part_path[s][0]) return 0;
  const char* path = d.part_path[s][0];
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return 0;
  const u64 width = (d.table_flags & kTableWideEntries) ? 2 : 1;
  u64 bytes = d.entry_count[s] * width;
  // Without a known entry count, the file's length decides how much is read.
  if (d.entry_count[s] == 0) {
    if (fseeko(file, 0, SEEK_END) != 0) return PreloadFault("*** Seek in %s failed\n", path, file, nullptr);
    const off_t end = ftello(file);
    if (end < 0) return PreloadFault("*** Cannot find length of %s\n", path, file, nullptr);
    bytes = u64(end);
  }
  // Two-byte tables must have fewer than 2^32 entries, so 2^33 bytes is already too big.
  if (width == 2 && bytes / 2 >= (u64(1) << 32))
    return PreloadFault("*** %s too big to read into memory\n", path, file, nullptr);
  // A buffer passed in must have room for all the bytes; its size is not checked here.
  void* owned = buffer ? nullptr : TbAllocOrExit(size_t(bytes));
  if (!buffer) buffer = owned;
  if (fseeko(file, 0, SEEK_SET) != 0) return PreloadFault("*** Seek in %s failed\n", path, file, owned);
  if (std::fread(buffer, 1, size_t(bytes), file) != bytes)
    return PreloadFault("*** Read from %s failed\n", path, file, owned);
  std::fclose(file);
  // Set only after a complete read, so a failed load leaves the side unloaded.
  d.resident_table[s] = buffer;
  return 1;
}
