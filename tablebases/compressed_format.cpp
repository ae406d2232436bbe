/*
 * Turns the header of a compressed part into a decoder and unpacks blocks of up to 8192 bytes with
 * it. ReadCompressedHeader checks the header, sums the packed block sizes into start offsets and
 * sends the code lengths through ReadCodeLengths to BuildHuffmanDecodeTable. DecodeCompressedBlock
 * then needs that decoder, the block's bytes in a workspace and the value from
 * ReadBlockCheckValue. The decoder is not changed after the header is read; the state of a decode
 * stays in the workspace and a local bit reader.
 */
#include "tablebases/compressed_format.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdlib>
#include <cstring>

#include "tablebases/crc32.h"

namespace {

constexpr u8 kFixedWord[4] = {0x00, 0x40, 0x01, 0xF5};
// Above every stored value: the largest root entry is 1023 * 32 + 13 = 32749. Returned as a
// symbol, it fails the range checks of the callers.
constexpr i16 kUnsetEntry = 32767;
constexpr int kMetaSymbols = 64;
constexpr int kMetaRootBits = 8;

u32 ReadBigEndian32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }

// One line naming the file and its fault; the caller leaves the file out.
CompressedPartInfo* HeaderFault(const char* path, const char* why) {
  std::printf("*** Unable to read %s - %s\n", path, why);
  std::fflush(stdout);
  return nullptr;
}

}  // namespace

// Sixty characters ending in CR LF, then four zero bytes.
const u8 tb_compressed_banner[64] = "Compressed by Tamrik table packer                         \r\n";
static_assert(sizeof "Compressed by Tamrik table packer                         \r\n" == 61);

// The counter is the number of unread window bits less 16. TakeBits keeps it from 1 to 16 between
// calls, so at least 17 bits can be peeked at without a refill.
void StartBitReader(TbBitReader& reader, const u8* bytes, const u8* end) {
  reader.end = end;
  reader.window = 0;
  for (int i = 0; i < 4; ++i) reader.window = reader.window << 8 | (bytes + i < end ? bytes[i] : 0);
  reader.next = bytes + 4;
  reader.counter = 16;
  reader.bits_taken = 0;
}

u32 TakeBits(TbBitReader& reader, int k) {
  // A 32-bit shift by 32 is undefined, and one-symbol tables do ask for zero bits.
  if (k == 0) return 0;
  const u32 bits = reader.window >> (32 - k);
  reader.window <<= k;
  reader.counter -= k;
  reader.bits_taken += u64(k);
  if (reader.counter <= 0) {
    const u8* p = reader.next;
    const u32 pair = p + 2 <= reader.end ? u32(p[0]) << 8 | p[1]
                                          : u32(p < reader.end ? p[0] : 0) << 8;
    // The new pair goes directly below the unread bits. Taking 10 bits twice from a fresh reader
    // moves the counter from 16 to 6 to -4: 12 bits are left, the pair is shifted by 4, and the
    // counter becomes 12.
    reader.window |= pair << -reader.counter;
    reader.next += 2;
    reader.counter += 16;
  }
  return bits;
}

// Peeks before it consumes. Root entry 2087 is 65 * 32 + 7: symbol 65, of which 7 bits are taken,
// leaving the other peeked bits for the next code.
int DecodeHuffmanSymbol(TbBitReader& reader, const i16* table, int root_bits) {
  const int entry = table[reader.window >> (32 - root_bits)];
  if (entry >= 0) {
    TakeBits(reader, entry & 31);
    return entry >> 5;
  }
  // A negative entry links to a node pair, and each further bit picks one half of a pair. Pairs
  // start at 2^root_bits, so a link is never 0 and its sign tells it from a symbol.
  TakeBits(reader, root_bits);
  int node = -entry;
  // A complete code of at most 31 bits walks at most 31 - root_bits nodes.
  for (int step = 0; step < 32; ++step) {
    const int member = table[node + int(TakeBits(reader, 1))];
    if (member >= 0) return member;
    node = -member;
  }
  return kUnsetEntry;
}

int BuildHuffmanDecodeTable(i16* table, const u8* lengths, int symbol_count, int root_bits) {
  const int root_size = 1 << root_bits;
  int count[32] = {};
  for (int s = 0; s < symbol_count; ++s) {
    if (lengths[s] > 31) return kTbErrLengthTooLong;
    count[lengths[s]]++;
  }
  const int coded = symbol_count - count[0];
  if (coded == 0) {
    for (int i = 0; i < root_size; ++i) table[i] = 0;
    return 0;
  }
  // A lone symbol must have length 1, yet its entries hold a bit count of 0, so decoding it
  // consumes nothing.
  if (coded == 1) {
    int symbol = 0;
    while (lengths[symbol] == 0) ++symbol;
    if (lengths[symbol] != 1) return kTbErrSingleCodeNotOne;
    for (int i = 0; i < root_size; ++i) table[i] = i16(symbol * 32);
    return 0;
  }
  // Pairs nodes into parents from the deepest level up, which accepts complete codes alone.
  // Lengths 1, 2, 2 give 2 nodes, then 1 + 1 = 2, then one root; 2, 2, 2 fails at the odd 3.
  // Completeness leaves no root entry unset.
  int nodes = 0;
  for (int length = 31; length >= 1; --length) {
    nodes += count[length];
    if (nodes & 1) return kTbErrIncompleteLevel;
    nodes >>= 1;
  }
  if (nodes != 1) return kTbErrNotOneRoot;

  // Canonical numbering: codes of one length are consecutive in symbol order. Lengths 1, 2, 2 give
  // 0, 10 and 11 in binary.
  u32 next_code[32] = {};
  u32 code = 0;
  for (int length = 1; length <= 31; ++length) {
    code = (code + u32(length > 1 ? count[length - 1] : 0)) << 1;
    next_code[length] = code;
  }
  const int table_size = root_size + 2 * symbol_count;
  for (int i = 0; i < table_size; ++i) table[i] = kUnsetEntry;
  int next_free = root_size;
  for (int s = 0; s < symbol_count; ++s) {
    const int length = lengths[s];
    if (length == 0) continue;
    const u32 c = next_code[length]++;
    if (length <= root_bits) {
      // A short code owns every root index that begins with it: binary 10 with 8 root bits fills
      // entries 128 to 191.
      const u32 first = c << (root_bits - length);
      for (u32 i = 0; i < (1u << (root_bits - length)); ++i) table[first + i] = i16(s * 32 + length);
      continue;
    }
    // The leading root_bits bits choose the root slot; the others, high bit first, walk node pairs
    // created on demand. The last slot takes the bare symbol, as the decoder consumes these bits
    // singly.
    i16* slot = &table[c >> (length - root_bits)];
    for (int bit = length - root_bits - 1;; --bit) {
      if (*slot == kUnsetEntry) {
        if (next_free + 2 > table_size) return kTbErrNotOneRoot;
        table[next_free] = table[next_free + 1] = kUnsetEntry;
        *slot = i16(-next_free);
        next_free += 2;
      }
      if (*slot >= 0) return kTbErrIncompleteLevel;   // a shorter code is a prefix of this one
      slot = &table[-*slot + int((c >> bit) & 1)];
      if (bit == 0) break;
    }
    if (*slot != kUnsetEntry) return kTbErrIncompleteLevel;
    *slot = i16(s);
  }
  return 0;
}

int ReadCodeLengths(TbBitReader& reader, u8* lengths, int symbol_count) {
  if (TakeBits(reader, 1)) {
    std::memset(lengths, 0, size_t(symbol_count));
    return 0;
  }
  if (symbol_count <= 128) {
    // All lengths share one width, and a zero is followed by a 4-bit count of further zeros: count
    // 3 makes four zeros in all.
    const int width = int(TakeBits(reader, 5));
    for (int s = 0; s < symbol_count;) {
      // The width field can name up to 31 bits; the reader hands out 16 at a time.
      u32 bits = 0;
      if (width > 16) bits = TakeBits(reader, width - 16) << 16;
      bits |= TakeBits(reader, width > 16 ? 16 : width);
      const int length = int(bits);
      lengths[s++] = u8(length);
      if (length != 0) continue;
      const int run = int(TakeBits(reader, 4));
      if (s + run > symbol_count) return kTbErrShortRunPastEnd;
      for (int i = 0; i < run; ++i) lengths[s++] = 0;
    }
    return 0;
  }
  // The recursive call has 128 symbols, so it cannot reach this long form again. The first 64
  // lengths build code_a, for lengths and repeats, the others code_b, for run lengths.
  u8 meta[2 * kMetaSymbols];
  if (const int error = ReadCodeLengths(reader, meta, 2 * kMetaSymbols)) return error;
  i16 code_a[(1 << kMetaRootBits) + 2 * kMetaSymbols];
  i16 code_b[(1 << kMetaRootBits) + 2 * kMetaSymbols];
  if (const int error = BuildHuffmanDecodeTable(code_a, meta, kMetaSymbols, kMetaRootBits)) return error;
  if (const int error = BuildHuffmanDecodeTable(code_b, meta + kMetaSymbols, kMetaSymbols, kMetaRootBits))
    return error;
  for (int s = 0; s < symbol_count;) {
    const int m = DecodeHuffmanSymbol(reader, code_a, kMetaRootBits);
    if (m < 32) {
      lengths[s++] = u8(m);
      continue;
    }
    if (m >= kMetaSymbols) return kTbErrLongRunPastEnd;
    // Symbols from 32 on repeat length m - 32 for run + 2 symbols. With m = 37, v = 34 and extra
    // bits 3, run is 4 + 31 + 3 = 38, so 40 symbols get length 5.
    const int v = DecodeHuffmanSymbol(reader, code_b, kMetaRootBits);
    i64 run;
    if (v < 32) {
      run = v;
    } else if (v - 32 <= 16) {
      run = (i64(1) << (v - 32)) + 31 + TakeBits(reader, v - 32);
    } else {
      return kTbErrLongRunPastEnd;   // longer than any symbol count
    }
    if (s + run + 2 > symbol_count) return kTbErrLongRunPastEnd;
    for (i64 i = 0; i < run + 2; ++i) lengths[s++] = u8(m - 32);
  }
  return 0;
}

// A group takes 4 + 14 = 18 bytes. Sixteen blocks have 17 starts, the end included, and need 3
// groups; ReadCompressedHeader must allocate by the same rule.
u64 CompressedPartMemory(u64 block_count) {
  const u64 groups = block_count / kTbBlocksPerGroup + 1;
  return sizeof(CompressedPartInfo) + groups * (4 + 2 * (kTbBlocksPerGroup - 1));
}

// Block 19 is place 3 of group 2, so its distance is element 2 * 7 + 2 = 16. The caller keeps
// block from 0 to block_count.
u32 CompressedBlockOffset(const CompressedPartInfo* info, int block) {
  const int group = block / kTbBlocksPerGroup, within = block % kTbBlocksPerGroup;
  const u32 base = info->group_offsets[group];
  return within ? base + info->group_deltas[group * (kTbBlocksPerGroup - 1) + within - 1] : base;
}

// Moves the file position, and leaves check_value unchanged on failure. Block 3 reads at 80 + 24 =
// 104.
int ReadBlockCheckValue(FILE* file, int block, u32* check_value) {
  u8 word[4];
  if (fseeko(file, off_t(kTbHeaderFixedBytes) + 8 * off_t(block), SEEK_SET) != 0 ||
      std::fread(word, 1, sizeof word, file) != sizeof word)
    return 0;
  *check_value = ReadBigEndian32(word);
  return 1;
}

u64 CompressedPartBytes(const CompressedPartInfo* info) {
  return u64(info->block_count - 1) * u64(info->block_size) + u64(info->last_block_size);
}

int CompressedBlockLength(const CompressedPartInfo* info, int block) {
  return block == info->block_count - 1 ? info->last_block_size : info->block_size;
}

// Also takes a half-built decoder: the record is zeroed when allocated, so a missing array is
// null, which free ignores.
void FreeCompressedPart(CompressedPartInfo* info) {
  if (!info) return;
  std::free(info->group_offsets);
  std::free(info->group_deltas);
  std::free(info);
}

// The file must be positioned at its start. The caller owns the result and releases it with
// FreeCompressedPart.
CompressedPartInfo* ReadCompressedHeader(FILE* file, const char* path) {
  u8 fixed[kTbHeaderFixedBytes];
  if (std::fread(fixed, 1, sizeof fixed, file) != sizeof fixed) return HeaderFault(path, "read error");
  const u32 header_size = ReadBigEndian32(fixed + 64);
  const int value_bits = fixed[70];
  const u32 block_count = ReadBigEndian32(fixed + 72);
  if (std::memcmp(fixed, tb_compressed_banner, 64) != 0 || header_size < kTbMinHeaderBytes || value_bits > 16 ||
      fixed[71] != kTbMatchDistances || std::memcmp(fixed + 76, kFixedWord, 4) != 0)
    return HeaderFault(path, "file broken");
  // The block check values and the directory must lie inside the header,
  // before its own check value.
  const u64 directory_bits = (u64(block_count) + 1 + kTbMatchDistances) * u64(value_bits);
  const u64 directory_bytes = (directory_bits + 7) / 8;
  const u64 directory_start = kTbHeaderFixedBytes + 8 * u64(block_count);
  if (block_count == 0 || block_count > u32(INT32_MAX / 8) || directory_start + directory_bytes + 4 > header_size)
    return HeaderFault(path, "file broken");
  // Comparing with the real file size before allocating keeps a damaged size field from requesting
  // a huge buffer.
  struct stat file_status;
  if (fstat(fileno(file), &file_status) != 0 || u64(file_status.st_size) < header_size)
    return HeaderFault(path, "read error");

  const int n = int(block_count);
  const size_t groups = size_t(n) / kTbBlocksPerGroup + 1;
  u8* header = static_cast<u8*>(std::calloc(size_t(header_size) + kTbReaderSpareBytes, 1));
  auto* info = static_cast<CompressedPartInfo*>(std::calloc(1, sizeof(CompressedPartInfo)));
  if (info) {
    info->group_offsets = static_cast<u32*>(std::malloc(4 * groups));
    info->group_deltas = static_cast<u16*>(std::malloc(2 * (kTbBlocksPerGroup - 1) * groups));
  }
  const auto fail = [&](const char* why) {
    std::free(header);
    FreeCompressedPart(info);
    return HeaderFault(path, why);
  };
  if (!header || !info || !info->group_offsets || !info->group_deltas) return fail("out of memory");
  std::memcpy(header, fixed, sizeof fixed);
  if (std::fread(header + kTbHeaderFixedBytes, 1, header_size - kTbHeaderFixedBytes, file) !=
      header_size - kTbHeaderFixedBytes)
    return fail("read error");
  if (UpdateCrc32(header, header_size - 4, 0) != ReadBigEndian32(header + header_size - 4)) return fail("file broken");

  // Tested after the check value, so this message is about an intact header.
  if (value_bits != kTbBlockLog2) {
    std::printf("*** %s: Unsupported block size %d\n", path, 1 << value_bits);
    std::fflush(stdout);
    std::free(header);
    FreeCompressedPart(info);
    return nullptr;
  }
  info->block_count = n;
  info->value_bits = value_bits;
  info->block_size = kTbBlockSize;
  info->memory_bytes = CompressedPartMemory(block_count);

  TbBitReader reader;
  StartBitReader(reader, header + directory_start, header + header_size);
  // Starts are running sums. A header of 1000 bytes and sizes 3000, 0 (meaning 8192) and 500 give
  // 1000, 4000, 12192 and the end 12692; group 0 keeps 1000 and distances 3000, 11192 and 11692.
  u64 offset = header_size;
  u64 group_start = offset;
  for (int i = 0; i <= n; ++i) {
    const int within = i % kTbBlocksPerGroup;
    if (within == 0) {
      info->group_offsets[i / kTbBlocksPerGroup] = u32(offset);
      group_start = offset;
    } else {
      // At most seven blocks of 8192 bytes lie between: below 2^16.
      info->group_deltas[(i / kTbBlocksPerGroup) * (kTbBlocksPerGroup - 1) + within - 1] = u16(offset - group_start);
    }
    // Offsets are signed 32-bit file positions: a part ends before 2^31.
    if (offset > u64(INT32_MAX)) return fail("file broken");
    // The end has no size; reading one here would swallow the last block's length, which comes
    // next in the stream.
    if (i == n) break;
    const u32 size = TakeBits(reader, value_bits);
    offset += size ? size : u32(info->block_size);
  }
  const u32 last = TakeBits(reader, value_bits);
  info->last_block_size = last ? i32(last) : info->block_size;
  for (int i = 0; i < kTbMatchDistances; ++i) info->match_distance[i] = -i32(TakeBits(reader, value_bits));

  const u64 lengths_start = directory_start + directory_bytes;
  // Code lengths begin on a byte boundary, hence a fresh reader. Its window may load bytes of the
  // final check value; bits_taken shows whether any were used.
  StartBitReader(reader, header + lengths_start, header + header_size);
  u8 lengths[kTbBlockSymbols];
  if (ReadCodeLengths(reader, lengths, kTbBlockSymbols) != 0 ||
      reader.bits_taken > (header_size - 4 - lengths_start) * 8 ||
      BuildHuffmanDecodeTable(info->decode_table, lengths, kTbBlockSymbols, kTbDecodeRootBits) != 0)
    return fail("file broken");
  std::free(header);
  return info;
}

// On a result of 0 the output may already be partly or wholly overwritten.
int DecodeCompressedBlock(const CompressedPartInfo* info, int block, DecodeWorkspace* workspace, int compressed_size,
                          u32 check_value, u8* output) {
  if (block < 0 || block >= info->block_count || compressed_size <= 0 || compressed_size > kTbBlockSize) return 0;
  const int length = CompressedBlockLength(info, block);
  workspace->output = output;
  workspace->output_length = length;
  workspace->block = block;
  workspace->input_pointer = workspace->input;
  workspace->compressed_size = compressed_size;
  // A size equal to the decoded length marks a block stored raw.
  if (compressed_size == length) {
    std::memcpy(output, workspace->input, size_t(length));
  } else {
    std::memset(workspace->input + compressed_size, 0, kTbReaderSpareBytes);
    TbBitReader reader;
    StartBitReader(reader, workspace->input, workspace->input + compressed_size);
    const u64 bits_available = u64(compressed_size) * 8;
    int out = 0;
    while (out < length) {
      const int symbol = DecodeHuffmanSymbol(reader, info->decode_table, kTbDecodeRootBits);
      // Past the end the reader supplies zeros that may still decode, so the bit count is tested
      // before the symbol is used.
      if (reader.bits_taken > bits_available || symbol >= kTbBlockSymbols) return 0;
      if (symbol < 256) {
        output[out++] = u8(symbol);
        continue;
      }
      // Symbol 336 gives t = 80: distance number 2 and code 16, so m = 2, and extra bits 3 make a
      // run of 4 + 14 + 3 = 21. Code 31 has 17 extra bits and needs two reads.
      const int t = symbol - 256;
      const int code = t & 31;
      int run;
      if (code <= 14) {
        run = code + 1;
      } else {
        const int m = code - 14;
        u32 extra = m > 16 ? TakeBits(reader, m - 16) << 16 : 0;
        extra |= TakeBits(reader, m > 16 ? 16 : m);
        run = int((1u << m) + 14 + extra);
        if (reader.bits_taken > bits_available) return 0;
      }
      // The source must lie within the bytes already written to output.
      const int back = -info->match_distance[t >> 5];
      if (back <= 0 || back > out) return 0;
      if (run > length - out) run = length - out;
      // Copies forwards byte by byte because the ranges may overlap: distance 1 and run 5 repeat
      // the last byte five times.
      for (int i = 0; i < run; ++i, ++out) output[out] = output[out - back];
    }
    workspace->output_cursor = out;
    workspace->window = reader.window;
    workspace->counter = reader.counter;
    workspace->input_cursor = int(reader.next - workspace->input);
  }
  return UpdateCrc32(output, size_t(length), 0) == check_value;
}
