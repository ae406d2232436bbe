// The board editor: its words, the castling rights it infers, and the
// rebuilt position it leaves however it ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "book/learning.h"
#include "fen_fixture.h"
#include "interface/edit_mode.h"
#include "interface/engine_state.h"
#include "interface/input.h"
#include "base/messages.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class EditModeTest : public FenFixture {
 protected:
  void SetUp() override {
    FenFixture::SetUp();
    ClearInputBuffer();
    SetCommandSource(stdin);
    protocol_mode = 0;
    side_to_move = kWhite;
  }
  void TearDown() override {
    protocol_mode = 0;
    // Reads the command file to its end, which closes it and gives the
    // input back to standard input.
    if (command_source != stdin) {
      char line[kInputBufferSize];
      while (TakeBufferedLine(1, line) >= 0) {
      }
    }
    FenFixture::TearDown();
  }

  // Runs the editor on the given lines and returns what it printed.
  std::string Edit(const std::string& lines) {
    FILE* file = std::tmpfile();
    std::fwrite(lines.data(), 1, lines.size(), file);
    std::rewind(file);
    SetCommandSource(file);
    ::testing::internal::CaptureStdout();
    RunEditMode();
    return ::testing::internal::GetCapturedStdout();
  }

  // Every derived field agrees with the board array.
  void ExpectRebuilt() {
    const BoardState edited = block->position;
    RebuildPositionFromBoard(block);
    EXPECT_EQ(std::memcmp(&edited, &block->position, sizeof(BoardState)), 0);
  }
};

TEST_F(EditModeTest, WordsPlaceAndRemoveMenOfTheCurrentColour) {
  struct Case {
    const char* lines;
    const char* fen;       // placement and castling after the edit
    const char* printed;   // a text the editor prints, or ""
  };
  const Case cases[] = {
      {"#\nKe1\nc\nKe8\nend\n", "4k3/8/8/8/8/8/8/4K3 w - -", ""},
      // A bare square is a pawn; x empties the square again.
      // The letter's case is not the colour: c and the colour words are.
      {"#\nKe1\nKe8\nc\nke1\ne4\nblack\nd5\nxe4\n.\n", "4K3/8/8/3p4/8/8/8/4k3 w - -", ""},
      {"#\nkh1\nblack\nKa8\nwhite\nNc3\nbb5\nRd1\nqd2\nc\nPa2\nc\nRb2\n.\n", "k7/8/8/1B6/8/2N5/pR1Q4/3R3K w - -", ""},
      // Off-board squares change nothing; neither does a file beyond h
      // on rank 1, which must not wrap to the next rank.
      {"#\nKe1\nc\nKe8\ni9\nQi1\na9\nRa0\nend\n", "4k3/8/8/8/8/8/8/4K3 w - -", "unrecognized square i9\n"},
      {"#\nKe1\nc\nKe8\nQi1\nend\n", "4k3/8/8/8/8/8/8/4K3 w - -", "unrecognized square Qi1\n"},
      // An unknown piece letter is ignored without a word.
      {"#\nKe1\nc\nKe8\nZd4\nend\n", "4k3/8/8/8/8/8/8/4K3 w - -", ""},
      {"#\nKe1\nc\nKe8\nqueen\n\nend\n", "4k3/8/8/8/8/8/8/4K3 w - -", "unrecognized piece queen\nunrecognized piece \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const std::string out = Edit(c.lines);
    EXPECT_EQ(CurrentFen(), c.fen);
    if (c.printed[0]) {
      EXPECT_THAT(out, HasSubstr(c.printed));
    }
    EXPECT_THAT(out, Not(HasSubstr("Illegal position")));
    ExpectRebuilt();
  }
}

TEST_F(EditModeTest, CastlingRightsComeFromTheBoard) {
  const std::string full_board =
      "#\nRa1\nNb1\nBc1\nQd1\nKe1\nBf1\nNg1\nRh1\na2\nb2\nc2\nd2\ne2\nf2\ng2\nh2\n"
      "c\nRa8\nNb8\nBc8\nQd8\nKe8\nBf8\nNg8\nRh8\na7\nb7\nc7\nd7\ne7\nf7\ng7\nh7\n";
  struct Case {
    std::string lines;
    const char* fen;
  };
  const Case cases[] = {
      {full_board + "end\n", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
      // Two white men swapped on the first rank: a shuffled array, no
      // rights for either side.
      {full_board + "white\nBb1\nNc1\nend\n", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RBNQKBNR w - -"},
      {"#\nKe1\nRa1\nc\nKe8\nRh8\nend\n", "4k2r/8/8/8/8/8/8/R3K3 w Qk -"},
      {"#\nKe1\nRa1\nRh1\nc\nKe8\nRa8\nRh8\nend\n", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"},
      // A king off its square, or a rook of the other colour, gives nothing.
      {"#\nKe1\nRh1\nc\nRa1\nKd8\nRa8\nRh8\nend\n", "r2k3r/8/8/8/8/8/8/r3K2R w K -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    block->ply_status[0].ep_square = 20;
    Edit(c.lines);
    EXPECT_EQ(CurrentFen(), c.fen);
    ExpectRebuilt();
  }
}

TEST_F(EditModeTest, ResetsTheGameCountersButNotTheSideToMove) {
  Load("4k3/8/8/8/8/8/8/4K3 b - - 37 60");
  side_to_move = kBlack;
  game_move_number = 60;
  block->ply_status[0].fifty_move_count = 37;
  block->repetition_fill[0] = block->repetition_fill[1] = 5;
  moves_since_book = 9;
  Edit("Qd1\nend\n");
  EXPECT_EQ(CurrentFen(), "4k3/8/8/8/8/8/8/3QK3 b - -");
  EXPECT_EQ(side_to_move, kBlack);
  EXPECT_EQ(game_move_number, 1);
  EXPECT_EQ(block->ply_status[0].fifty_move_count, 0);
  EXPECT_EQ(block->repetition_fill[0], 0);
  EXPECT_EQ(block->repetition_fill[1], 0);
  EXPECT_EQ(moves_since_book, 0);
}

TEST_F(EditModeTest, ImplausiblePositionFallsBackToTheInitialOne) {
  const std::string out = Edit("#\nKe1\nKd1\nend\n");
  EXPECT_THAT(out, HasSubstr("illegal position, no black king\n"));
  EXPECT_THAT(out, HasSubstr("Illegal position, using normal initial chess position\n"));
  EXPECT_EQ(CurrentFen(), kStartFen);
  ExpectRebuilt();
}

TEST_F(EditModeTest, EndOfInputStillRebuildsThePosition) {
  Load(kStartFen);
  // No "end": the file runs out in the middle of the edit.
  Edit("xe2\ne4\nc\nxd7\nd5");
  EXPECT_EQ(CurrentFen(), "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(std::popcount(block->position.bitboards[kWhite][kPawn]), 8);
  EXPECT_TRUE(block->position.bitboards[kWhite][kPawn] & (1ull << SquareAt(3, 4)));
  EXPECT_TRUE(block->position.bitboards[kBlack][kPawn] & (1ull << SquareAt(4, 3)));
  ExpectRebuilt();
}

TEST_F(EditModeTest, ProtocolModeEchoesEachCommandWord) {
  protocol_mode = 1;
  const int saved_mask = verbosity_mask;
  verbosity_mask = kAlwaysShow;
  const std::string out = Edit("#\nKe1;c\nblack\nKe8 extra\nd\n.\n");
  verbosity_mask = saved_mask;
  EXPECT_THAT(out, HasSubstr("edit.command:#\nedit.command:Ke1\nedit.command:black\nedit.command:Ke8\n"));
  EXPECT_THAT(out, HasSubstr("edit.command:.\n"));
  // "Ke1;c" is one line: the c after the separator is no colour change.
  EXPECT_EQ(CurrentFen(), "4k3/8/8/8/8/8/8/4K3 w - -");
  EXPECT_THAT(out, Not(HasSubstr("edit(")));
}

}  // namespace
