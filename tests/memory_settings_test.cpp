// The memory commands: size words, the size report, the resize of both
// hash tables (also after a failed allocation) and the sizing from the
// time control.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/aligned_alloc.h"
#include "book/book_select.h"
#include "book/learning.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "interface/game_state.h"
#include "commands/memory_settings.h"
#include "base/messages.h"
#include "search/time_control.h"
#include "search/tt.h"
#include "tests/fen_board.h"

namespace {

[[maybe_unused]] std::string RunLine(const std::string& line) {
  std::snprintf(input_line, kInputLineSize, "%s", line.c_str());
  testing::internal::CaptureStdout();
  ExecuteCommand(nullptr);
  return testing::internal::GetCapturedStdout();
}

TEST(SizeWords, NumberTimesOneUnit) {
  struct Case {
    const char* word;
    int unit;
    i64 value;
  } cases[] = {
      {"100", 1024, 100},
      {"48K", 1024, 49152},
      {"48k", 1024, 49152},
      {"64M", 1024, 67108864},
      {"1m", 1024, 1048576},
      {"4096M", 1024, 4294967296LL},     // past 32 bits
      {"64KM", 1024, 65536},              // one unit only: the first letter
      {"64MK", 1024, 67108864},
      {"1500K", 1000, 1500000},
      {"2M", 1000, 2000000},
      {"-1M", 1024, -1048576},
      {"x", 1024, 0},
      {"99999999999999999999M", 1024, INT64_MAX},   // saturates
      {"9999999999999M", 1024, INT64_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSizeWord(c.word, c.unit), c.value) << c.word << " " << c.unit;
}

TEST(SizeWords, FormattedInUnits) {
  struct Case {
    u64 count;
    int binary;
    const char* text;
  } cases[] = {
      {0, 1, "    0"},
      {1023, 1, " 1023"},
      {1024, 1, "   1K"},
      {1536, 1, "   1K"},
      {1048575, 1, "1023K"},
      {3145728, 1, "   3M"},
      {1048577, 1, "1024K"},                 // M only for whole multiples
      {u64(1) << 36, 1, "65536M"},             // counts beyond 32 bits
      {999, 0, "  999"},
      {1000, 0, "   1K"},
      {1500000, 0, "1500K"},
      {2000000, 0, "   2M"},
  };
  for (const Case& c : cases) EXPECT_STREQ(FormatSizeUnits(c.count, c.binary), c.text) << c.count;
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Runs in a child process: limits the address space, makes a resize
// fail and checks that the next one works. Exits with 0 when it did.
[[noreturn]] void FailAndRecoverUnderAMemoryLimit() {
  long pages = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
  const rlimit space = {limit, limit};
  if (pages == 0 || setrlimit(RLIMIT_AS, &space) != 0) {
    std::fprintf(stderr, "no limit\n");
    std::exit(2);
  }
  const std::string failed = RunLine("hash 1024M");
  if (failed != "AlignedRemalloc() failed, not enough memory.\nhash table memory =     0 bytes.\n" ||
      trans_table != nullptr || trans_entries != 0 || trans_log2 != 0 || trans_mask != 0) {
    std::fprintf(stderr, "after the failure: %s", failed.c_str());
    std::exit(1);
  }
  // The search code treats a missing table as always missing.
  ScrubTransScores();
  ResetHashTables();
  if (TransBucketFor(12345) != nullptr) std::exit(1);
  const std::string recovered = RunLine("hash 1M");
  if (recovered != "hash table memory =    1M bytes.\n" || !trans_table || trans_entries != 65536) {
    std::fprintf(stderr, "after the retry: %s", recovered.c_str());
    std::exit(1);
  }
  for (u32 b = 0; b <= trans_mask; ++b) WriteTransEntry(trans_table[b].entries[0], b, b);
  if (RunLine("hashp 512M") != "AlignedRemalloc() failed, not enough memory.\npawn hash table memory =     0 bytes.\n" ||
      pawn_table || pawn_table_mask != 0 || RunLine("hashp 64K") != "pawn hash table memory =   64K bytes.\n" ||
      !pawn_table) {
    std::fprintf(stderr, "pawn table\n");
    std::exit(1);
  }
  std::fprintf(stderr, "recovered\n");
  std::exit(0);
}
#endif

// Small tables from the aligned allocator in place of the engine's,
// released and restored afterwards.
class HashCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocateCommandWords();
    saved_ = {trans_table, trans_entries, trans_log2, trans_mask, pawn_table, pawn_entries, pawn_log2, pawn_table_mask};
    saved_registry_count_ = aligned_block_count;
    saved_verbosity_ = verbosity_mask;
    verbosity_mask = kDefaultVerbosity;
    search_active = ponder_active = 0;
    trans_entries = 4096;
    trans_log2 = 12;
    AlignedMalloc(&trans_table, kTransTableAlignment, std::size_t(trans_entries) * sizeof(TransEntry));
    pawn_entries = 1024;
    pawn_log2 = 10;
    AlignedMalloc(&pawn_table, kPawnTableAlignment, std::size_t(pawn_entries) * sizeof(PawnTableEntry));
    ASSERT_TRUE(trans_table && pawn_table);
    trans_mask = 1023;
    pawn_table_mask = 1023;
    ResetHashTables();
  }
  void TearDown() override {
    for (int i = saved_registry_count_; i < aligned_block_count; ++i) std::free(aligned_blocks[i].raw);
    aligned_block_count = saved_registry_count_;
    trans_table = saved_.trans_table;
    trans_entries = saved_.trans_entries;
    trans_log2 = saved_.trans_log2;
    trans_mask = saved_.trans_mask;
    pawn_table = saved_.pawn_table;
    pawn_entries = saved_.pawn_entries;
    pawn_log2 = saved_.pawn_log2;
    pawn_table_mask = saved_.pawn_table_mask;
    verbosity_mask = saved_verbosity_;
    search_active = 0;
    adaptive_nps = 0;
  }
  static std::string Run(const std::string& line, int expected = kCommandDone, SearchBlock* block = nullptr) {
    std::snprintf(input_line, kInputLineSize, "%s", line.c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExecuteCommand(block), expected) << line;
    return testing::internal::GetCapturedStdout();
  }

  struct Tables {
    TransBucket* trans_table;
    i32 trans_entries, trans_log2;
    u32 trans_mask;
    PawnTableEntry* pawn_table;
    i32 pawn_entries, pawn_log2;
    u32 pawn_table_mask;
  } saved_;
  int saved_registry_count_ = 0, saved_verbosity_ = 0;
};

TEST_F(HashCommands, SizesRoundDownToAPowerOfTwoOfEntries) {
  struct Case {
    const char* line;
    i32 entries;   // afterwards
    const char* out;
  } cases[] = {
      {"hash 1M", 65536, "hash table memory =    1M bytes.\n"},
      {"hash 100M", 4194304, "hash table memory =   64M bytes.\n"},
      {"hash 40K", 4194304, "ERROR.  Minimum hash table size is 48K bytes.\nhash table memory =   64M bytes.\n"},
      {"hash=64KM", 4096, "hash table memory =   64K bytes.\n"},
      {"hash 48K", 2048, "hash table memory =   32K bytes.\n"},
      {"hash", 2048, "hash table memory =   32K bytes.\n"},
      // Beyond what the table's words can count: refused, not wrapped.
      {"hash 65536M", 2048, "ERROR.  Maximum hash table size is 16384M bytes.\nhash table memory =   32K bytes.\n"},
      {"hash 99999999999999999999M", 2048,
       "ERROR.  Maximum hash table size is 16384M bytes.\nhash table memory =   32K bytes.\n"},
      {"hash -1M", 2048, "ERROR.  Minimum hash table size is 48K bytes.\nhash table memory =   32K bytes.\n"},
  };
  const int registry = aligned_block_count;
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), c.out) << c.line;
    EXPECT_EQ(trans_entries, c.entries) << c.line;
    EXPECT_EQ(i32(1) << trans_log2, trans_entries) << c.line;
    EXPECT_EQ(trans_mask, u32(trans_entries / 4 - 1)) << c.line;
    ASSERT_NE(trans_table, nullptr) << c.line;
    // The whole table is usable.
    WriteTransEntry(trans_table[trans_mask].entries[3], 1, 2);
  }
  EXPECT_EQ(aligned_block_count, registry);   // resized in place in the registry

  struct PawnCase {
    const char* line;
    i32 entries;
    const char* out;
  } pawn_cases[] = {
      {"hashp 20K", 512, "pawn hash table memory =   16K bytes.\n"},
      {"hashp 1M", 32768, "pawn hash table memory =    1M bytes.\n"},
      {"hashp 10K", 32768, "ERROR.  Minimum pawn hash table size is 16K bytes.\npawn hash table memory =    1M bytes.\n"},
      {"hashp", 32768, "pawn hash table memory =    1M bytes.\n"},
  };
  for (const PawnCase& c : pawn_cases) {
    EXPECT_EQ(Run(c.line), c.out) << c.line;
    EXPECT_EQ(pawn_entries, c.entries) << c.line;
    EXPECT_EQ(pawn_table_mask, u32(pawn_entries - 1)) << c.line;
    ASSERT_NE(pawn_table, nullptr);
    pawn_table[pawn_table_mask].key = 3;
  }
}

TEST_F(HashCommands, ANewTableHoldsNoOldEntries) {
  // The allocator may hand the same memory back: nothing written before
  // the resize may be found after it.
  constexpr u64 kKey = 0x123456789abcdefULL;
  for (u32 b = 0; b <= trans_mask; ++b)
    for (TransEntry& entry : trans_table[b].entries) WriteTransEntry(entry, PackTransData(50, 9, 0, kBoundExact, 0), kKey);
  for (i32 i = 0; i < pawn_entries; ++i) pawn_table[i].key = kKey;
  Run("hash 64K");
  Run("hashp 32K");
  u64 data = 0;
  for (u32 b = 0; b <= trans_mask; ++b) EXPECT_EQ(FindTransEntry(&trans_table[b], kKey, data), nullptr) << b;
  for (i32 i = 0; i < pawn_entries; ++i) ASSERT_EQ(pawn_table[i].key, 0u) << i;
}

TEST_F(HashCommands, RefusedWhileASearchRuns) {
  search_active = 1;
  EXPECT_EQ(Run("hash 1M", kCommandNeedsIdle), "");
  EXPECT_EQ(Run("hashp 1M", kCommandNeedsIdle), "");
  EXPECT_EQ(trans_entries, 4096);
  EXPECT_EQ(pawn_entries, 1024);
}

// A resize that the system refuses leaves no table; the next resize must
// build a working one from there. The address space is limited in a child
// process so that the allocation really fails.
TEST_F(HashCommands, AFailedResizeIsFollowedByAWorkingOne) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve address space that a limit would take away";
#else
  EXPECT_EXIT(FailAndRecoverUnderAMemoryLimit(), ::testing::ExitedWithCode(0), "recovered");
#endif
}

TEST_F(HashCommands, AdaptiveSettingsAndTheirChecks) {
  EXPECT_EQ(Run("adaptive 1M 1M 8M 64K 2M"),
            "adaptive estimated NPS =     1M\n"
            "adaptive minimum hsize =     1M\n"
            "adaptive maximum hsize =     8M\n"
            "adaptive minimum psize =    64K\n"
            "adaptive maximum psize =     2M\n");
  EXPECT_EQ(adaptive_nps, 1000000u);
  EXPECT_EQ(adaptive_hash_min, 1048576u);
  EXPECT_EQ(adaptive_hash_max, 8388608u);
  EXPECT_EQ(adaptive_pawn_hash_min, 65536u);
  EXPECT_EQ(adaptive_pawn_hash_max, 2097152u);

  // Equal or crossed hash bounds leave no range to place the pawn size
  // in: refused, the settings kept.
  const char* refused = "ERROR.  adaptive needs a maximum hash size above the minimum.\n";
  EXPECT_EQ(Run("adaptive 2M 4M 4M 64K 2M"), refused);
  EXPECT_EQ(Run("adaptive 2M 8M 4M 64K 2M"), refused);
  EXPECT_EQ(adaptive_nps, 1000000u);
  EXPECT_EQ(adaptive_hash_max, 8388608u);
  EXPECT_EQ(Run("adaptive 1M 1M 8M"), "usage:  adaptive NPS min max\n");
  // A rate of 0 switches the sizing off, whatever the bounds.
  Run("adaptive 0 0 0 0 0");
  EXPECT_EQ(adaptive_nps, 0u);
}

TEST_F(HashCommands, LevelSizesBothTablesForTheTimeOfAMove) {
  testing_board::BuildTablesOnce();
  auto block = testing_board::NewBlock();
  SetupStartPosition(block.get());
  const int saved_root_side = root_side;
  root_side = kWhite;
  // What else the time of a move depends on, as in a fresh game.
  operator_allowance = fixed_move_time = time_usage_pct = timebook_factor = 0;
  tournament_play = 0;
  opponent_is_engine = 1;   // no reduction for being behind on the clock
  game_move_number = 1;
  moves_since_book = 0;
  book_search_active = 0;
  struct Case {
    const char* adaptive;
    i32 trans_entries, pawn_entries;
  } cases[] = {
      // A slow machine: both minimums.
      {"adaptive 1 1M 9M 64K 1M", 65536, 2048},
      // A fast one: both maximums.
      {"adaptive 1000M 1M 9M 64K 1M", 524288, 32768},
  };
  for (const Case& c : cases) {
    Run(c.adaptive);
    const std::string out = Run("level 40 5 0", kCommandDone, block.get());
    EXPECT_NE(out.find("optimal="), std::string::npos) << out;
    EXPECT_EQ(trans_entries, c.trans_entries) << c.adaptive << "\n" << out;
    EXPECT_EQ(pawn_entries, c.pawn_entries) << c.adaptive << "\n" << out;
  }

  // Between the bounds the pawn table takes the same share of its range
  // as the hash table of its own: an estimate of 5M, half-way from 1M to
  // 9M, gives a pawn size half-way from 1M to 9M.
  Run("adaptive 1 1M 9M 64K 1M");
  Run("level 40 5 0", kCommandDone, block.get());
  const i64 seconds = target_time / 100;
  ASSERT_GT(seconds, 0);
  const i64 nps = (i64(5) * 1048576 / 32 * 16 + seconds - 1) / seconds;   // (seconds * nps / 16) * 32 = 5M
  Run("adaptive " + std::to_string(nps) + " 1M 9M 1M 9M");
  const std::string out = Run("level 40 5 0", kCommandDone, block.get());
  EXPECT_NE(out.find("optimal=5242880\n"), std::string::npos) << out;
  EXPECT_NE(out.find("hash table memory =    4M bytes.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("pawn hash table memory =    4M bytes.\n"), std::string::npos) << out;
  root_side = saved_root_side;
  opponent_is_engine = 0;
}

}  // namespace
