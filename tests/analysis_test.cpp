// Analyze mode: the texts of the loop, moves and "back" between searches,
// lines that stop a running analysis search, and the end of input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "evaluation/king_safety.h"
#include "interface/analysis.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/search_input.h"
#include "search/search.h"
#include "search/threads.h"
#include "tests/fen_board.h"
#include "tests/search_harness.h"
#include "tests/search_stdin.h"

using namespace testing_board;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

class AnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocateCommandWords();
    saved_verbosity_ = verbosity_mask;
    verbosity_mask = kDefaultVerbosity;
    protocol_mode = 1;
    batch_mode = 0;
    depth_limit = node_limit = only_move = 0;
    fixed_move_time = 50;   // frequent input polls
    search_active = ponder_active = ponder_pick_active = analysis_loop_active = 0;
    previous_variation = VariationRecord{};
    thread_limit = 0;
    ResetTrojanCheck();
    ResetHashTables();
    side_to_move = SetUpFen(block_.get(), kStart);
    game_move_number = 1;
    time_check_interval = 1000;
  }
  void TearDown() override {
    input_.Join();
    verbosity_mask = saved_verbosity_;
    protocol_mode = 0;
    depth_limit = fixed_move_time = 0;
    analysis_loop_active = ponder_active = 0;
    previous_variation = VariationRecord{};
    root_candidate_count = 0;
    stop_requested = 0;
    time_check_interval = 1000000;
  }

  // Runs the loop and returns what it printed; a loop that does not end
  // within 10 s fails the test (its search is stopped and the pipe closed).
  std::string Analyze() {
    std::atomic<bool> done{false};
    std::thread watchdog([this, &done] {
      for (int i = 0; i < 1000 && !done; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!done) {
        ADD_FAILURE() << "the analysis loop did not end";
        input_.Close();
        stop_requested = 1;
      }
    });
    ::testing::internal::CaptureStdout();
    RunAnalysisLoop();
    done = true;
    watchdog.join();
    return ::testing::internal::GetCapturedStdout();
  }

  BlockPtr block_ = NewBlock();
  search_harness::HashTablesForTest tables_;
  search_stdin::PipedStdin input_;
  GameBlockScope game_block_{block_.get()};
  int saved_verbosity_ = 0;
};

TEST_F(AnalysisTest, LinesBetweenSearchesInTheConsole) {
  // Outside protocol mode the poll never reads a pipe: each search ends
  // at its depth and the loop reads the next line itself.
  protocol_mode = 0;
  depth_limit = 2;
  draw_swindle_option = 1;
  verbosity_mask = kDefaultVerbosity & ~(kShowTime | kShowChanges | kShowVariation);
  input_.Write("e4\ntimeleft 100\nxyzzy\ne5\nNf3\nexit\n");
  const std::string out = Analyze();
  EXPECT_THAT(out, HasSubstr("Analyze Mode: type \"exit\" to terminate.\n"));
  EXPECT_THAT(out, HasSubstr("analyze.White(1): e4\nWhite(1): e4\n"));
  // "timeleft" is skipped: the prompt comes again for the next line.
  EXPECT_THAT(out, HasSubstr("analyze.Black(1): timeleft 100\nanalyze.Black(1): xyzzy\nillegal move: xyzzy\n"));
  EXPECT_THAT(out, HasSubstr("analyze.Black(1): e5\nBlack(1): e5\n"));
  EXPECT_THAT(out, HasSubstr("analyze.White(2): Nf3\nWhite(2): Nf3\n"));
  EXPECT_THAT(out, HasSubstr("analyze.Black(2): exit\n"));
  EXPECT_THAT(out, HasSubstr("analyze complete.\n"));
  EXPECT_EQ(side_to_move, kBlack);
  EXPECT_EQ(game_move_number, 2);
  EXPECT_EQ(block_->position.board[28], kPawn);     // e4
  EXPECT_EQ(block_->position.board[36], -kPawn);    // e5
  EXPECT_EQ(block_->position.board[21], kKnight);   // f3
  EXPECT_EQ(analysis_loop_active, 0);
  EXPECT_EQ(ponder_active, 0);
  EXPECT_EQ(draw_swindle_option, 1);
  // The time, changes and variation displays stay on.
  EXPECT_EQ(verbosity_mask & 7, 7);
}

TEST_F(AnalysisTest, BackStepsHalfMovesButNeverBeforeTheFirstMove) {
  // No game record is open, so "reset" leaves the board alone and only the
  // move counters show the steps.
  depth_limit = 1;
  struct Case {
    int side, number;
    const char* line;
    int side_after, number_after;
  };
  const Case cases[] = {
      {kWhite, 10, "back 3", kBlack, 8},
      {kWhite, 10, "back 100", kWhite, 1},
      {kBlack, 10, "back", kWhite, 10},
      {kBlack, 10, "b 2", kBlack, 9},
      {kWhite, 10, "back 0", kWhite, 10},
      {kWhite, 10, "back -2", kWhite, 10},
      // An empty line is no "back", though it fits every word.
      {kWhite, 10, "", kWhite, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    side_to_move = c.side;
    game_move_number = c.number;
    input_.Write(std::string(c.line) + "\nexit\n");
    Analyze();
    EXPECT_EQ(side_to_move, c.side_after);
    EXPECT_EQ(game_move_number, c.number_after);
  }
}

TEST_F(AnalysisTest, LinesStopTheRunningSearch) {
  verbosity_mask = kAlwaysShow;
  input_.Later(200, "e4\n");
  std::thread more([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    input_.Write("sd 3\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    input_.Write("exit\n");
  });
  const auto start = std::chrono::steady_clock::now();
  const std::string out = Analyze();
  more.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // The move is played between searches; the command runs during one.
  EXPECT_THAT(out, HasSubstr("White(1): e4\n"));
  EXPECT_EQ(side_to_move, kBlack);
  EXPECT_EQ(block_->position.board[28], kPawn);
  EXPECT_EQ(depth_limit, 3);
  EXPECT_THAT(out, HasSubstr("analyze complete.\n"));
  // Protocol mode has no prompt.
  EXPECT_THAT(out, Not(HasSubstr("analyze.White")));
}

TEST_F(AnalysisTest, EndOfInputEndsTheLoop) {
  input_.Later(300, "");
  const auto start = std::chrono::steady_clock::now();
  const std::string out = Analyze();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_THAT(out, HasSubstr("analyze complete.\n"));
  EXPECT_EQ(analysis_loop_active, 0);
}

}  // namespace
