// The one-time initialisation with tables the system refuses, and the
// reset for a new game: its files, its settings and its cleared state.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "book/learning.h"
#include "interface/clock.h"
#include "interface/engine_state.h"
#include "interface/game_history.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "interface/opponent_settings.h"
#include "interface/resign_draw_settings.h"
#include "interface/startup.h"
#include "search/threads.h"
#include "search/tt.h"
#include "tests/fen_board.h"

namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

// A directory of its own for the log, game-history and book files, with
// block 0 and the paths put back afterwards.
class EngineStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/tamrik-state-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Both paths are copied before SetPathSetting overwrites them, since TearDown puts them back
    // from these copies.
    saved_log_dir_ = log_dir;
    saved_book_dir_ = book_dir;
    SetPathSetting(log_dir, dir_.c_str());
    SetPathSetting(book_dir, dir_.c_str());
    testing_board::BuildTablesOnce();
    // With no number used and no file open, the first OpenGameFiles in the empty directory arrives
    // at log.001, which the file tests rely on.
    log_number = 0;
    message_log = nullptr;
    game_record_file = nullptr;
    setup_fen[0] = 0;
  }
  void TearDown() override {
    // The files are closed while the directory still exists and before the paths change back; only
    // then is the directory removed.
    CloseGameFiles();
    log_number = 0;
    protocol_mode = 0;
    thread_limit = 0;
    SetPathSetting(log_dir, saved_log_dir_.c_str());
    SetPathSetting(book_dir, saved_book_dir_.c_str());
    std::filesystem::remove_all(dir_);
  }
  bool Exists(const char* name) const { return std::filesystem::exists(dir_ + "/" + name); }
  std::string Path(const char* name) const { return dir_ + "/" + name; }

  std::string dir_, saved_log_dir_, saved_book_dir_;
  // The order of these two members matters: game_block_ is initialised from game_, and as the
  // later member it is destroyed first, while the block it was given still exists.
  testing_board::BlockPtr game_ = testing_board::NewBlock();
  testing_board::GameBlockScope game_block_{game_.get()};
};

TEST_F(EngineStateTest, NewGameTakesNewFilesOnlyAfterAMove) {
  ASSERT_EQ(OpenGameFiles(), 1);
  // The handle is kept to show that a new game without moves goes on with the same open log, not
  // just with one of the same name.
  FILE* first_log = message_log;
  game_has_moves = 0;
  StartFreshGame(0);
  EXPECT_EQ(message_log, first_log);
  EXPECT_EQ(std::string(log_file_name), Path("log.001"));
  EXPECT_FALSE(Exists("log.002"));

  game_has_moves = 1;
  StartFreshGame(0);
  EXPECT_EQ(std::string(log_file_name), Path("log.002"));
  EXPECT_EQ(std::string(game_file_name), Path("game.002"));
  EXPECT_TRUE(Exists("log.002"));
  EXPECT_TRUE(Exists("game.002"));
  EXPECT_NE(game_record_file, nullptr);
  EXPECT_EQ(game_has_moves, 0);
}

TEST_F(EngineStateTest, NewGameRestoresTheRecordedSettingsAndClearsTheGame) {
  // The call with 1 records these four settings as they stand; the later call with 0 has to bring
  // them back. Each is then changed to a different value, so a setting left alone would fail the
  // test.
  resign_threshold = 7;
  learning_enabled = 0;
  book_shortlist_size = 3;
  draw_accept_enabled = 1;
  new_game_pending = 1;
  StartFreshGame(1);
  EXPECT_EQ(new_game_pending, 0);

  // A game that changed its settings and went on for a while.
  resign_threshold = 2;
  learning_enabled = 1;
  book_shortlist_size = 9;
  draw_accept_enabled = 0;
  side_to_move = kBlack;
  game_move_number = 31;
  ponder_move = 1234;
  final_search_score = 77;
  game_over = 1;
  predicted_count = 5;
  previous_variation.pathl = 6;
  previous_variation.found_at_depth = 9;
  std::strcpy(setup_fen, "4k3/8/8/8/8/8/8/4K3 w - -");
  clock_remaining[0] = clock_remaining[1] = 5;
  moves_until_control[0] = moves_until_control[1] = 1;
  // Two bare kings replace the start position, so the count of 32 pieces below proves that the
  // board was set up again.
  testing_board::SetUpFen(game_.get(), "4k3/8/8/8/8/8/8/4K3 w - -");
  game_->node_count = 1000;
  new_game_pending = 1;

  StartFreshGame(0);
  EXPECT_EQ(resign_threshold, 7);
  EXPECT_EQ(learning_enabled, 0);
  EXPECT_EQ(book_shortlist_size, 3);
  EXPECT_EQ(draw_accept_enabled, 1);
  EXPECT_EQ(new_game_pending, 0);
  EXPECT_EQ(side_to_move, kWhite);
  EXPECT_EQ(game_move_number, 1);
  EXPECT_EQ(ponder_move, 0u);
  EXPECT_EQ(final_search_score, 0);
  EXPECT_EQ(game_over, 0);
  EXPECT_EQ(predicted_count, 0);
  EXPECT_EQ(previous_variation.pathl, 0);
  EXPECT_EQ(previous_variation.found_at_depth, 0);
  EXPECT_STREQ(setup_fen, "");
  EXPECT_EQ(clock_remaining[0], period_time);
  EXPECT_EQ(clock_remaining[1], period_time);
  EXPECT_EQ(moves_until_control[1], period_moves);
  EXPECT_EQ(game_->node_count, 0u);
  EXPECT_EQ(game_->position.TotalAllPieces, 32);
  // 3 means that white may castle on both sides, as in the initial position.
  EXPECT_EQ(game_->ply_status[0].castle_rights[kWhite], 3);
}

TEST_F(EngineStateTest, NewGameInProtocolModeTellsTheServerTheVersion) {
  protocol_mode = 1;
  // Limits of 0 and 1 both report one processor in the singular; from the 4 on the last row comes
  // the plural.
  const struct {
    int threads;
    const char* line;
  } cases[] = {
      {0, "tellicsnoalias set 1 Tamrik v23.1 ZW (1 cpu)\n"},
      {1, "tellicsnoalias set 1 Tamrik v23.1 ZW (1 cpu)\n"},
      {4, "tellicsnoalias set 1 Tamrik v23.1 ZW (4 cpus)\n"},
  };
  for (const auto& c : cases) {
    thread_limit = c.threads;
    ::testing::internal::CaptureStdout();
    StartFreshGame(0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.line);
  }
  protocol_mode = 0;
  ::testing::internal::CaptureStdout();
  StartFreshGame(0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

#if !defined(__SANITIZE_ADDRESS__)
// The process's present address space, so that a limit just above it
// refuses large tables but not the search blocks.
long AddressSpaceBytes() {
  // The first field of statm is the total program size in pages; 50000 pages of 4096 bytes, for
  // example, give 204800000 bytes.
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return -1;
  long pages = -1;
  if (std::fscanf(statm, "%ld", &pages) != 1) pages = -1;
  std::fclose(statm);
  return pages < 0 ? -1 : pages * sysconf(_SC_PAGESIZE);
}
#endif

// Hash tables the system refuses leave sizes and masks of 0 (never a mask
// from a negative shift), and clearing or probing them later is harmless.
TEST_F(EngineStateTest, RefusedHashTablesAreEmptyAndHarmless) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer ends the process on a refused allocation";
#else
  // Checked here because the child adds the result to an unsigned limit, where -1 would wrap to
  // just under 384 MiB instead of showing a failure.
  if (AddressSpaceBytes() < 0) GTEST_SKIP() << "no /proc/self/statm";
  // EXPECT_EXIT runs this in a child process, so the redirected output, the address-space limit
  // and the oversized table settings never reach the other tests.
  auto start = [] {
    dup2(2, 1);   // the death test looks at standard error
    rlimit limit{};
    // 384 MiB above the present use is too little for even one table of 1 GiB, but leaves room for
    // the search blocks, which the probe line checks.
    limit.rlim_cur = limit.rlim_max = rlim_t(AddressSpaceBytes()) + (rlim_t(384) << 20);
    setrlimit(RLIMIT_AS, &limit);
    trans_entries = 1 << 26;   // 1 GiB each
    // The entry count and its logarithm are set as a pair: 1 << 26 entries go with 26, and 1 << 25
    // with 25.
    trans_log2 = 26;
    pawn_entries = 1 << 25;
    pawn_log2 = 25;
    InitEngineState();
    std::fprintf(stderr, "sizes %d %d %d %d masks %u %u tables %d %d\n", trans_entries, trans_log2, pawn_entries,
                 pawn_log2, trans_mask, pawn_table_mask, trans_table != nullptr, pawn_table != nullptr);
    // Both calls run with null tables; a crash in either would end the child with something other
    // than exit code 0.
    ResetHashTables();
    ScrubTransScores();
    std::fprintf(stderr, "probe %d blocks %d\n", TransBucketFor(~u64(0)) != nullptr,
                 search_blocks[kSearchBlockCount - 1] != nullptr);
    // _Exit does not flush stdio buffers, so messages printed to standard output would be lost
    // without this.
    std::fflush(stdout);
    std::_Exit(0);
  };
  EXPECT_EXIT(start(), ::testing::ExitedWithCode(0),
              AllOf(HasSubstr("AlignedMalloc() failed, not enough memory (primary trans/ref table).\n"),
                    HasSubstr("AlignedMalloc() failed, not enough memory (pawn hash table).\n"),
                    HasSubstr("sizes 0 0 0 0 masks 0 0 tables 0 0\n"), HasSubstr("probe 0 blocks 1\n")));
#endif
}

}  // namespace
