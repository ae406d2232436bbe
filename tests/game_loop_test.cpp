/*
 * Checks how the variation of the last search is carried over to pondering once its first move has
 * been played. SearchFound builds that variation in the global previous_variation and leaves the
 * game one move on, with black to move. ShiftVariationForPonder then has to take the expected
 * reply out as ponder_move and move the rest of the line to the front. A line too short or no
 * longer legal must leave nothing stale behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interface/engine_state.h"
#include "interface/game_loop.h"
#include "interface/game_state.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "search/search_block.h"
#include "tests/fen_board.h"

namespace {

// Block 0 after the program's 1. e4, with the variation the search found
// from the position before it.
class PonderShiftTest : public ::testing::Test {
 protected:
  // The line's first move is parsed and played at ply 1, so that ply needs the status of the start
  // position too.
  void SetUp() override {
    block_ = testing_board::NewBlock();
    game_block_.Use(block_.get());
    side_to_move = testing_board::SetUpFen(block_.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    block_->ply_status[1] = block_->ply_status[0];
  }
  // These are globals and would carry over into the next test.
  void TearDown() override {
    side_to_move = kWhite;
    ponder_move = 0;
    previous_variation = {};
  }
  // Fills previous_variation with the moves (SAN, from the start), then
  // plays the first one as the program's game move.
  void SearchFound(const std::vector<std::string>& line, int depth) {
    previous_variation = {};
    int mover = kWhite;
    for (size_t i = 0; i < line.size(); i++) {
      char text[kMoveTextSize];
      std::snprintf(text, sizeof text, "%s", line[i].c_str());
      // Each move is parsed in the position its predecessors left, so it has to be played before
      // the next can be read. Plies count from 1, as do the entries of line_moves, while moves_
      // counts from 0.
      moves_.push_back(ParseMoveText(block_.get(), text, int(i) + 1, mover, 0, 0));
      ASSERT_NE(moves_.back(), 0u) << line[i];
      PlayMove(block_.get(), int(i) + 1, moves_.back(), mover);
      previous_variation.line_moves[i + 1] = i32(moves_.back());
      mover ^= 1;
    }
    // Undone last move first, back to the start position. Odd plies are white's.
    for (int i = int(line.size()); i >= 1; i--) TakeBackMove(block_.get(), i, moves_[i - 1], (i & 1) ? kWhite : kBlack);
    previous_variation.pathl = u8(line.size());
    previous_variation.found_at_depth = u8(depth);
    PlayMoveAtRoot(block_.get(), moves_[0], kWhite);
    side_to_move = kBlack;
  }

  testing_board::BlockPtr block_;
  testing_board::GameBlockScope game_block_;
  std::vector<MoveWord> moves_;
};

TEST_F(PonderShiftTest, ReplyBecomesThePonderMoveAndTheLineMovesOn) {
  // Two of five moves leave the line, so three remain. The depth drops by two as well: 5 becomes 3
  // and 4 becomes 2. Where that gives more than the length left (7 - 2 = 5) or less than 2 (from
  // 3, 2 and 0), the length 3 is expected instead.
  struct Case {
    int depth, expected_depth;
  } const cases[] = {{7, 3}, {5, 3}, {4, 2}, {3, 3}, {2, 3}, {0, 3}};
  for (const Case& c : cases) {
    // SearchFound appends to moves_ and leaves 1. e4 on the board, so every case starts from a
    // cleared list and a fresh position.
    moves_.clear();
    game_block_.Use(block_.get());
    side_to_move = testing_board::SetUpFen(block_.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    block_->ply_status[1] = block_->ply_status[0];
    SearchFound({"e4", "e5", "Nf3", "Nc6", "Bb5"}, c.depth);
    ShiftVariationForPonder();
    EXPECT_EQ(ponder_move, moves_[1]);
    EXPECT_EQ(previous_variation.pathl, 3);
    EXPECT_EQ(previous_variation.line_moves[1], i32(moves_[2]));
    EXPECT_EQ(previous_variation.line_moves[3], i32(moves_[4]));
    EXPECT_EQ(previous_variation.found_at_depth, c.expected_depth) << "found at " << c.depth;
  }
}

TEST_F(PonderShiftTest, TwoMoveLineLeavesOnlyThePonderMove) {
  SearchFound({"e4", "e5"}, 6);
  ShiftVariationForPonder();
  EXPECT_EQ(ponder_move, moves_[1]);
  // With no moves left the depth is 0, not 6 - 2 = 4.
  EXPECT_EQ(previous_variation.pathl, 0);
  EXPECT_EQ(previous_variation.found_at_depth, 0);
}

TEST_F(PonderShiftTest, OneMoveLineLeavesNoPonderMove) {
  // A leftover value, to show that the shift clears it and does not merely leave it alone.
  ponder_move = 12345;
  SearchFound({"e4"}, 6);
  ShiftVariationForPonder();
  EXPECT_EQ(ponder_move, 0u);
  EXPECT_EQ(previous_variation.pathl, 0);
  EXPECT_EQ(previous_variation.found_at_depth, 0);
}

TEST_F(PonderShiftTest, ReplyNoLongerLegalClearsTheLine) {
  SearchFound({"e4", "e5", "Nf3"}, 6);
  // A reply for the wrong side: white's Nf3 is not black's move.
  previous_variation.line_moves[2] = previous_variation.line_moves[3];
  // The illegal reply takes the rest of the line with it, since the later moves were found after
  // that reply.
  ShiftVariationForPonder();
  EXPECT_EQ(ponder_move, 0u);
  EXPECT_EQ(previous_variation.pathl, 0);
  EXPECT_EQ(previous_variation.found_at_depth, 0);
}

}  // namespace
