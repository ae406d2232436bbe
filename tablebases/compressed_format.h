// Compressed table files: the header with its block directory and code
// tables, the bit reader, the canonical Huffman code and the block decoder.
#pragma once

#include <cstdio>

#include "position/types.h"

constexpr int kTbBlockSize = 8192;
constexpr int kTbBlockLog2 = 13;
constexpr int kTbMatchDistances = 24;
constexpr int kTbBlockSymbols = 1024;     // 256 literals, 24 distances x 32 lengths
constexpr int kTbDecodeRootBits = 13;
constexpr int kTbHeaderFixedBytes = 80;   // banner, sizes, counts and the fixed word
constexpr int kTbMinHeaderBytes = 84;
// The bit reader loads up to four bytes past the last bit it hands out.
constexpr int kTbReaderSpareBytes = 4;

// The 64 bytes every compressed file begins with.
extern const u8 tb_compressed_banner[64];

// Bits are taken most significant first from a window that two bytes at a
// time refill. bits_taken counts what was handed out, so that a caller can
// tell a stream that ran past its data. Bytes from end on read as zero: a
// corrupt stream runs on without reading past its buffer.
struct TbBitReader {
  const u8* next;
  const u8* end;
  u32 window;
  int counter;
  u64 bits_taken;
};

void StartBitReader(TbBitReader& reader, const u8* bytes, const u8* end);
// k from 0 to 16.
u32 TakeBits(TbBitReader& reader, int k);

// Error codes of the two code-table builders; 0 is success.
constexpr int kTbErrLengthTooLong = 78854;
constexpr int kTbErrSingleCodeNotOne = 81414;
constexpr int kTbErrIncompleteLevel = 84998;
constexpr int kTbErrNotOneRoot = 86022;
constexpr int kTbErrShortRunPastEnd = 103942;
constexpr int kTbErrLongRunPastEnd = 114694;

// Reads symbol_count code lengths (all zero, the short form up to 128
// symbols, else the long form through two meta codes).
int ReadCodeLengths(TbBitReader& reader, u8* lengths, int symbol_count);
// Fills 2^root_bits root entries (symbol * 32 + bits, or -k linking to the
// node pair k, k+1) and at most 2 * symbol_count node entries after them.
int BuildHuffmanDecodeTable(i16* table, const u8* lengths, int symbol_count, int root_bits);
int DecodeHuffmanSymbol(TbBitReader& reader, const i16* table, int root_bits);

struct CompressedPartInfo {
  i16 decode_table[(1 << kTbDecodeRootBits) + 2 * kTbBlockSymbols];
  i32 match_distance[kTbMatchDistances];   // negated: bytes back
  i32 block_count;
  i32 value_bits;
  i32 block_size;
  i32 last_block_size;
  // Block start offsets: a 32-bit file offset for every eighth block
  // (block 8g) and 16-bit distances from it for the seven blocks after it;
  // block n (the end of the last block) counts as one more start. Eight
  // blocks of at most 8192 bytes keep every distance below 2^16, raw
  // blocks included, at 2.25 bytes per block. The blocks' check values
  // stay in the file, next to the block sizes, and are read with the block.
  u32* group_offsets;    // block_count / 8 + 1 entries
  u16* group_deltas;     // 7 per group: blocks 8g+1 .. 8g+7
  u64 memory_bytes;      // all of the above, counted in tb_decode_memory
};

// State of one block decode and its input. The input keeps the bit
// reader's spare bytes after the largest block.
struct DecodeWorkspace {
  u8* output;
  const u8* input_pointer;
  i32 output_length;
  i32 block;
  i32 compressed_size;
  i32 output_cursor;
  u32 window;
  i32 counter;
  i32 input_cursor;
  u8 state_padding[20];
  u8 input[kTbBlockSize + kTbReaderSpareBytes];
};

constexpr int kTbBlocksPerGroup = 8;

// Bytes a decoder for a part of that many blocks holds.
u64 CompressedPartMemory(u64 block_count);
// File offset where block e starts; e = block_count is the end of the
// last block.
u32 CompressedBlockOffset(const CompressedPartInfo* info, int block);
// Reads the check value of decoded block e from the part's header (the
// first word of the block's pair). 1 on success.
int ReadBlockCheckValue(FILE* file, int block, u32* check_value);

// Uncompressed bytes of the whole part.
u64 CompressedPartBytes(const CompressedPartInfo* info);
// Expected decoded length of block e.
int CompressedBlockLength(const CompressedPartInfo* info, int block);

// Reads and checks the header of an open compressed file and builds its
// decoder. A damaged header is reported in one line naming the file and
// gives null; so does a header too large for the memory left.
CompressedPartInfo* ReadCompressedHeader(FILE* file, const char* path);
void FreeCompressedPart(CompressedPartInfo* info);

// Decodes block e whose compressed_size bytes stand at the start of the
// workspace's input into output (at least the block's length). 1 when the
// block decoded and its bytes give check_value, 0 for a corrupt block.
int DecodeCompressedBlock(const CompressedPartInfo* info, int block, DecodeWorkspace* workspace, int compressed_size,
                          u32 check_value, u8* output);
