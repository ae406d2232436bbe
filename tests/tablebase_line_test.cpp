// The best tablebase line and the tablebase commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "commands/command.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "commands/tablebase_settings.h"
#include "search/search_block.h"
#include "tablebases/best_line.h"
#include "tablebases/block_cache.h"
#include "tablebases/probe.h"
#include "tablebases/table_files.h"
#include "tests/fen_board.h"
#include "tests/tablebase_fixtures/fixture_directory.h"

namespace {

// A line of exactly 80 characters stays whole, and a longer one is cut with its blank dropped.
// With no blank in the window the cut falls hard at 80, so 100 letters split into 80 and 20.
TEST(TablebaseLineWrap, CutsAtTheFirstBlankOfColumnsSixtyFourToSeventyNine) {
  const std::string words = std::string(70, 'a') + " " + std::string(30, 'b');
  const std::string no_blank = std::string(100, 'c');
  // Blanks sit at 64 and 75, both inside the window. The expected cut is at 64, leaving 10 + 1 +
  // 20 = 31 characters, although a cut at 75 would fill the first line better.
  const std::string late_blank = std::string(64, 'd') + " " + std::string(10, 'e') + " " + std::string(20, 'f');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {std::string(80, 'x'), {std::string(80, 'x')}},
      {words, {std::string(70, 'a'), std::string(30, 'b')}},
      {no_blank, {std::string(80, 'c'), std::string(20, 'c')}},
      {late_blank, {std::string(64, 'd'), std::string(10, 'e') + " " + std::string(20, 'f')}},
      {"short line", {"short line"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapTablebaseLine(c.text, 80), c.lines) << c.text;
}

// A game position on block 0's stand-in with the tables of three men.
class TablebaseLine : public testing::Test {
 protected:
  void SetUp() override {
    SetUpTablebases(tb_fixtures::FixtureDirectory({"kqk", "krk"}, false).c_str());
    cache_.assign(1 << 20, 0);
    // The buffer is a fixture member, so it lasts until after TearDown has detached it.
    SetBlockCacheMemory(cache_.data(), cache_.size());
    tb_enabled = 1;
    draw_result_score[0] = draw_result_score[1] = 0;
    // Set again before each test of this fixture, because the play-out test clears the move-number
    // bit.
    verbosity_mask = 0xcff;
    game_move_number = 1;
  }
  // Runs before the fixture's members are destroyed, so the globals let go of cache_ while it
  // still exists.
  void TearDown() override {
    tb_enabled = 0;
    SetUpTablebases(nullptr);
    SetBlockCacheMemory(nullptr, 0);
  }
  // Sets up the FEN, fills the work plies, takes a snapshot and returns what ShowTablebaseLine
  // printed. The snapshot is replaced on every call, so Restored() speaks for the latest one.
  std::string Show(const std::string& fen) {
    const int side = testing_board::SetUpFen(block_.get(), fen);
    block_->position = testing_board::Recompute(block_.get(), 0);
    // Work plies as an earlier search may have left them.
    block_->ply_status[1] = block_->ply_status[0];
    // These values and the two keys below are arbitrary marks: a line played out over plies 1 and
    // 2 without putting them back shows up in Restored().
    block_->ply_status[2] = PlyStatus{0, {1, 2}, 42};
    block_->ply_hash_key[1] = 0x1234;
    block_->ply_hash_key[2] = 0x5678;
    before_ = block_->position;
    std::memcpy(status_before_, block_->ply_status, sizeof status_before_);
    std::memcpy(keys_before_, block_->ply_hash_key, sizeof keys_before_);
    testing::internal::CaptureStdout();
    ShowTablebaseLine(block_.get(), side);
    return testing::internal::GetCapturedStdout();
  }
  // The position, the hash keys and the status of plies 0 to 2 are as
  // they were before the line was played out.
  bool Restored() const {
    // Comparing raw bytes, padding included, works because the snapshots were made with memcpy
    // from the same arrays.
    return testing_board::SamePosition(block_->position, before_) &&
           std::memcmp(status_before_, block_->ply_status, sizeof status_before_) == 0 &&
           std::memcmp(keys_before_, block_->ply_hash_key, sizeof keys_before_) == 0;
  }
  testing_board::BlockPtr block_ = testing_board::NewBlock();
  BoardState before_{};
  PlyStatus status_before_[3];
  u64 keys_before_[3];
  std::vector<u8> cache_;
};

TEST_F(TablebaseLine, PlaysTheLineOutToMateAndRestoresThePosition) {
  const std::string out = Show("8/8/8/4k3/8/8/8/3QK3 w - - 0 1");
  ASSERT_NE(out.find('#'), std::string::npos) << out;
  EXPECT_EQ(out.rfind("1. Q", 0), 0u) << out;
  EXPECT_EQ(out.back(), '\n');
  // The output ends in "#\n", which puts the mark at size - 2. find returns the first one, so an
  // earlier mate mark would fail here.
  EXPECT_EQ(out.find('#'), out.size() - 2) << out;   // the line stops with the mate
  EXPECT_TRUE(Restored());
  EXPECT_TRUE(testing_board::SamePosition(testing_board::Recompute(block_.get(), 0), before_));
  // Black to move starts with "1. ...", and without the move-number bit
  // there are no numbers.
  EXPECT_EQ(Show("8/8/8/4k3/8/8/8/3QK3 b - - 0 1").rfind("1. ... K", 0), 0u);
  // Without numbers the text starts with the blank that otherwise follows "1.", hence the " Q"
  // below.
  verbosity_mask &= ~kShowMoveNumbers;
  const std::string bare = Show("8/8/8/4k3/8/8/8/3QK3 w - - 0 1");
  EXPECT_EQ(bare.rfind(" Q", 0), 0u) << bare;
  EXPECT_EQ(bare.find('.'), std::string::npos) << bare;
}

TEST_F(TablebaseLine, LongLinesWrapWithinEightyColumns) {
  // King and rook: a long mate.
  const std::string out = Show("8/8/8/8/3k4/8/8/R3K3 w - - 0 1");
  int lines = 0;
  for (size_t at = 0, next; at < out.size(); at = next + 1, ++lines) {
    next = out.find('\n', at);
    EXPECT_LE(next - at, 80u);
  }
  // Shows that a wrap took place; output that fits on one line would pass the width check without
  // testing it.
  EXPECT_GE(lines, 2) << out;
}

TEST_F(TablebaseLine, PrintsNothingWhenItCannot) {
  // Castling rights (of either side), a material no registered table
  // holds, tablebases off.
  EXPECT_NE(Show("4k3/8/8/8/8/8/8/3QK3 w - - 0 1"), "");
  EXPECT_EQ(Show("4k3/8/8/8/8/8/8/3QK2R w K - 0 1"), "");
  EXPECT_EQ(Show("r3k3/8/8/8/8/8/8/3QK3 w q - 0 1"), "");
  EXPECT_EQ(Show("4k3/8/8/8/8/8/8/2BQK3 w - - 0 1"), "");
  EXPECT_TRUE(Restored());
  tb_enabled = 0;
  // The same FEN printed a line at the start of this test, so the switch alone accounts for the
  // empty output.
  EXPECT_EQ(Show("4k3/8/8/8/8/8/8/3QK3 w - - 0 1"), "");
}

// A best move that is neither the only legal move nor tied gets "!"; the
// mating move, whose text ends in "#", never does.
TEST_F(TablebaseLine, UniqueBestMovesAreMarked) {
  const std::string out = Show("8/8/8/4k3/8/8/8/3QK3 w - - 0 1");
  EXPECT_NE(out.find('!'), std::string::npos) << out;
  EXPECT_EQ(out.find("#!"), std::string::npos) << out;
}

class TablebaseCommands : public testing::Test {
 protected:
  void SetUp() override {
    AllocateCommandWords();
    search_active = ponder_active = 0;
  }
  void TearDown() override {
    search_active = 0;
    tb_enabled = 0;
    tb_max_pieces = 0;
  }
  // Drops the printed text and returns the command's code. The tests expect 1 for a command that
  // was carried out or rejected for a bad argument, and 2 for one refused during a search.
  static int Run(const std::string& line) {
    std::snprintf(input_line, sizeof input_line, "%s", line.c_str());
    testing::internal::CaptureStdout();
    const int result = ExecuteCommand(nullptr);
    testing::internal::GetCapturedStdout();
    return result;
  }
  static std::string RunPrinting(const std::string& line) {
    std::snprintf(input_line, sizeof input_line, "%s", line.c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExecuteCommand(nullptr), 1) << line;
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(TablebaseCommands, CacheIsRefusedWhileSearching) {
  search_active = 1;
  EXPECT_EQ(Run("cache 2M"), 2);
  search_active = 0;
  EXPECT_EQ(Run("cache 2M"), 1);
  EXPECT_EQ(tb_block_cache_bytes, 2u << 20);
  // 2097152 / 8260 rounds down to 253 whole blocks; the 1M case below gives 1048576 / 8260 = 126.
  EXPECT_EQ(tb_cache_block_count, int((2 << 20) / 8260));
  EXPECT_EQ(Run("cache 1M"), 1);
  EXPECT_EQ(tb_cache_block_count, 126);
}

// A size that is no number or cannot hold one block of 8260 bytes (every
// probe would miss) is refused and the cache stays as it was.
TEST_F(TablebaseCommands, CacheRefusesSizesThatHoldNoBlock) {
  ASSERT_EQ(Run("cache 1M"), 1);
  ASSERT_EQ(tb_cache_block_count, 126);
  void* const buffer = tb_block_cache_memory;
  // 8259 is one byte short of a block, and 8k is echoed as typed, not as a byte count. A lone K
  // has a suffix but no digits, so it counts as no number.
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"cache 0", "ERROR:  a cache of 0 bytes cannot hold one table block (8260 bytes); the cache is unchanged\n"},
      {"cache -5", "ERROR:  a cache of -5 bytes cannot hold one table block (8260 bytes); the cache is unchanged\n"},
      {"cache 1", "ERROR:  a cache of 1 bytes cannot hold one table block (8260 bytes); the cache is unchanged\n"},
      {"cache 8259",
       "ERROR:  a cache of 8259 bytes cannot hold one table block (8260 bytes); the cache is unchanged\n"},
      {"cache 8k", "ERROR:  a cache of 8k bytes cannot hold one table block (8260 bytes); the cache is unchanged\n"},
      {"cache abc", "ERROR:  cache size \"abc\" is not a number; the cache is unchanged\n"},
      {"cache K", "ERROR:  cache size \"K\" is not a number; the cache is unchanged\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunPrinting(c.line), c.message) << c.line;
    EXPECT_EQ(tb_block_cache_bytes, 1u << 20) << c.line;
    EXPECT_EQ(tb_block_cache_memory, buffer) << c.line;
    EXPECT_EQ(tb_cache_block_count, 126) << c.line;
  }
  // The smallest size accepted: exactly one block, shown as 8K since 8260 / 1024 rounds down.
  EXPECT_EQ(RunPrinting("cache 8260"), "EGTB cache memory =    8K bytes.\n");
  EXPECT_EQ(tb_cache_block_count, 1);
  // Leaves a cache of 126 blocks behind, not one of a single block, as TearDown does not reset it.
  EXPECT_EQ(Run("cache 1M"), 1);
}

TEST_F(TablebaseCommands, EgtbLimitCanBeRaisedAgain) {
  tb_enabled = 1;
  tb_max_pieces = 3;
  // The cases run in order on one limit. It goes from 3 up to 4, down to 2 and up to 6; 9 and x
  // then leave it at 6, and 5 still lowers it.
  struct Case {
    const char* line;
    int limit;
  } cases[] = {{"egtb 4", 4}, {"egtb 2", 2}, {"egtb 6", 6}, {"egtb 9", 6}, {"egtb x", 6}, {"egtb 5", 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), 1) << c.line;
    EXPECT_EQ(tb_max_pieces, c.limit) << c.line;
  }
}

}  // namespace
