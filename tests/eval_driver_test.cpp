// The evaluation driver: the start position, the win classification and
// its pawnless exit, the lazy exit and the phase blend.
#include "eval_test_support.h"
#include "evaluation/endgame.h"
#include "evaluation/evaluate.h"
#include "evaluation/pieces.h"
#include "evaluation/weights.h"

namespace {

using evaltest::EvalTest;
using evaltest::ScopedValue;

constexpr int kFullWindow = 99999;

class Driver : public EvalTest {
 protected:
  int Score(const std::string& fen, int ply = 1) {
    const int wtm = Setup(fen);
    return ComputeStaticScore(block_.get(), ply, wtm, -kFullWindow, kFullWindow);
  }
};

TEST_F(Driver, StartPositionScoresTheMoveBonusForEitherSide) {
  const std::string placement = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";
  EXPECT_EQ(Score(placement + " w KQkq -"), 5);
  EXPECT_EQ(block_->eval_count, 1u);
  EXPECT_EQ(Score(placement + " b KQkq -"), 5);
  EXPECT_EQ(block_->eval_count, 2u);
  // Every other term cancels: the middlegame sum is the bonus alone.
  EXPECT_EQ(block_->mg_total, -wtm_bonus[0]);
  EXPECT_EQ(block_->pawn_occupancy, 0x00FF00000000FF00ull);
  EXPECT_TRUE(block_->king_danger_flag[kWhite]);
  EXPECT_TRUE(block_->king_danger_flag[kBlack]);
}

TEST_F(Driver, KingDangerNeedsAQueenOrTwoRooksWithEnoughMaterial) {
  struct Case {
    const char* fen;
    bool white_flag, black_flag;
  } cases[] = {
      // Queen and 14 units (9 + 5) against rook and 14 (5 + 9).
      {"r3k3/q7/8/8/8/8/8/R2QK3 w - -", true, true},
      // Queen alone: 9 units, not above 13.
      {"4k3/8/8/8/8/8/8/3QK3 w - -", false, false},
      // Two rooks and two bishops: 16 units. Two rooks and a knight: 13.
      {"1n2k2r/7r/8/8/8/8/8/RB2KB1R w - -", true, false},
  };
  for (const Case& c : cases) {
    Score(c.fen);
    EXPECT_EQ(bool(block_->king_danger_flag[kWhite]), c.white_flag) << c.fen;
    EXPECT_EQ(bool(block_->king_danger_flag[kBlack]), c.black_flag) << c.fen;
  }
}

TEST_F(Driver, MaterialAddsImbalanceAndTheMoveBonus) {
  // White has a rook for a knight: major +1, minor -1: +42.
  Setup("4k3/8/8/3n4/8/8/8/R3K3 w - -");
  ClearSums();
  ScoreMaterialBalance(block_.get(), kWhite);
  EXPECT_EQ(block_->mg_total, 500 - 325 + 42 + 5);
  EXPECT_EQ(block_->eg_total, 500 - 325 + 42 + 8);
  ClearSums();
  ScoreMaterialBalance(block_.get(), kBlack);
  EXPECT_EQ(block_->mg_total, 500 - 325 + 42 - 5);
  EXPECT_EQ(block_->eg_total, 500 - 325 + 42 - 8);
  // Differences beyond four are clamped to the table's edge.
  Setup("k7/8/8/8/8/8/8/QQQK4 w - -");
  ClearSums();
  ScoreMaterialBalance(block_.get(), kWhite);
  EXPECT_EQ(block_->mg_total, 3 * 1050 + 126 + 5);
}

TEST_F(Driver, BareKingsScaleToTheDrawScore) {
  // No material and no pawns: the pawn hash is skipped, nobody can win and
  // the move bonus is quartered away.
  EXPECT_EQ(Score("4k3/8/8/8/8/8/8/4K3 w - -"), 8 / 4);
  EXPECT_EQ(Score("4k3/8/8/8/8/8/8/4K3 b - -"), 8 / 4);
}

TEST_F(Driver, PawnlessExitReturnsTheEndgameSumWithTheMateDrive) {
  // King and rook against king (imbalance +104): black king d5 (edge value
  // 100), kings two apart: drive (3 - 2) * 10 + 100.
  const int score = Score("8/8/8/3k4/8/3K4/8/7R w - -");
  const int drive = 10 + 100;
  EXPECT_EQ(block_->mg_total, 500 + 104 + 5 + drive);
  EXPECT_EQ(score, 500 + 104 + 8 + drive);
  const int black_to_move = Score("8/8/8/3k4/8/3K4/8/7R b - -");
  EXPECT_EQ(block_->mg_total, 500 + 104 - 5 + drive);
  EXPECT_EQ(black_to_move, -(500 + 104 - 8 + drive));
}

TEST_F(Driver, PawnlessExitQuartersTheSideThatCannotWin) {
  // Two knights: no win. Black king e5, white king e1: drive 90.
  EXPECT_EQ(Score("8/8/8/4k3/8/8/8/1NN1K3 w - -"), (650 + 126 + 8 + 90) / 4);
  // Bishop and knight win; the light bishop drives toward h1 and a8.
  EXPECT_EQ(Score("8/8/8/4k3/8/8/8/1BN1K3 w - -"), 650 + 126 + 8 + 30);
  // Below the draw score the bare king's side is the one that can not
  // win, and the quartering applies to it.
  draw_result_score[kWhite] = 1000;
  EXPECT_EQ(Score("8/8/8/4k3/8/8/8/1BN1K3 w - -"), (650 + 126 + 8 + 30) / 4);
}

TEST_F(Driver, RookAgainstMinorWithoutPawnsIsNoWinForEither) {
  // Rook against bishop, no pawns: the mask is 0 and the exit quarters the
  // rook side's lead (drive (3 - 2) * 10 + 100 for the king on d5).
  EXPECT_EQ(Score("8/8/8/3k4/2b5/3K4/8/7R w - -"), (500 - 325 + 42 + 8 + 110) / 4);
}

TEST_F(Driver, RookAgainstMinorWithPawnsClearsOnlyThePawnlessSide) {
  // Two rooks and a pawn against rook and bishop: the side without pawns
  // can not win, though with the white king on the edge its material
  // alone would let it. A draw score far above the position shows it: a
  // score below it counts as black's lead and is quartered. Given a pawn,
  // black keeps its chances and the blend (phase 10 + 8) stays as it is.
  draw_result_score[kWhite] = 2000;
  struct Case {
    const char* fen;
    int divisor;
  } cases[] = {
      {"r3k3/8/8/8/8/3b4/4P2R/4K2R w - -", 4},
      {"r3k3/7p/8/8/8/3b4/4P2R/4K2R w - -", 1},
  };
  for (const Case& c : cases) {
    const int score = Score(c.fen);
    const int blend = (block_->mg_total * 18 + block_->eg_total * 44) / 62;
    EXPECT_EQ(score, blend / c.divisor) << c.fen;
  }
}

TEST_F(Driver, LazyExitSkipsThePieceTerms) {
  const std::string fen = "r3k2r/ppp2ppp/2n5/8/3N4/8/PPP2PPP/R3K2R w - -";
  Score(fen);
  const int full = ComputeStaticScore(block_.get(), 1, kWhite, -kFullWindow, kFullWindow);
  block_->king_pressure[kWhite] = 77;
  block_->king_pressure[kBlack] = 66;
  // Window far above the score: returns before the piece terms run.
  const int lazy = ComputeStaticScore(block_.get(), 1, kWhite, 5000, 5001);
  EXPECT_EQ(block_->king_pressure[kWhite], 77);
  EXPECT_EQ(block_->king_pressure[kBlack], 66);
  EXPECT_NE(lazy, full);
  // A window around the score runs everything again.
  EXPECT_EQ(ComputeStaticScore(block_.get(), 1, kWhite, full - 1, full + 1), full);
  EXPECT_NE(block_->king_pressure[kWhite], 77);
}

TEST_F(Driver, LazyMarginCountsMajorAndMinorPieces) {
  // Two rooks and two knights on the board: margin 4 * 4 + 125.
  const std::string fen = "4k2r/pppn1ppp/8/8/8/8/PPPN1PPP/R3K3 w - -";
  const int margin = 4 * 4 + lazy_margin;
  Setup(fen);
  const int full = ComputeStaticScore(block_.get(), 1, kWhite, -kFullWindow, kFullWindow);
  const int partial = ComputeStaticScore(block_.get(), 1, kWhite, 20000, 20001);
  ASSERT_NE(partial, full);
  EXPECT_EQ(ComputeStaticScore(block_.get(), 1, kWhite, partial + margin, partial + margin + 1), partial);
  EXPECT_EQ(ComputeStaticScore(block_.get(), 1, kWhite, partial + margin - 1, partial + margin), full);
  EXPECT_EQ(ComputeStaticScore(block_.get(), 1, kWhite, partial - margin - 1, partial - margin), partial);
  EXPECT_EQ(ComputeStaticScore(block_.get(), 1, kWhite, partial - margin - 2, partial - margin + 1), full);
}

TEST_F(Driver, PawnEndingsBlendToTheEndgameSum) {
  const int white_to_move = Score("4k3/pp6/8/8/8/8/PPP5/4K3 w - -");
  EXPECT_EQ(white_to_move, block_->eg_total);
  EXPECT_NE(block_->mg_total, block_->eg_total);
  const int black_to_move = Score("4k3/pp6/8/8/8/8/PPP5/4K3 b - -");
  EXPECT_EQ(black_to_move, -block_->eg_total);
}

}  // namespace
