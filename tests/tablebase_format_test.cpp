// The compressed table format: check values, code tables, the block
// decoder's edge cases, corrupt blocks, header faults, and round trips
// through the test packer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tablebases/compressed_format.h"
#include "tablebases/crc32.h"
#include "tests/tablebase_fixtures/fixture_directory.h"
#include "tests/tablebase_fixtures/table_writer.h"

namespace {

using tb_fixtures::PackOptions;
using tb_fixtures::PackTableBytes;

struct Bits {
  std::vector<u8> bytes;
  int used = 0;
  void Put(u32 value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used % 8 == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= u8(0x80 >> (used % 8));
      ++used;
    }
  }
};

TEST(TablebaseCrc, KnownValues) {
  struct Case {
    std::string bytes;
    u32 crc;
  } cases[] = {{"", 0}, {std::string(1, '\0'), 0x2D02EF8D}, {"abc", 0xCADBBEC2}};
  for (const Case& c : cases) EXPECT_EQ(UpdateCrc32(c.bytes.data(), c.bytes.size(), 0), c.crc) << c.bytes.size();
  // The value runs on across calls.
  EXPECT_EQ(UpdateCrc32("c", 1, UpdateCrc32("ab", 2, 0)), 0xCADBBEC2u);
}

TEST(TablebaseHuffman, BuilderRejectsBadLengthSets) {
  struct Case {
    std::vector<u8> lengths;
    int error;
  } cases[] = {
      {{1, 1}, 0},
      {{2, 1, 2}, 0},
      {{0, 0, 0}, 0},
      {{0, 1, 0}, 0},
      {{0, 2, 0}, kTbErrSingleCodeNotOne},
      {{32, 1}, kTbErrLengthTooLong},
      {{1, 1, 1}, kTbErrIncompleteLevel},
      {{1, 2}, kTbErrIncompleteLevel},
      {{1, 1, 2, 2}, kTbErrIncompleteLevel},
  };
  for (const Case& c : cases) {
    std::vector<i16> table(256 + 2 * c.lengths.size());
    EXPECT_EQ(BuildHuffmanDecodeTable(table.data(), c.lengths.data(), int(c.lengths.size()), 8), c.error)
        << testing::PrintToString(c.lengths);
  }
}

// A code with lengths past the root: every symbol decodes back from its
// canonical code, through the linked node pairs.
TEST(TablebaseHuffman, LongCodesDecodeThroughNodes) {
  // Lengths 1, 2, ..., 19, 19: a complete code whose longest codes pass a
  // root of 4 bits by 15.
  std::vector<u8> lengths;
  for (int l = 1; l <= 19; ++l) lengths.push_back(u8(l));
  lengths.push_back(19);
  std::vector<i16> table(16 + 2 * lengths.size());
  ASSERT_EQ(BuildHuffmanDecodeTable(table.data(), lengths.data(), int(lengths.size()), 4), 0);
  Bits bits;
  // Canonical: symbol l-1 (length l < 19) is l-1 ones then a zero.
  std::vector<int> order = {19, 0, 18, 5, 1, 12};
  for (int s : order) {
    const int l = lengths[size_t(s)];
    const u32 code = s == 19 ? (1u << 19) - 1 : s == 18 ? (1u << 19) - 2 : ((1u << l) - 2);
    bits.Put(code, l);
  }
  bits.Put(0, 32);
  TbBitReader reader;
  StartBitReader(reader, bits.bytes.data(), bits.bytes.data() + bits.bytes.size());
  for (int s : order) EXPECT_EQ(DecodeHuffmanSymbol(reader, table.data(), 4), s);
  EXPECT_EQ(reader.bits_taken, u64(19 + 1 + 19 + 6 + 2 + 13));
}

TEST(TablebaseHuffman, CodeLengthForms) {
  u8 lengths[1024];
  {  // A first bit 1: every length is 0, and symbol 0 then costs no bits.
    const u8 bytes[8] = {0x80};
    TbBitReader reader;
    StartBitReader(reader, bytes, bytes + sizeof bytes);
    ASSERT_EQ(ReadCodeLengths(reader, lengths, 1024), 0);
    for (u8 l : lengths) ASSERT_EQ(l, 0);
    std::vector<i16> table(8192 + 2048);
    ASSERT_EQ(BuildHuffmanDecodeTable(table.data(), lengths, 1024, 13), 0);
    EXPECT_EQ(DecodeHuffmanSymbol(reader, table.data(), 13), 0);
    EXPECT_EQ(reader.bits_taken, 1u);
  }
  {  // Short form: width 2, lengths 1, 0 (+ run 2), 1.
    Bits bits;
    bits.Put(0, 1);
    bits.Put(2, 5);
    bits.Put(1, 2);
    bits.Put(0, 2);
    bits.Put(2, 4);
    bits.Put(1, 2);
    bits.Put(0, 32);
    TbBitReader reader;
    StartBitReader(reader, bits.bytes.data(), bits.bytes.data() + bits.bytes.size());
    ASSERT_EQ(ReadCodeLengths(reader, lengths, 5), 0);
    EXPECT_EQ(std::vector<u8>(lengths, lengths + 5), (std::vector<u8>{1, 0, 0, 0, 1}));
  }
  {  // A zero run past the symbol count.
    Bits bits;
    bits.Put(0, 1);
    bits.Put(1, 5);
    bits.Put(1, 1);
    bits.Put(0, 1);
    bits.Put(5, 4);
    bits.Put(0, 32);
    TbBitReader reader;
    StartBitReader(reader, bits.bytes.data(), bits.bytes.data() + bits.bytes.size());
    EXPECT_EQ(ReadCodeLengths(reader, lengths, 4), kTbErrShortRunPastEnd);
  }
  {  // Long form whose run passes 1024: meta code A has only the run symbol
     // 32 + 3 (no bits), code B only the count 31 (no bits): runs of 33.
    Bits bits;
    bits.Put(0, 1);   // not all zero
    bits.Put(0, 1);   // meta lengths: short form
    bits.Put(1, 5);   // width 1
    for (int s = 0; s < 128; ++s) {
      const bool used = s == 35 || s == 64 + 31;
      bits.Put(used, 1);
      if (!used) bits.Put(0, 4);
    }
    bits.Put(0, 32);
    bits.Put(0, 32);
    TbBitReader reader;
    StartBitReader(reader, bits.bytes.data(), bits.bytes.data() + bits.bytes.size());
    EXPECT_EQ(ReadCodeLengths(reader, lengths, 1024), kTbErrLongRunPastEnd);
  }
}

// A hand-made part: literals 'a' 'b' and a match symbol per test, each
// with a code of its own length.
struct HandPart {
  CompressedPartInfo* info;
  explicit HandPart(std::vector<std::pair<int, u8>> code_lengths, int distance_1 = 1) {
    info = static_cast<CompressedPartInfo*>(std::calloc(1, sizeof(CompressedPartInfo)));
    u8 lengths[1024] = {};
    for (auto [symbol, length] : code_lengths) lengths[symbol] = length;
    EXPECT_EQ(BuildHuffmanDecodeTable(info->decode_table, lengths, 1024, 13), 0);
    info->match_distance[0] = -distance_1;
    info->match_distance[1] = -3;
    info->block_count = 1;
    info->block_size = 8192;
  }
  ~HandPart() { std::free(info); }
  // Decodes `length` bytes; the block's check value is that of `expected`.
  int Decode(const Bits& bits, int length, const std::string& expected, std::string* out) {
    info->last_block_size = length;
    const u32 check_value = UpdateCrc32(expected.data(), expected.size(), 0);
    auto* workspace = static_cast<DecodeWorkspace*>(std::calloc(1, sizeof(DecodeWorkspace)));
    std::memcpy(workspace->input, bits.bytes.data(), bits.bytes.size());
    std::vector<u8> output(8192);
    const int ok = DecodeCompressedBlock(info, 0, workspace, int(bits.bytes.size()), check_value, output.data());
    out->assign(output.begin(), output.begin() + length);
    std::free(workspace);
    return ok;
  }
};

TEST(TablebaseDecoder, MatchLengthsAndDistances) {
  // Codes: 'a' = 00, 'b' = 01, match (distance 0, K) = 10, match
  // (distance 1, K=0) = 11.
  struct Case {
    int k;
    std::vector<std::pair<u32, int>> extra;   // the match's extra bits
    int length;                                // bytes out: "ab" + the copy
    std::string expected;
  } cases[] = {
      {3, {}, 6, "abbbbb"},                                  // K=3 copies 4 bytes
      {9, {}, 12, "ab" + std::string(10, 'b')},               // distance 1, length 10
      {15, {{0, 1}}, 18, "ab" + std::string(16, 'b')},        // K=15: one extra bit, 16 ...
      {15, {{1, 1}}, 19, "ab" + std::string(17, 'b')},        // ... or 17
      {31, {{0, 1}, {0, 16}}, 8192, "ab" + std::string(8190, 'b')},   // K=31: 17 extra bits, cut at the end
  };
  for (const Case& c : cases) {
    HandPart part({{'a', 2}, {'b', 2}, {256 + c.k, 2}, {256 + 32, 2}});
    Bits bits;
    bits.Put(0b00, 2);
    bits.Put(0b01, 2);
    bits.Put(0b10, 2);
    for (auto [value, count] : c.extra) bits.Put(value, count);
    std::string out;
    EXPECT_TRUE(part.Decode(bits, c.length, c.expected, &out)) << c.k;
    EXPECT_EQ(out, c.expected) << c.k;
  }
}

TEST(TablebaseDecoder, SingleSymbolCodeConsumesNoBits) {
  HandPart part({{'x', 1}});
  Bits bits;
  bits.Put(0, 8);
  std::string out;
  EXPECT_TRUE(part.Decode(bits, 100, std::string(100, 'x'), &out));
  EXPECT_EQ(out, std::string(100, 'x'));
}

TEST(TablebaseDecoder, CorruptBlocksFail) {
  HandPart part({{'a', 2}, {'b', 2}, {256 + 3, 2}, {256 + 32 + 3, 2}});
  std::string out;
  {  // A match of distance 3 after two bytes reaches before the start.
    Bits bits;
    bits.Put(0b00, 2);
    bits.Put(0b01, 2);
    bits.Put(0b11, 2);
    EXPECT_FALSE(part.Decode(bits, 6, "abxxxx", &out));
  }
  {  // Input running out: three bytes of literals cannot give 100 bytes.
    Bits bits;
    bits.Put(0, 24);
    EXPECT_FALSE(part.Decode(bits, 100, std::string(100, 'a'), &out));
  }
  {  // Bytes that decode but do not match the block's check value.
    Bits bits;
    bits.Put(0b0001, 4);
    EXPECT_FALSE(part.Decode(bits, 2, "ba", &out));
    EXPECT_TRUE(part.Decode(bits, 2, "ab", &out));
  }
}

std::string TempPath(const char* name) {
  static const std::string dir = tb_fixtures::NewTempDirectory("tbformat");
  return dir + "/" + name;
}

// Reads a packed file back through the engine's header reader and block
// decoder.
std::vector<u8> Unpack(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  CompressedPartInfo* info = ReadCompressedHeader(file, path.c_str());
  std::vector<u8> out(CompressedPartBytes(info));
  auto* workspace = static_cast<DecodeWorkspace*>(std::calloc(1, sizeof(DecodeWorkspace)));
  std::vector<u8> block(8192);
  for (int b = 0; b < info->block_count; ++b) {
    const u32 size = CompressedBlockOffset(info, b + 1) - CompressedBlockOffset(info, b);
    u32 check_value = 0;
    EXPECT_TRUE(ReadBlockCheckValue(file, b, &check_value));
    std::fseek(file, long(CompressedBlockOffset(info, b)), SEEK_SET);
    EXPECT_EQ(std::fread(workspace->input, 1, size, file), size);
    EXPECT_TRUE(DecodeCompressedBlock(info, b, workspace, int(size), check_value, block.data())) << "block " << b;
    std::memcpy(out.data() + size_t(b) * 8192, block.data(), size_t(CompressedBlockLength(info, b)));
  }
  std::free(workspace);
  FreeCompressedPart(info);
  std::fclose(file);
  return out;
}

TEST(TablebasePacker, RoundTripsRandomData) {
  std::mt19937 random(7);
  struct Case {
    const char* name;
    size_t size;
    int alphabet;      // distinct byte values
    int repeat;        // the chance in 16 of repeating an earlier run
    PackOptions options;
  } cases[] = {
      {"skewed", 50000, 40, 10, {}},
      {"noise", 3 * 8192, 256, 0, {}},                 // packs worse than raw
      {"exact_blocks", 4 * 8192, 3, 12, {}},
      {"short_matches", 30000, 20, 14, {{}, false, 4}},
      {"raw_run", 20 * 8192 + 5, 10, 12, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, false, 1 << 18}},
      {"all_raw", 9 * 8192 + 100, 5, 8, {{}, true, 1 << 18}},
  };
  for (const Case& c : cases) {
    std::vector<u8> data;
    std::uniform_int_distribution<int> value(0, c.alphabet - 1);
    while (data.size() < c.size) {
      if (data.size() > 100 && int(random() % 16) < c.repeat) {
        const size_t back = 1 + random() % 90, run = 1 + random() % 40;
        for (size_t i = 0; i < run && data.size() < c.size; ++i) data.push_back(data[data.size() - back]);
      } else {
        // Squaring skews the byte counts, so code lengths differ widely.
        const int v = value(random);
        data.push_back(u8(v * v / c.alphabet));
      }
    }
    const std::string path = TempPath(c.name);
    ASSERT_TRUE(tb_fixtures::WriteFileBytes(path, PackTableBytes(data, c.options)));
    EXPECT_EQ(Unpack(path), data) << c.name;
  }
}

// Eight raw blocks in a row put later blocks of a group of sixteen more
// than 65535 bytes from their group's start.
TEST(TablebasePacker, OffsetsPastSixteenBitsStayExact) {
  std::vector<u8> data(40 * 8192);
  for (size_t i = 0; i < data.size(); ++i) data[i] = u8((i / 8192) * 7 + (i % 3));
  PackOptions options;
  for (int b = 8; b < 16; ++b) options.raw_blocks.push_back(b);
  for (int b = 24; b < 40; ++b) options.raw_blocks.push_back(b);
  const std::string path = TempPath("raw_groups");
  ASSERT_TRUE(tb_fixtures::WriteFileBytes(path, PackTableBytes(data, options)));
  EXPECT_EQ(Unpack(path), data);
}

// Opens a file and reads its header as registration does, with what it
// prints.
CompressedPartInfo* ReadHeaderOf(const std::string& path, std::string* printed) {
  FILE* file = std::fopen(path.c_str(), "rb");
  EXPECT_TRUE(file) << path;
  if (!file) return nullptr;
  testing::internal::CaptureStdout();
  CompressedPartInfo* info = ReadCompressedHeader(file, path.c_str());
  *printed = testing::internal::GetCapturedStdout();
  std::fclose(file);
  return info;
}

// A damaged header is reported in one line that names the file, and the
// reader gives no decoder: the program goes on without the file.
struct HeaderFault {
  const char* name;
  size_t at;          // byte to change, or npos to cut the file at `keep`
  u8 value;
  size_t keep;
  const char* message;
};

TEST(TablebaseHeader, FaultsAreReportedAndGiveNoDecoder) {
  std::vector<u8> data(3 * 8192 + 17);
  for (size_t i = 0; i < data.size(); ++i) data[i] = u8(i % 11);
  const std::vector<u8> good = PackTableBytes(data);
  const u32 header = u32(good[64]) << 24 | u32(good[65]) << 16 | u32(good[66]) << 8 | good[67];
  const HeaderFault faults[] = {
      {"banner", 3, 'x', 0, "file broken"},
      {"size83", 67, 83, 0, "file broken"},
      {"bits", 70, 17, 0, "file broken"},
      {"distances", 71, 23, 0, "file broken"},
      {"fixed", 77, 0x41, 0, "file broken"},
      {"blocks", 75, 200, 0, "file broken"},     // more blocks than the header holds
      {"crc", header - 1, 0, 0, "file broken"},
      {"short", std::string::npos, 0, 60, "read error"},
      {"cut_header", std::string::npos, 0, 100, "read error"},
  };
  for (const HeaderFault& f : faults) {
    std::vector<u8> bytes = good;
    if (f.at == std::string::npos) {
      bytes.resize(f.keep);
    } else {
      bytes[f.at] = bytes[f.at] == f.value ? u8(f.value + 1) : f.value;
    }
    const std::string path = TempPath(f.name);
    ASSERT_TRUE(tb_fixtures::WriteFileBytes(path, bytes));
    std::string printed;
    EXPECT_EQ(ReadHeaderOf(path, &printed), nullptr) << f.name;
    EXPECT_EQ(printed, "*** Unable to read " + path + " - " + f.message + "\n") << f.name;
  }
}

// A header that is sound up to its code lengths, with a matching CRC:
// `blocks` blocks of 8192 bytes (directory values 0) and the given code
// length stream.
std::vector<u8> HandHeader(u32 blocks, const std::vector<u8>& code_lengths, int value_bits = 13) {
  std::vector<u8> header(tb_compressed_banner, tb_compressed_banner + 64);
  const size_t directory = ((size_t(blocks) + 25) * size_t(value_bits) + 7) / 8;
  const u32 size = u32(80 + 8 * size_t(blocks) + directory + code_lengths.size() + 4);
  for (int shift = 24; shift >= 0; shift -= 8) header.push_back(u8(size >> shift));
  for (u8 byte : {u8(0), u8(0), u8(value_bits), u8(24)}) header.push_back(byte);
  for (int shift = 24; shift >= 0; shift -= 8) header.push_back(u8(blocks >> shift));
  for (u8 byte : {0x00, 0x40, 0x01, 0xF5}) header.push_back(byte);
  header.resize(header.size() + 8 * size_t(blocks) + directory, 0);
  header.insert(header.end(), code_lengths.begin(), code_lengths.end());
  const u32 crc = UpdateCrc32(header.data(), header.size(), 0);
  for (int shift = 24; shift >= 0; shift -= 8) header.push_back(u8(crc >> shift));
  EXPECT_EQ(header.size(), size);
  return header;
}

// Block sizes that add up past what a signed 32-bit offset holds (270000
// blocks of 8192 bytes), a code-length stream that would run on past the
// end of the header (the short form with 31-bit lengths), and blocks of
// 4096 bytes.
TEST(TablebaseHeader, SizesAndCodeLengthsPastTheirLimitsAreRefused) {
  struct Case {
    const char* name;
    u32 blocks;
    std::vector<u8> code_lengths;
    int value_bits;
    const char* message;
  } cases[] = {
      {"huge", 270000, {0x80}, 13, "Unable to read %s - file broken"},      // all code lengths 0
      {"long_lengths", 1, {0x3E, 0x00}, 13, "Unable to read %s - file broken"},
      {"small_blocks", 4, {0x80}, 12, "%s: Unsupported block size 4096"},
  };
  for (const Case& c : cases) {
    const std::string path = TempPath(c.name);
    ASSERT_TRUE(tb_fixtures::WriteFileBytes(path, HandHeader(c.blocks, c.code_lengths, c.value_bits)));
    std::string printed;
    EXPECT_EQ(ReadHeaderOf(path, &printed), nullptr) << c.name;
    char expected[512];
    std::snprintf(expected, sizeof expected, c.message, path.c_str());
    EXPECT_EQ(printed, "*** " + std::string(expected) + "\n") << c.name;
  }
}

// The block offsets cost 2.25 bytes per block (a 32-bit offset per eight
// blocks and a 16-bit distance for each of the other seven); the blocks'
// check values are not held in memory at all.
TEST(TablebaseHeader, DecoderMemoryPerBlock) {
  for (u32 blocks : {1u, 7u, 8u, 9u, 100000u, 200000u}) {
    const std::string path = TempPath("memory");
    ASSERT_TRUE(tb_fixtures::WriteFileBytes(path, HandHeader(blocks, {0x80})));
    std::string printed;
    CompressedPartInfo* info = ReadHeaderOf(path, &printed);
    ASSERT_TRUE(info) << printed;
    const u64 groups = blocks / 8 + 1;
    EXPECT_EQ(info->memory_bytes, sizeof(CompressedPartInfo) + 18 * groups) << blocks;
    EXPECT_EQ(info->memory_bytes, CompressedPartMemory(blocks));
    // Every block of 8192 bytes, the end included, starts where it should.
    const u32 header_size = CompressedBlockOffset(info, 0);
    for (int b = 0; b <= int(blocks); ++b)
      ASSERT_EQ(CompressedBlockOffset(info, b), header_size + 8192 * u32(b)) << blocks << " " << b;
    FreeCompressedPart(info);
  }
}

}  // namespace
