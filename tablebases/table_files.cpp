/*
 * Finds table files in a list of directories and records their paths and decoders in the table
 * descriptors. SetUpTablebases first drops everything a former set-up registered, then walks the
 * directories in order and calls RegisterTableSide for each table, which registers the side's
 * parts one by one through RegisterTableFile. A part that already has a path is left alone, which
 * is how an earlier directory wins over a later one. When a compressed file has been met, the pool
 * of decode workspaces is filled at the end.
 */
#include "tablebases/table_files.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tablebases/block_cache.h"
#include "tablebases/compressed_format.h"
#include "tablebases/descriptors.h"

u64 tb_decode_memory;

namespace {

constexpr int kMaxDirectoryLength = 1023;
constexpr u64 kPartBytes = u64(1) << 31;
constexpr int kDecodeBlockAllocationError = 205317;

// Set once a compressed file has been registered: from then on every
// set-up fills the decode pool.
bool compressed_seen;

bool IsListSeparator(char c) { return c == ',' || c == ';' || c == ':'; }

// A split table is cut into parts of 2^31 bytes, the last one shorter: 5000000000 one-byte entries
// need 5000000000 / 2147483648 + 1 = 3 parts.
int PartCount(int table, int side) {
  const TableDescriptor& d = table_descriptors[table];
  if (!(d.table_flags & kTableSplit)) return 1;
  const u64 width = (d.table_flags & kTableWideEntries) ? 2 : 1;
  return int(d.entry_count[side] * width / kPartBytes) + 1;
}

// The name variants of a part, in the order they are tried.
int NameVariants(const char* directory, int table, int side, int part, std::string names[5]) {
  const TableDescriptor& d = table_descriptors[table];
  std::string base = directory;
  if (!base.empty() && base.back() != '/') base += '/';
  base += d.table_name;
  const char* ending = side == 0 ? "qbw" : "qbb";
  if (d.table_flags & kTableSplit) {
    const char part_char = char(part < 10 ? '0' + part : 'a' + part - 10);
    base = base + "." + part_char + "." + ending;
    names[0] = base;
    names[1] = base + ".emd";
    return 2;
  }
  names[0] = base + "." + ending;
  names[1] = base + "." + ending + ".emd";
  names[2] = base + "_" + ending + ".emd";
  names[3] = base + "_" + ending + "_emd";
  if (table > 145) return 4;
  names[4] = base + ending + ".emd";
  return 5;
}

// A regular file: a directory, a FIFO or a device named like a table is
// no table, and opening a FIFO would wait for a writer.
bool IsRegularFile(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

void CountDecodeMemory(u64 bytes) { tb_decode_memory += bytes; }

u64 DecodeMemoryKilobytes() { return (tb_decode_memory + 1023) / 1024; }

// Length is in entries, not bytes, so callers halve the byte size of a wide table. The part number
// is not known here, so a split part may have either the full length or the remainder: with
// 5000000000 one-byte entries, 2147483648 or 705032704. A side with no known entry count accepts
// any length.
int CheckTableLength(int table, int side, u64 length, const char* path) {
  const TableDescriptor& d = table_descriptors[table];
  const u64 count = d.entry_count[side];
  if (count == 0) return 1;
  u64 full = count, remainder = count;
  bool fits;
  if (d.table_flags & kTableSplit) {
    full = (d.table_flags & kTableWideEntries) ? kPartBytes / 2 : kPartBytes;
    remainder = count % full;
    fits = length == full || length == remainder;
  } else {
    fits = length == count;
  }
  if (fits) return 1;
  std::printf("*** %s corrupted %llu %llu %llu\n", path, (unsigned long long)full, (unsigned long long)remainder,
              (unsigned long long)length);
  std::fflush(stdout);
  return 0;
}

int RegisterTableFile(const char* directory, int table, int side, int part) {
  TableDescriptor& d = table_descriptors[table];
  const int s = (d.table_flags & kTableSymmetric) ? 0 : side;
  if (d.part_path[s][part] || d.resident_table[s]) return 1;

  std::string names[5];
  const int variants = NameVariants(directory, table, s, part, names);
  const bool wide = (d.table_flags & kTableWideEntries) != 0;
  const char* path = nullptr;
  CompressedPartInfo* decoder = nullptr;
  for (int variant = 0; variant < variants && !path; ++variant) {
    const char* name = names[variant].c_str();
    if (!IsRegularFile(name)) continue;
    std::FILE* file = std::fopen(name, "rb");
    if (!file) continue;
    bool sound = true;
    if (variant == 0) {
      // Only byte-wide sides below 2^31 entries have their plain file measured, and there bytes
      // equal entries. Other plain files are taken by name alone.
      if (!wide && d.entry_count[s] < kPartBytes) {
        if (fseeko(file, 0, SEEK_END) != 0) {
          std::printf("*** Seek in %s failed\n", name);
          std::fflush(stdout);
          sound = false;
        } else {
          sound = CheckTableLength(table, s, u64(ftello(file)), name);
        }
      }
    } else {
      // Set before the header is read, so even a damaged compressed file makes set-up fill the
      // decode pool.
      compressed_seen = true;
      decoder = ReadCompressedHeader(file, name);
      const u64 bytes = decoder ? CompressedPartBytes(decoder) : 0;
      sound = decoder && CheckTableLength(table, s, wide ? bytes / 2 : bytes, name);
      if (!sound) {
        FreeCompressedPart(decoder);
        // Cleared so that a later variant, or the end of the loop, never sees the freed decoder.
        decoder = nullptr;
      }
    }
    std::fclose(file);
    if (sound) path = name;
  }
  // Without a path no decoder is left to release, as each rejected one was freed in the loop.
  if (!path) return 0;
  if (decoder) CountDecodeMemory(decoder->memory_bytes);

  RegisterTableMaterial(table, path);
  // The path points into the local names array, so the descriptor needs its own copy.
  const size_t length = std::strlen(path) + 1;
  char* copy = static_cast<char*>(TbAllocOrExit(length));
  std::memcpy(copy, path, length);
  std::free(d.part_path[s][part]);
  d.part_path[s][part] = copy;
  // The bucket table belongs to the side and is shared by its parts, so only the first registered
  // part creates it.
  if (!d.bucket_table[s]) d.bucket_table[s] = NewBucketTable();
  FreeCompressedPart(d.part_decoder[s][part]);
  d.part_decoder[s][part] = decoder;
  return 1;
}

int RegisterTableSide(const char* directory, int table, int side) {
  const int parts = PartCount(table, side);
  int registered = 0;
  for (int part = 0; part < parts && part < kMaxTableParts; ++part) {
    // Parts are looked for in order and the first gap ends the search, so later parts of an
    // incomplete set stay unregistered.
    if (!RegisterTableFile(directory, table, side, part)) break;
    registered = 1;
  }
  return registered;
}

int SetUpTablebases(const char* directory_list) {
  tb_decode_memory = 0;
  // Cached blocks would still name the bucket tables freed below.
  ResetBlockCache();
  ShutAllTableParts();
  // The locks are forced open whoever holds them, so no other thread may be probing while set-up
  // runs.
  lru_lock.held.store(0);
  decode_pool_lock.held.store(0);
  for (int t = 1; t <= kTableCount; ++t)
    for (SpinLock& lock : table_descriptors[t].side_lock) lock.held.store(0);

  // The static initialiser runs once per process; later set-ups reuse the index tables and the
  // trie, which are ready before any file is registered.
  static const bool built = [] {
    BuildTablebaseIndexTables();
    BuildMaterialTrie();
    return true;
  }();
  (void)built;

  for (int t = 1; t <= kTableCount; ++t) {
    TableDescriptor& d = table_descriptors[t];
    for (int s = 0; s < 2; ++s) {
      // Bucket tables of resident sides are kept; the others are freed here and made again on
      // registration.
      if (!d.resident_table[s]) {
        std::free(d.bucket_table[s]);
        d.bucket_table[s] = nullptr;
      }
      for (int part = 0; part < kMaxTableParts; ++part) {
        std::free(d.part_path[s][part]);
        d.part_path[s][part] = nullptr;
        FreeCompressedPart(d.part_decoder[s][part]);
        d.part_decoder[s][part] = nullptr;
      }
    }
  }
  for (DecodeWorkspace*& slot : decode_pool) {
    std::free(slot);
    slot = nullptr;
  }
  // A null list thus serves to unload: by now all paths, decoders and workspaces are released.
  if (!directory_list) return 0;

  int largest = 0;
  const char* item = directory_list;
  for (;;) {
    const char* end = item;
    while (*end && !IsListSeparator(*end)) ++end;
    // Two separators in a row, or one at the end as in "a;", give an empty name and so a scan of
    // the current directory.
    std::string directory(item, size_t(end - item));
    if (directory.size() > kMaxDirectoryLength) directory.resize(kMaxDirectoryLength);
    for (int t = 1; t <= kTableCount; ++t) {
      const bool symmetric = (table_descriptors[t].table_flags & kTableSymmetric) != 0;
      int found = RegisterTableSide(directory.c_str(), t, 0);
      // Both sides of a symmetric table share side 0, so there is no second file to look for.
      if (!symmetric) found |= RegisterTableSide(directory.c_str(), t, 1);
      if (found && t > largest) largest = t;
    }
    if (!*end) break;
    item = end + 1;
  }

  if (compressed_seen) {
    for (DecodeWorkspace*& slot : decode_pool) {
      if (slot) continue;
      slot = static_cast<DecodeWorkspace*>(std::calloc(1, sizeof(DecodeWorkspace)));
      if (!slot) {
        std::printf("*** Cannot allocate decode block: error code %d\n", kDecodeBlockAllocationError);
        std::fflush(stdout);
        std::exit(1);
      }
      CountDecodeMemory(sizeof(DecodeWorkspace));
    }
  }
  // Table numbers rise with the number of men: 1-5 have three, 6-35 four, 36-145 five and the rest
  // six, so the largest number found settles the answer.
  return largest > 145 ? 6 : largest > 35 ? 5 : largest > 5 ? 4 : largest >= 1 ? 3 : 0;
}
