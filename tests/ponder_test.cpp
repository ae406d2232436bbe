// Pondering: when it is skipped, how the move to ponder on is chosen, the
// reply list, and how the ponder search ends: by itself, by the predicted
// reply (which makes it the real search), by another reply, by a command
// and by the end of input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "evaluation/king_safety.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/ponder.h"
#include "interface/protocol.h"
#include "interface/search_input.h"
#include "position/legality.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/tt.h"
#include "tests/fen_board.h"
#include "tests/search_harness.h"
#include "tests/search_stdin.h"

using namespace testing_board;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

constexpr const char* kAfterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3";
const MoveWord kE5 = MakeMove(sq("e7"), sq("e5"), kPawn);
const MoveWord kD5 = MakeMove(sq("d7"), sq("d5"), kPawn);

// Block 0 a fresh block holding the game position with private hash
// tables; protocol mode with a piped standard input, so that the search
// polls exactly what a test writes.
class PonderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocateCommandWords();
    saved_verbosity_ = verbosity_mask;
    verbosity_mask = 0;
    protocol_mode = 1;
    batch_mode = 0;
    ponder_allowed = 1;
    force_mode = game_over = 0;
    post_thinking = 0;
    depth_limit = node_limit = only_move = 0;
    search_active = ponder_active = ponder_pick_active = analysis_loop_active = 0;
    previous_variation = VariationRecord{};
    prior_search_score = mate_score_seen = 0;
    prior_opponent_reply = 0;
    thread_limit = 0;
    pending_input_state = kNoPendingInput;
    ResetTrojanCheck();
    ResetHashTables();
    side_to_move = SetUpFen(block_.get(), kAfterE4);
    game_move_number = 1;
    ponder_move = 0;
    std::strcpy(hint_text, "unset");
    time_check_interval = 1000;
    // A short move time makes the search poll its input often; a ponder
    // search itself never stops on time.
    fixed_move_time = 50;
  }
  void TearDown() override {
    input_.Join();
    verbosity_mask = saved_verbosity_;
    protocol_mode = 0;
    depth_limit = fixed_move_time = 0;
    search_active = ponder_active = ponder_pick_active = 0;
    previous_variation = VariationRecord{};
    ponder_move = 0;
    prior_opponent_reply = 0;
    root_candidate_count = 0;
    stop_requested = 0;
    time_check_interval = 1000000;
  }

  // Runs the ponder function and returns what it printed. A search that
  // nothing stops is stopped after 10 s, and the test fails instead of
  // hanging.
  std::string Ponder(int* result) {
    std::atomic<bool> done{false};
    std::thread watchdog([&done] {
      for (int i = 0; i < 1000 && !done; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (!done) {
        ADD_FAILURE() << "the ponder search did not end";
        stop_requested = 1;
      }
    });
    ::testing::internal::CaptureStdout();
    *result = PonderOnPredictedMove(side_to_move);
    done = true;
    watchdog.join();
    return ::testing::internal::GetCapturedStdout();
  }

  // The position must be the game position again afterwards.
  void ExpectGamePositionBack(const BoardState& before) {
    EXPECT_TRUE(SamePosition(block_->position, before));
    EXPECT_EQ(game_move_number, 1);
    EXPECT_EQ(ponder_active, 0);
    EXPECT_EQ(search_active, 0);
    EXPECT_EQ(prior_opponent_reply, MoveWord(0));
  }

  BlockPtr block_ = NewBlock();
  search_harness::HashTablesForTest tables_;
  search_stdin::PipedStdin input_;
  GameBlockScope game_block_{block_.get()};
  int saved_verbosity_ = 0;
};

TEST_F(PonderTest, SkippedWhereNoPonderSearchBelongs) {
  FILE* command_file = std::tmpfile();
  std::fputs("later\n", command_file);
  std::rewind(command_file);
  struct Case {
    const char* name;
    std::function<void()> set;
  };
  const Case cases[] = {
      {"ponder off", [] { ponder_allowed = 0; }},
      {"force mode", [] { force_mode = 1; }},
      {"game over", [] { game_over = 1; }},
      {"input waiting", [this] { input_.Write("xyzzy\n"); }},
      // The search's poll would never see a line, so the search would never end.
      {"piped console input", [] { protocol_mode = 0; }},
      {"batch mode", [] { batch_mode = 1; }},
      {"command file", [command_file] { SetCommandSource(command_file); }},
      // No stored move and no time for a search to find one.
      {"too little time", [] { fixed_move_time = 150; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ponder_move = c.name == std::string("too little time") ? 0 : kE5;
    c.set();
    block_->node_count = 4321;
    int result = -1;
    Ponder(&result);
    EXPECT_EQ(result, kNoPonderSearch);
    EXPECT_EQ(block_->node_count, 4321u) << "a search ran";
    EXPECT_EQ(ponder_active, 0);
    TearDown();
    ClearInputBuffer();
    SetCommandSource(stdin);
  }
  std::fclose(command_file);
}

TEST_F(PonderTest, SearchEndingOnItsOwnLeavesTheGamePosition) {
  const BoardState before = block_->position;
  ponder_move = kE5;
  post_thinking = 1;
  depth_limit = 4;
  verbosity_mask = kAlwaysShow;
  int result = -1;
  const std::string out = Ponder(&result);
  EXPECT_EQ(result, kPonderSearchEnded);
  EXPECT_THAT(out, HasSubstr("Black(1): e5 [pondering]\n"));
  EXPECT_THAT(out, HasSubstr("Hint: e5\n"));
  EXPECT_STREQ(hint_text, "e5");
  EXPECT_EQ(ponder_score, completed_score);
  // The search was white's, in the position after the ponder move.
  EXPECT_EQ(root_side, kWhite);
  const MoveWord answer = MoveWord(block_->ply_path[0].line_moves[1]);
  PlayMove(block_.get(), 0, kE5, kBlack);
  EXPECT_TRUE(IsMoveLegal(block_.get(), 1, kWhite, answer));
  TakeBackMove(block_.get(), 0, kE5, kBlack);
  ExpectGamePositionBack(before);
  // Every one of black's 20 replies is in the list, none zeroed.
  EXPECT_EQ(ponder_reply_count, 20);
  for (int i = 0; i < ponder_reply_count; i++) EXPECT_NE(move_text_scratch[i], 0u);
}

TEST_F(PonderTest, ReplyListZeroesMovesThatExposeTheKing) {
  // The e7 bishop is pinned; f7 is attacked by the c4 bishop.
  side_to_move = SetUpFen(block_.get(), "4k3/4b3/8/8/2B5/8/8/4RK2 b - -");
  ponder_move = MakeMove(sq("e8"), sq("d7"), kKing);
  depth_limit = 2;
  int result = -1;
  Ponder(&result);
  EXPECT_EQ(result, kPonderSearchEnded);
  int legal = 0, zeroed = 0;
  for (int i = 0; i < ponder_reply_count; i++) {
    if (move_text_scratch[i] == 0) {
      zeroed++;
      continue;
    }
    legal++;
    EXPECT_NE(MoveFrom(move_text_scratch[i]), sq("e7")) << "the pinned bishop moved";
    EXPECT_NE(MoveTo(move_text_scratch[i]), sq("f7"));
  }
  // King: d8, f8, d7 (f7 attacked); the bishop only stays in line.
  EXPECT_EQ(legal, 3);
  EXPECT_EQ(zeroed, ponder_reply_count - 3);
  EXPECT_GT(zeroed, 0);
}

TEST_F(PonderTest, PredictedReplyTurnsThePonderSearchIntoTheRealOne) {
  const BoardState before = block_->position;
  ponder_move = kE5;
  const int predicted_before = predicted_count;
  input_.Later(200, "e5\n");
  const auto start = std::chrono::steady_clock::now();
  int result = -1;
  Ponder(&result);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result, kPonderBecameRealSearch);
  EXPECT_EQ(pending_input_state, kPredictedMovePlayed);
  EXPECT_EQ(predicted_count, predicted_before + 1);
  // The search goes on past the reply and ends on the time rule, which
  // counts from the start of the ponder search (0.5 s).
  EXPECT_GT(took, std::chrono::milliseconds(450));
  EXPECT_LT(took, std::chrono::milliseconds(2500));
  EXPECT_NE(block_->ply_path[0].line_moves[1], 0);
  ExpectGamePositionBack(before);
}

TEST_F(PonderTest, AnotherReplyStopsThePonderSearchAndWaits) {
  const BoardState before = block_->position;
  ponder_move = kE5;
  input_.Later(300, "d5\n");
  int result = -1;
  Ponder(&result);
  EXPECT_EQ(result, kPonderLineWaits);
  EXPECT_STREQ(input_line, "d5");
  ExpectGamePositionBack(before);
}

TEST_F(PonderTest, PingIsAnsweredAndThePonderSearchGoesOn) {
  ponder_move = kE5;
  verbosity_mask = kProtocolVerbosityBits;
  input_.Later(200, "ping 7\n");
  std::thread reply([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    input_.Write("perft 2\n");
  });
  int result = -1;
  const std::string out = Ponder(&result);
  reply.join();
  EXPECT_THAT(out, HasSubstr("pong 7\n"));
  // The command that needs an idle engine stopped it, not the ping.
  EXPECT_EQ(result, kPonderLineWaits);
  EXPECT_STREQ(input_line, "perft 2");
}

TEST_F(PonderTest, EndOfStandardInputStopsThePonderSearch) {
  ponder_move = kE5;
  input_.Later(300, "");
  const auto start = std::chrono::steady_clock::now();
  int result = -1;
  Ponder(&result);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(result, kPonderSearchEnded);
  char line[kInputBufferSize];
  EXPECT_EQ(TakeBufferedLine(1, line), -1);
  EXPECT_EQ(input_end_was_stdin, 1);
}

TEST_F(PonderTest, IllegalStoredMoveGivesWayToTheHashTableMove) {
  ponder_move = MakeMove(sq("d2"), sq("d4"), kPawn);   // white's move, not black's
  previous_variation.pathl = 3;
  int alpha = 0;
  StoreTransTable(block_.get(), 0, 5, kBlack, kBoundExact, 10, kD5);
  ASSERT_NE(ProbeTransTable(block_.get(), 0, 0, kBlack, &alpha, 999999), kProbeMiss);
  depth_limit = 2;
  verbosity_mask = kAlwaysShow;
  int result = -1;
  const std::string out = Ponder(&result);
  EXPECT_THAT(out, HasSubstr("ERROR.  ponder_move is illegal (1).\nERROR.  PV pathl=3\nERROR.  move=" +
                             std::to_string(MakeMove(sq("d2"), sq("d4"), kPawn))));
  EXPECT_THAT(out, HasSubstr("Black(1): d5 [pondering]\n"));
  EXPECT_EQ(ponder_move, kD5);
  EXPECT_EQ(result, kPonderSearchEnded);
}

TEST_F(PonderTest, WithoutAStoredMoveAShortSearchPicksOne) {
  fixed_move_time = 500;   // the picking search gets a tenth
  depth_limit = 3;
  verbosity_mask = kAlwaysShow;
  int result = -1;
  const std::string out = Ponder(&result);
  EXPECT_THAT(out, HasSubstr("              puzzling over a move to ponder.\n"));
  EXPECT_EQ(result, kPonderSearchEnded);
  ASSERT_NE(ponder_move, 0u);
  EXPECT_TRUE(IsMoveLegal(block_.get(), 1, kBlack, ponder_move));
  EXPECT_STREQ(hint_text, MoveToSAN(block_.get(), ponder_move, 0, kBlack));
  EXPECT_EQ(ponder_pick_active, 0);
}

}  // namespace
