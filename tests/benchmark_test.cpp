/*
 * Runs the benchmark at a tiny depth and checks that it prints its totals, gives back the settings
 * it changes, ends in a new game and counts the same nodes on each run. The fixture prepares the
 * engine's global state before each test and resets it afterwards, since the tests share it. Both
 * tests capture standard output around RunBenchmark and take the totals from the text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "book/book_file.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/startup.h"
#include "tests/fen_board.h"
#include "tests/search_harness.h"
#include "search/threads.h"
#include "tools/benchmark.h"

using namespace testing_board;

namespace {

// A very negative depth adjustment turns the benchmark into six searches
// of a few plies, fast enough for a unit test.
constexpr int kShallow = -14;

class Benchmark : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildTablesOnce();
    AllocateCommandWords();
    batch_mode = 1;
    thread_limit = 0;
    StartFreshGame(1);  // a new game restores the settings as they are
  }
  void TearDown() override {
    batch_mode = 0;
    verbosity_mask = kDefaultVerbosity;
    fixed_move_time = depth_limit = 0;
    // The first test closes the files behind these pointers, so they must not stay set for the
    // next one.
    opening_book = starter_book = normal_starter_book = nullptr;
  }

  BlockPtr block_ = NewBlock();
  search_harness::HashTablesForTest tables_;
  GameBlockScope game_block_{block_.get()};
};

TEST_F(Benchmark, RestoresSettingsAndStartsANewGame) {
  FILE* book = std::tmpfile();
  FILE* start_book = std::tmpfile();
  opening_book = book;
  starter_book = normal_starter_book = start_book;
  verbosity_mask = 0x0f7f;
  fixed_move_time = 1234;
  depth_limit = 7;
  epd_stop_after = 3;
  side_to_move = kBlack;
  game_move_number = 17;

  testing::internal::CaptureStdout();
  RunBenchmark(kShallow);
  const std::string out = testing::internal::GetCapturedStdout();

  // rfind at position 0 tests the start of the output; the six dots match the six searches.
  EXPECT_EQ(out.rfind("Running benchmark -14. . .\n......\nTotal nodes: ", 0), 0u) << out;
  unsigned long long nodes = 0;
  int rate = -1;
  double seconds = -1;
  const size_t totals = out.find("Total nodes: ");
  ASSERT_NE(totals, std::string::npos);
  ASSERT_EQ(std::sscanf(out.c_str() + totals, "Total nodes: %llu\nRaw nodes per second: %d\nTotal elapsed time: %lf\n",
                        &nodes, &rate, &seconds),
            3)
      << out;
  EXPECT_GT(nodes, 0u);
  // A run shorter than a second still gives a rate.
  EXPECT_GT(rate, 0);

  EXPECT_EQ(verbosity_mask, 0x0f7f);
  EXPECT_EQ(fixed_move_time, 1234);
  EXPECT_EQ(depth_limit, 7);
  EXPECT_EQ(opening_book, book);
  EXPECT_EQ(starter_book, start_book);
  // Not restored to 3 like the settings above: the new game leaves 99 here.
  EXPECT_EQ(epd_stop_after, 99);
  EXPECT_EQ(command_source, stdin);
  EXPECT_EQ(search_active, 0);
  EXPECT_EQ(side_to_move, kWhite);
  EXPECT_EQ(game_move_number, 1);
  EXPECT_EQ(block_->position.board[4], kKing);    // white king on e1: the start position
  EXPECT_EQ(block_->position.board[60], -kKing);
  std::fclose(book);
  std::fclose(start_book);
}

TEST_F(Benchmark, SameNodeCountEveryRun) {
  verbosity_mask = 0;
  auto total_nodes = [] {
    testing::internal::CaptureStdout();
    RunBenchmark(kShallow + 2);
    const std::string out = testing::internal::GetCapturedStdout();
    const size_t at = out.find("Total nodes: ");
    // Cut at the end of the line, because the rate and the time below it differ between runs.
    return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
  };
  const std::string first = total_nodes();
  // Two runs without a total would both give an empty string and compare as equal.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(total_nodes(), first);
}

}  // namespace
