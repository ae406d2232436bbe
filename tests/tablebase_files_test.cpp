// Finding and registering table files, the block cache, and the probe's
// reads and value mapping, on files the solver and the packer make.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "search/tablebase_probe.h"
#include "tablebases/block_cache.h"
#include "tablebases/compressed_format.h"
#include "tablebases/descriptors.h"
#include "tablebases/probe.h"
#include "tablebases/table_files.h"
#include "tests/tablebase_fixtures/fixture_directory.h"
#include "tests/tablebase_fixtures/table_solver.h"
#include "tests/tablebase_fixtures/table_writer.h"
#include "tests/tb_probe_support.h"

namespace {

using tb_fixtures::FixtureDirectory;
using tb_fixtures::NewTempDirectory;
using tb_fixtures::PackTableBytes;
using tb_fixtures::SolveTable;
using tb_fixtures::WriteFileBytes;

int Table(const char* name) {
  for (int t = 1; t <= kTableCount; ++t)
    if (std::string(table_descriptors[t].table_name) == name) return t;
  return 0;
}

std::string PathOf(const char* table, int side, int part = 0) {
  const char* path = table_descriptors[Table(table)].part_path[side][part];
  return path ? path : "";
}

void Copy(const std::string& from, const std::string& to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  ASSERT_TRUE(in) << from;
  std::vector<u8> bytes;
  for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(u8(c));
  std::fclose(in);
  ASSERT_TRUE(WriteFileBytes(to, bytes));
}

// A file of the given size that reads as zeros and takes no space.
void SparseFile(const std::string& path, u64 size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(file);
  ASSERT_EQ(ftruncate(fileno(file), off_t(size)), 0);
  std::fclose(file);
}

// Entry values straight from the solver's bytes, for comparison.
int Expected(const char* table, int side, u64 index) {
  return TableByteValue(i8(SolveTable(table).side_bytes[side][index]));
}

// Each test starts with nothing registered and a cache of its own.
class TablebaseFiles : public testing::Test {
 protected:
  void SetUp() override {
    SetUpTablebases(nullptr);
    UseCache(1 << 20);
  }
  void TearDown() override {
    SetUpTablebases(nullptr);
    SetBlockCacheMemory(nullptr, 0);
  }
  void UseCache(size_t bytes) {
    cache_.assign(bytes, 0);
    SetBlockCacheMemory(cache_.data(), bytes);
  }
  std::vector<u8> cache_;
};

TEST_F(TablebaseFiles, NameVariantsAreTriedInOrder) {
  const std::string source = FixtureDirectory({"kqk"}, false);
  const std::string packed = FixtureDirectory({"kqk"}, true);
  struct Case {
    std::vector<std::pair<std::string, bool>> files;   // name, compressed
    std::string registered;
    bool decoder;
  } cases[] = {
      {{{"kqk.qbw", false}, {"kqk.qbw.emd", true}}, "kqk.qbw", false},
      {{{"kqk.qbw.emd", true}, {"kqk_qbw.emd", true}}, "kqk.qbw.emd", true},
      {{{"kqk_qbw.emd", true}, {"kqk_qbw_emd", true}}, "kqk_qbw.emd", true},
      {{{"kqk_qbw_emd", true}, {"kqkqbw.emd", true}}, "kqk_qbw_emd", true},
      {{{"kqkqbw.emd", true}}, "kqkqbw.emd", true},
      {{{"kqk.qbb", false}}, "", false},
  };
  for (const Case& c : cases) {
    const std::string dir = NewTempDirectory("variants");
    for (const auto& [name, compressed] : c.files) {
      const std::string from = name == "kqk.qbb" ? source + "/kqk.qbb" : compressed ? packed + "/kqk.qbw.emd" : source + "/kqk.qbw";
      Copy(from, dir + "/" + name);
    }
    EXPECT_EQ(SetUpTablebases(dir.c_str()), 3) << c.registered;
    EXPECT_EQ(PathOf("kqk", 0), c.registered.empty() ? "" : dir + "/" + c.registered);
    EXPECT_EQ(table_descriptors[Table("kqk")].part_decoder[0][0] != nullptr, c.decoder) << c.registered;
  }
}

TEST_F(TablebaseFiles, DirectoryListsAndResults) {
  const std::string a = NewTempDirectory("a"), b = NewTempDirectory("b");
  const std::string kpk = FixtureDirectory({"kpk"}, false);
  for (const std::string& dir : {a, b}) Copy(kpk + "/kpk.qbw", dir + "/kpk.qbw");
  Copy(kpk + "/kpk.qbb", b + "/kpk.qbb");

  // The first directory wins per part; later ones fill what is missing.
  EXPECT_EQ(SetUpTablebases((a + ":" + b).c_str()), 3);
  EXPECT_EQ(PathOf("kpk", 0), a + "/kpk.qbw");
  EXPECT_EQ(PathOf("kpk", 1), b + "/kpk.qbb");
  // Every separator; a slash already ending a name is not doubled.
  EXPECT_EQ(SetUpTablebases((b + "/;" + a).c_str()), 3);
  EXPECT_EQ(PathOf("kpk", 0), b + "/kpk.qbw");
  // An empty item is the current directory: bare file names.
  char here[4096];
  ASSERT_TRUE(getcwd(here, sizeof here));
  ASSERT_EQ(chdir(a.c_str()), 0);
  EXPECT_EQ(SetUpTablebases((b + "/nothing,").c_str()), 3);
  EXPECT_EQ(PathOf("kpk", 0), "kpk.qbw");
  EXPECT_EQ(SetUpTablebases(""), 3);
  ASSERT_EQ(chdir(here), 0);

  // With kbnk (table 25) the tables reach four men.
  SparseFile(a + "/kbnk.qbw", table_descriptors[Table("kbnk")].entry_count[0]);
  EXPECT_EQ(SetUpTablebases(kpk.c_str()), 3);
  EXPECT_EQ(SetUpTablebases((kpk + ";" + a).c_str()), 4);
  EXPECT_EQ(SetUpTablebases("/nonexistent"), 0);
  EXPECT_EQ(SetUpTablebases(nullptr), 0);
  EXPECT_EQ(PathOf("kpk", 0), "");
}

TEST_F(TablebaseFiles, SymmetricTablesUseSideZeroNamesOnly) {
  const int kbkb = Table("kbkb");
  const std::string dir = NewTempDirectory("sym");
  SparseFile(dir + "/kbkb.qbb", table_descriptors[kbkb].entry_count[1]);
  EXPECT_EQ(SetUpTablebases(dir.c_str()), 0);
  SparseFile(dir + "/kbkb.qbw", table_descriptors[kbkb].entry_count[0]);
  EXPECT_EQ(SetUpTablebases(dir.c_str()), 4);
  EXPECT_TRUE(TableSideAvailable(kbkb, 0));
  EXPECT_TRUE(TableSideAvailable(kbkb, 1));
  EXPECT_EQ(PathOf("kbkb", 1), "");
}

// krnkbn: 16-bit entries in parts of 2^31 bytes (six for each side).
TEST_F(TablebaseFiles, SplitSidesRegisterTheirLeadingParts) {
  const int krnkbn = Table("krnkbn");
  ASSERT_EQ(krnkbn, 186);
  const std::string dir = NewTempDirectory("split");
  ASSERT_TRUE(WriteFileBytes(dir + "/krnkbn.0.qbw", std::vector<u8>(8, 0)));
  // Index 2^30 is byte 2^31: the first entry of part 1. Its low byte has
  // the top bit set.
  ASSERT_TRUE(WriteFileBytes(dir + "/krnkbn.1.qbw", {0x85, 0x7F, 0x02, 0x80}));
  ASSERT_TRUE(WriteFileBytes(dir + "/krnkbn.3.qbw", {1, 1}));
  ASSERT_TRUE(WriteFileBytes(dir + "/krnkbn.1.qbb", {1, 1}));   // no part 0: not registered
  EXPECT_EQ(SetUpTablebases(dir.c_str()), 6);
  EXPECT_EQ(PathOf("krnkbn", 0, 0), dir + "/krnkbn.0.qbw");
  EXPECT_EQ(PathOf("krnkbn", 0, 1), dir + "/krnkbn.1.qbw");
  EXPECT_EQ(PathOf("krnkbn", 0, 3), "");
  EXPECT_FALSE(TableSideAvailable(krnkbn, 1));

  EXPECT_EQ(ReadTableScore(krnkbn, 0, u64(1) << 30), 0x7F85);
  EXPECT_EQ(ReadTableScore(krnkbn, 0, (u64(1) << 30) + 1), i16(0x8002));
  EXPECT_EQ(ReadTableScore(krnkbn, 0, 0), 0);
  // A block wholly beyond the end of part 0's file: a miss that
  // unregisters that part, while part 1 stays.
  EXPECT_EQ(ReadTableScore(krnkbn, 0, 5000), kTbNoValue);
  EXPECT_EQ(PathOf("krnkbn", 0, 0), "");
  EXPECT_EQ(ReadTableScore(krnkbn, 0, u64(1) << 30), 0x7F85);
}

// Set-up with what it prints.
int SetUpPrinting(const std::string& list, std::string* printed) {
  testing::internal::CaptureStdout();
  const int result = SetUpTablebases(list.c_str());
  *printed = testing::internal::GetCapturedStdout();
  return result;
}

// A damaged file is reported in one line and left out; set-up goes on
// and takes the next name in its directory, or the next directory's copy.
TEST_F(TablebaseFiles, DamagedFilesAreReportedAndLeftOut) {
  const std::vector<u8> plain = SolveTable("kpk").side_bytes[0];
  const std::vector<u8> packed = PackTableBytes(plain);
  std::vector<u8> short_plain = plain;
  short_plain.pop_back();
  std::vector<u8> bad_banner = packed;
  bad_banner[5] ^= 1;
  std::vector<u8> cut_header(packed.begin(), packed.begin() + 100);
  std::vector<u8> short_packed = PackTableBytes(std::vector<u8>(plain.begin(), plain.end() - 1));
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    const char* message;   // %s: the file's path
    const char* next;      // the next name variant in the same directory
  } cases[] = {
      {"kpk.qbw", short_plain, "*** %s corrupted 81664 81664 81663\n", "kpk.qbw.emd"},
      {"kpk.qbw.emd", bad_banner, "*** Unable to read %s - file broken\n", "kpk_qbw.emd"},
      {"kpk.qbw.emd", cut_header, "*** Unable to read %s - read error\n", "kpk_qbw.emd"},
      {"kpk_qbw_emd", short_packed, "*** %s corrupted 81664 81664 81663\n", "kpkqbw.emd"},
  };
  const int kpk = Table("kpk");
  const std::string good = FixtureDirectory({"kpk"}, false);
  for (const Case& c : cases) {
    const std::string b = NewTempDirectory("damaged"), a = NewTempDirectory("good");
    const std::string damaged = b + "/" + c.name;
    ASSERT_TRUE(WriteFileBytes(damaged, c.bytes));
    char line[1024];
    std::snprintf(line, sizeof line, c.message, damaged.c_str());
    std::string printed;
    // Alone: the table is left out.
    EXPECT_EQ(SetUpPrinting(b, &printed), 0) << c.name;
    EXPECT_EQ(printed, line) << c.name;
    EXPECT_FALSE(TableSideAvailable(kpk, 0));
    // "B;A": the good copy in A.
    Copy(good + "/kpk.qbw", a + "/kpk.qbw");
    EXPECT_EQ(SetUpPrinting(b + ";" + a, &printed), 3) << c.name;
    EXPECT_EQ(printed, line) << c.name;
    EXPECT_EQ(PathOf("kpk", 0), a + "/kpk.qbw") << c.name;
    EXPECT_EQ(ReadTableScore(kpk, 0, 81663), Expected("kpk", 0, 81663)) << c.name;
    // A sound file under the next name of the same directory.
    ASSERT_TRUE(WriteFileBytes(b + "/" + c.next, packed));
    EXPECT_EQ(SetUpPrinting(b + ";" + a, &printed), 3) << c.name;
    EXPECT_EQ(printed, line) << c.name;
    EXPECT_EQ(PathOf("kpk", 0), b + "/" + c.next) << c.name;
    EXPECT_EQ(ReadTableScore(kpk, 0, 40000), Expected("kpk", 0, 40000)) << c.name;
  }
}

// Only regular files are tables: a directory, a FIFO named like one is
// passed over as if it were not there, without a word.
TEST_F(TablebaseFiles, OnlyRegularFilesAreTables) {
  const std::string packed = FixtureDirectory({"kqk"}, true) + "/kqk.qbw.emd";
  {  // A directory before a sound compressed file.
    const std::string dir = NewTempDirectory("stray");
    ASSERT_EQ(mkdir((dir + "/kqk.qbw").c_str(), 0700), 0);
    Copy(packed, dir + "/kqk.qbw.emd");
    std::string printed;
    EXPECT_EQ(SetUpPrinting(dir, &printed), 3);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(PathOf("kqk", 0), dir + "/kqk.qbw.emd");
  }
  {  // A directory with a compressed name: absent, alone or before the next name.
    const std::string dir = NewTempDirectory("stray");
    ASSERT_EQ(mkdir((dir + "/kqk.qbw.emd").c_str(), 0700), 0);
    std::string printed;
    EXPECT_EQ(SetUpPrinting(dir, &printed), 0);
    EXPECT_EQ(printed, "");
    Copy(packed, dir + "/kqk_qbw.emd");
    EXPECT_EQ(SetUpPrinting(dir, &printed), 3);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(PathOf("kqk", 0), dir + "/kqk_qbw.emd");
  }
  {  // A directory named like a six-man table is no table.
    const std::string dir = NewTempDirectory("stray");
    ASSERT_EQ(mkdir((dir + "/krnknn.qbw").c_str(), 0700), 0);
    std::string printed;
    EXPECT_EQ(SetUpPrinting(dir, &printed), 0);
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(TableSideAvailable(Table("krnknn"), 0));
  }
  {  // A FIFO: not opened (that would wait for a writer).
    const std::string dir = NewTempDirectory("stray");
    ASSERT_EQ(mkfifo((dir + "/kqk.qbw").c_str(), 0600), 0);
    Copy(packed, dir + "/kqk.qbw.emd");
    std::string printed;
    EXPECT_EQ(SetUpPrinting(dir, &printed), 3);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(PathOf("kqk", 0), dir + "/kqk.qbw.emd");
  }
}

// A plain file cut short after registration: reading it whole into memory
// reports the file and gives 0; the program goes on.
TEST_F(TablebaseFiles, PreloadOfAShortFileIsReported) {
  const std::string dir = NewTempDirectory("preload");
  Copy(FixtureDirectory({"kpk"}, false) + "/kpk.qbw", dir + "/kpk.qbw");
  ASSERT_EQ(SetUpTablebases(dir.c_str()), 3);
  ASSERT_EQ(truncate((dir + "/kpk.qbw").c_str(), 1000), 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(PreloadTableSide(Table("kpk"), 0, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** Read from " + dir + "/kpk.qbw failed\n");
  EXPECT_EQ(table_descriptors[Table("kpk")].resident_table[0], nullptr);
}

// The decoder memory of a set larger than 2 GB, counted as registration
// counts it, and the kilobytes "egtb" shows.
TEST_F(TablebaseFiles, DecodeMemoryCountsPastTwoGigabytes) {
  EXPECT_EQ(tb_decode_memory, 0u);
  CountDecodeMemory(2117772);
  CountDecodeMemory(2146208112);
  EXPECT_EQ(tb_decode_memory, 2148325884u);
  EXPECT_EQ(DecodeMemoryKilobytes(), 2097975u);
  CountDecodeMemory(u64(3) << 32);
  EXPECT_EQ(DecodeMemoryKilobytes(), 2097975u + (u64(3) << 22));
  SetUpTablebases(nullptr);
  EXPECT_EQ(tb_decode_memory, 0u);
}

// What registration counts: every compressed part's decoder and, once a
// compressed file was seen, the eight decode blocks.
TEST_F(TablebaseFiles, DecodeMemoryOfACompressedSet) {
  SetUpTablebases(FixtureDirectory({"kpk", "kqk"}, true).c_str());
  u64 expected = 8 * sizeof(DecodeWorkspace);
  for (const char* table : {"kpk", "kqk"})
    for (int side = 0; side < 2; ++side) {
      const CompressedPartInfo* info = table_descriptors[Table(table)].part_decoder[side][0];
      ASSERT_TRUE(info) << table << side;
      expected += CompressedPartMemory(u64(info->block_count));
    }
  EXPECT_EQ(tb_decode_memory, expected);
}

// Raw blocks one after the other, more than 65536 bytes of them, read
// through the cache: all of kpk's ten blocks raw, and raw runs between
// packed blocks.
TEST_F(TablebaseFiles, LongRunsOfRawBlocksReadBack) {
  const int kpk = Table("kpk");
  const std::string dir = NewTempDirectory("raw");
  tb_fixtures::PackOptions all_raw;
  all_raw.all_raw = true;
  tb_fixtures::PackOptions some_raw;
  some_raw.raw_blocks = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_TRUE(WriteFileBytes(dir + "/kpk.qbw.emd", PackTableBytes(SolveTable("kpk").side_bytes[0], all_raw)));
  ASSERT_TRUE(WriteFileBytes(dir + "/kpk.qbb.emd", PackTableBytes(SolveTable("kpk").side_bytes[1], some_raw)));
  ASSERT_EQ(SetUpTablebases(dir.c_str()), 3);
  for (int side = 0; side < 2; ++side) {
    const CompressedPartInfo* info = table_descriptors[kpk].part_decoder[side][0];
    ASSERT_TRUE(info);
    ASSERT_EQ(u64(info->block_count), (table_descriptors[kpk].entry_count[side] + 8191) / 8192);
    if (side == 0) {
      EXPECT_EQ(CompressedBlockOffset(info, 10) - CompressedBlockOffset(info, 0), 81664u);
    }
    for (u64 index = 0; index < table_descriptors[kpk].entry_count[side]; index += 7)
      ASSERT_EQ(ReadTableScore(kpk, side, index), Expected("kpk", side, index)) << side << " " << index;
    EXPECT_TRUE(TableSideAvailable(kpk, side));
  }
}

TEST_F(TablebaseFiles, CacheSizes) {
  // The fixture's buffer: the cache still points into it at tear-down.
  UseCache(1048576);
  struct Case {
    size_t bytes;
    int result, blocks;
  } cases[] = {{1048576, 1, 126}, {8260, 1, 1}, {8259, 1, 0}, {32, 1, 0}, {31, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SetBlockCacheMemory(cache_.data(), c.bytes), c.result) << c.bytes;
    EXPECT_EQ(tb_cache_block_count, c.blocks) << c.bytes;
  }
  // No blocks: every read misses.
  SetUpTablebases(FixtureDirectory({"kqk"}, false).c_str());
  SetBlockCacheMemory(cache_.data(), 8259);
  EXPECT_EQ(ReadTableScore(Table("kqk"), 0, 100), kTbNoValue);
  SetBlockCacheMemory(cache_.data(), 8260);
  EXPECT_NE(ReadTableScore(Table("kqk"), 0, 100), kTbNoValue);
}

TEST_F(TablebaseFiles, OneBlockCacheAlternatingTablesStaysCorrect) {
  for (bool compressed : {false, true}) {
    SetUpTablebases(FixtureDirectory({"kpk", "kqk"}, compressed).c_str());
    UseCache(8260);
    std::mt19937 random(3);
    for (int i = 0; i < 400; ++i) {
      const char* table = i % 2 ? "kpk" : "kqk";
      const int side = (i / 2) % 2;
      const u64 index = random() % table_descriptors[Table(table)].entry_count[side];
      ASSERT_EQ(ReadTableScore(Table(table), side, index), Expected(table, side, index))
          << table << " " << side << " " << index << (compressed ? " compressed" : " plain");
    }
  }
}

// A read that finds the part broken says so once, naming the file.
std::string ReadPrinting(int table, int side, u64 index, int* value) {
  testing::internal::CaptureStdout();
  *value = ReadTableScore(table, side, index);
  return testing::internal::GetCapturedStdout();
}

TEST_F(TablebaseFiles, BrokenPartsMissAndUnregister) {
  const int kpk = Table("kpk");
  int value = 0;
  {  // A compressed file cut short after its header.
    const std::string dir = NewTempDirectory("cut");
    std::vector<u8> bytes = PackTableBytes(SolveTable("kpk").side_bytes[0]);
    const u32 header = u32(bytes[64]) << 24 | u32(bytes[65]) << 16 | u32(bytes[66]) << 8 | bytes[67];
    bytes.resize(header + 40);
    ASSERT_TRUE(WriteFileBytes(dir + "/kpk.qbw.emd", bytes));
    EXPECT_EQ(SetUpTablebases(dir.c_str()), 3);
    EXPECT_EQ(ReadPrinting(kpk, 0, 8 * 8192, &value),
              "*** Unable to read " + dir + "/kpk.qbw.emd - read error in block 8, table no longer used\n");
    EXPECT_EQ(value, kTbNoValue);
    EXPECT_FALSE(TableSideAvailable(kpk, 0));
    EXPECT_EQ(ReadPrinting(kpk, 0, 7 * 8192, &value), "");
    EXPECT_EQ(value, kTbNoValue);
  }
  {  // A compressed block whose bytes were changed: its check value fails.
    const std::string dir = NewTempDirectory("flip");
    std::vector<u8> bytes = PackTableBytes(SolveTable("kpk").side_bytes[0]);
    bytes[bytes.size() - 3] ^= 0x10;
    ASSERT_TRUE(WriteFileBytes(dir + "/kpk.qbw.emd", bytes));
    SetUpTablebases(dir.c_str());
    EXPECT_EQ(ReadTableScore(kpk, 0, 100), Expected("kpk", 0, 100));
    EXPECT_EQ(ReadPrinting(kpk, 0, 81663, &value),
              "*** Unable to read " + dir + "/kpk.qbw.emd - broken block 9, table no longer used\n");
    EXPECT_EQ(value, kTbNoValue);
    EXPECT_FALSE(TableSideAvailable(kpk, 0));
    EXPECT_EQ(ReadPrinting(kpk, 0, 81663, &value), "");
  }
  {  // A file that disappears before its first read; one that closes
     // with all the others is opened again.
    const std::string dir = NewTempDirectory("gone");
    Copy(FixtureDirectory({"kpk"}, false) + "/kpk.qbw", dir + "/kpk.qbw");
    Copy(FixtureDirectory({"kpk"}, false) + "/kpk.qbb", dir + "/kpk.qbb");
    SetUpTablebases(dir.c_str());
    EXPECT_EQ(ReadTableScore(kpk, 1, 9000), Expected("kpk", 1, 9000));
    ShutAllTableParts();
    EXPECT_EQ(ReadTableScore(kpk, 1, 20000), Expected("kpk", 1, 20000));
    ASSERT_EQ(unlink((dir + "/kpk.qbw").c_str()), 0);
    EXPECT_EQ(ReadPrinting(kpk, 0, 100, &value), "*** Unable to open " + dir + "/kpk.qbw, table no longer used\n");
    EXPECT_EQ(value, kTbNoValue);
    EXPECT_FALSE(TableSideAvailable(kpk, 0));
    EXPECT_TRUE(TableSideAvailable(kpk, 1));
  }
}

// kppkp with the second side to move: seven entries lie one move beyond
// what a byte holds and are answered without the file.
TEST_F(TablebaseFiles, FixedLongestLossesOfKppkp) {
  const int kppkp = Table("kppkp");
  const std::string dir = NewTempDirectory("kppkp");
  SparseFile(dir + "/kppkp.qbb", table_descriptors[kppkp].entry_count[1]);
  EXPECT_EQ(SetUpTablebases(dir.c_str()), 5);
  EXPECT_EQ(ReadTableScore(kppkp, 1, 67775659), -32639);
  EXPECT_EQ(ReadTableScore(kppkp, 1, 56802428), -32639);
  EXPECT_EQ(ReadTableScore(kppkp, 1, 67775658), 0);
  SetBlockCacheMemory(nullptr, 0);
  EXPECT_EQ(ReadTableScore(kppkp, 1, 67775659), kTbNoValue);
}

// The stored byte of one kqk position, set to each value in turn, and the
// score the probe makes of it.
TEST_F(TablebaseFiles, ProbeMapsBytesToScores) {
  using tb_testing::BoardMan;
  auto block = testing_board::NewBlock();
  const tb_fixtures::TbPosition position{{4, 3, 60}, 0, -1};   // Ke1 Qd1 / Ke8, the queen's side to move
  const u64 index = tb_fixtures::EngineIndexOf("kqk", position);
  const BoardMan men[] = {{kWhite, kKing, 4}, {kWhite, kQueen, 3}, {kBlack, kKing, 60}};
  tb_testing::PlaceMen(block.get(), men, 3);
  draw_result_score[kWhite] = 7;
  struct Case {
    int byte;
    bool hit;
    int score;
  } cases[] = {{127, false, 0}, {0, true, 7},        {126, true, 32766}, {1, true, 32516},
               {-126, true, -32768}, {-1, true, -32518}, {-128, true, 32514}, {-127, true, -32516}};
  for (const Case& c : cases) {
    const std::string dir = NewTempDirectory("bytes");
    std::vector<u8> bytes = SolveTable("kqk").side_bytes[0];
    bytes[index] = u8(c.byte);
    ASSERT_TRUE(WriteFileBytes(dir + "/kqk.qbw", bytes));
    SetUpTablebases(dir.c_str());
    int score = 0;
    EXPECT_EQ(LookUpTablebaseScore(block.get(), 1, kWhite, &score), c.hit) << c.byte;
    if (c.hit) {
      EXPECT_EQ(score, c.score) << c.byte;
    }
    // Only side 0 is there: black to move misses.
    EXPECT_EQ(LookUpTablebaseScore(block.get(), 1, kBlack, &score), 0);
  }
  draw_result_score[kWhite] = 0;
}

// Colours swapped: black has the queen, and black to move is the table's
// side 0 with black's men as the first list.
TEST_F(TablebaseFiles, ProbeFindsSwappedColours) {
  using tb_testing::BoardMan;
  SetUpTablebases(FixtureDirectory({"kqk"}, false).c_str());
  auto block = testing_board::NewBlock();
  // Black Ke8 Qd8 against white Ke1 is the rank-flip of white Ke1 Qd1
  // against Ke8.
  const BoardMan men[] = {{kBlack, kKing, 60}, {kBlack, kQueen, 59}, {kWhite, kKing, 4}};
  tb_testing::PlaceMen(block.get(), men, 3);
  MaterialCounts counts{{0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
  EXPECT_EQ(LookupMaterialTable(counts), -5);
  for (int stm : {0, 1}) {
    int score = 0;
    ASSERT_TRUE(LookUpTablebaseScore(block.get(), 1, stm == 0 ? kBlack : kWhite, &score));
    const tb_fixtures::TbOutcome expected = tb_fixtures::SolvedOutcome("kqk", {{4, 3, 60}, stm, -1});
    EXPECT_EQ(tb_testing::OutcomeOfScore(score), expected) << stm;
  }
}

// Eight threads read the same tables through a cache small enough to
// evict all the time, plain and compressed.
TEST(ThreadsTablebaseCache, ConcurrentReadsGetTheStoredBytes) {
  const std::vector<std::string> tables = {"kpk", "kqk", "krk", "kbk"};
  for (bool compressed : {false, true}) {
    SetUpTablebases(FixtureDirectory(tables, compressed).c_str());
    std::vector<u8> cache(6 * 8260);
    SetBlockCacheMemory(cache.data(), cache.size());
    std::vector<int> wrong(8, 0);
    // The expected bytes are fetched before the threads start: the solver
    // is not for concurrent use.
    std::vector<const std::vector<u8>*> expected;
    for (const std::string& table : tables)
      for (int side = 0; side < 2; ++side) expected.push_back(&SolveTable(table).side_bytes[side]);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        std::mt19937 random(u32(t + 1));
        for (int i = 0; i < 3000; ++i) {
          const size_t which = random() % tables.size();
          const int number = Table(tables[which].c_str()), side = int(random() % 2);
          const u64 index = random() % table_descriptors[number].entry_count[side];
          const int stored = TableByteValue(i8((*expected[which * 2 + size_t(side)])[index]));
          if (ReadTableScore(number, side, index) != stored) ++wrong[size_t(t)];
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[size_t(t)], 0) << "thread " << t << (compressed ? " compressed" : "");
    SetUpTablebases(nullptr);
    SetBlockCacheMemory(nullptr, 0);
  }
}

// A read that finds a part broken unregisters it while other threads
// are probing: a probing thread that takes no lock sees the part go.
TEST(ThreadsTablebaseCache, BrokenPartVanishesForProbingThreads) {
  const int kpk = Table("kpk");
  const std::string dir = NewTempDirectory("race");
  std::vector<u8> bytes = PackTableBytes(SolveTable("kpk").side_bytes[0]);
  const u32 header = u32(bytes[64]) << 24 | u32(bytes[65]) << 16 | u32(bytes[66]) << 8 | bytes[67];
  bytes.resize(header + 40);
  ASSERT_TRUE(WriteFileBytes(dir + "/kpk.qbw.emd", bytes));
  SetUpTablebases(dir.c_str());
  std::vector<u8> cache(4 * 8260);
  SetBlockCacheMemory(cache.data(), cache.size());
  ASSERT_TRUE(TableSideAvailable(kpk, 0));

  std::atomic<int> probing{0};
  std::vector<std::thread> probes;
  for (int t = 0; t < 3; ++t) {
    probes.emplace_back([&] {
      probing.fetch_add(1);
      while (TableSideAvailable(kpk, 0)) CpuPause();
    });
  }
  while (probing.load() < 3) CpuPause();
  EXPECT_EQ(ReadTableScore(kpk, 0, 8 * 8192), kTbNoValue);
  for (std::thread& probe : probes) probe.join();
  EXPECT_FALSE(TableSideAvailable(kpk, 0));
  SetUpTablebases(nullptr);
  SetBlockCacheMemory(nullptr, 0);
}

}  // namespace
