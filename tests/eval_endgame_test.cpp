// Whether a side can still win, the scaling of drawish scores and the
// mate drive.
#include "eval_test_support.h"
#include "evaluation/endgame.h"
#include "evaluation/evaluate.h"

namespace {

using evaltest::EvalTest;
using evaltest::Sq;

using Endgame = EvalTest;

TEST_F(Endgame, SideCanStillWin) {
  struct Case {
    const char* fen;
    int side;
    int can_win;
  } cases[] = {
      {"8/8/8/4k3/8/8/8/1NN1K3 w - -", kWhite, 0},    // two knights
      {"8/8/8/4k3/8/8/8/1BN1K3 w - -", kWhite, 1},    // bishop and knight
      {"8/8/8/4k3/8/8/8/1BB1K3 w - -", kWhite, 1},
      {"8/8/8/4k3/2n5/8/8/1BB1K3 w - -", kWhite, 0},  // only 3 ahead, the king in the middle
      // With the defending king on the edge the two-minor rules decide.
      {"4k3/8/8/8/2n5/8/8/1BB1K3 w - -", kWhite, 1},  // two bishops against a knight
      {"4k3/8/8/8/2b5/8/8/1BN1K3 w - -", kWhite, 0},  // bishop and knight against a bishop
      {"4k3/8/8/8/2n5/8/8/1NN1K3 w - -", kWhite, 0},
      {"8/8/4p3/4k3/8/8/8/1NN1K3 w - -", kWhite, 1},  // two knights against a pawn
      {"8/8/8/4k3/8/8/8/4K2R w - -", kWhite, 1},
      {"8/8/8/4k3/2b5/8/8/4K2R w - -", kWhite, 0},    // rook against bishop, king inside
      {"4k3/8/8/8/2b5/8/8/4K2R w - -", kWhite, 1},    // the defender's king on the edge
      {"8/8/8/4k3/8/8/8/2B1K3 w - -", kWhite, 0},     // a minor alone
      {"8/8/8/4k3/8/8/4P3/4K3 w - -", kWhite, 1},     // a centre pawn
      {"8/8/8/4k3/8/8/P7/N3K3 w - -", kWhite, 1},     // knight and rook pawn
      {"8/8/8/4k3/8/8/P6P/4K3 w - -", kWhite, 1},     // both rook pawns
      {"8/8/8/4k3/8/8/p7/4K3 w - -", kWhite, 0},      // no material at all
  };
  for (const Case& c : cases) {
    const int wtm = Setup(c.fen);
    EXPECT_EQ(SideCanStillWin(block_.get(), c.side, wtm), c.can_win) << c.fen;
  }
}

TEST_F(Endgame, RookPawnAgainstTheKing) {
  struct Case {
    const char* fen;
    int side;
    int can_win;
  } cases[] = {
      {"k7/8/8/8/8/8/P7/7K w - -", kWhite, 0},    // defender on the queening square
      {"1k6/8/8/8/8/8/P7/7K w - -", kWhite, 0},   // next to it
      {"2k5/8/PK6/8/8/8/8/8 w - -", kWhite, 1},   // two away, the attacker to move: the king gets there first
      {"2k5/8/PK6/8/8/8/8/8 b - -", kWhite, 0},   // two away with the defender to move
      {"7k/8/8/8/8/1K6/P7/8 w - -", kWhite, 1},    // the defender is further from a8
      {"k7/8/8/8/8/8/1B6/P3K3 w - -", kWhite, 0}, // dark bishop: a8 is light, no help
      {"k7/8/8/8/8/1B6/8/P3K3 w - -", kWhite, 1}, // light bishop controls a8
      {"8/8/8/8/8/8/p7/b3K2k b - -", kBlack, 1},  // black's dark bishop and a-pawn: a1 is dark
  };
  for (const Case& c : cases) {
    const int wtm = Setup(c.fen);
    EXPECT_EQ(SideCanStillWin(block_.get(), c.side, wtm), c.can_win) << c.fen;
  }
}

TEST_F(Endgame, OppositeBishopsPullTowardTheDraw) {
  struct Case {
    const char* fen;
    int factor_num, factor_den;
  } cases[] = {
      {"4k3/pppppb2/8/8/8/8/PPPPPB2/4K3 w - -", 1, 2},    // five pawns each
      {"4k3/pp3b2/8/8/8/8/PPPPPB2/4K3 w - -", 3, 4},      // five against two
      {"4k3/ppppb3/8/8/8/8/PPPPPB2/4K3 w - -", 1, 1},     // bishops of one colour
      {"4k3/pppp1b2/8/8/8/8/PPPPPB2/4K3 w - -", 1, 2},    // five against four
      {"4k3/ppp2b2/8/8/8/8/PPP2B2/4K3 w - -", 1, 2},      // three each
      {"r3k3/pp3b2/8/8/8/8/PPPPPB2/R3K3 w - -", 3, 4},    // equal rooks besides
      {"r3k3/pp3b2/8/8/8/8/PPPPPB2/4K3 w - -", 1, 1},     // unequal material
  };
  for (const Case& c : cases) {
    Setup(c.fen);
    EXPECT_EQ(ScaleDrawishScore(block_.get(), 0, 3, 100), 100 * c.factor_num / c.factor_den) << c.fen;
    EXPECT_EQ(ScaleDrawishScore(block_.get(), 0, 3, -100), -100 * c.factor_num / c.factor_den) << c.fen;
  }
}

TEST_F(Endgame, WinMaskQuartersTheSideThatCannotWin) {
  Setup("4k3/8/8/8/8/8/8/4K3 w - -");
  draw_result_score[kWhite] = 10;
  struct Case {
    int mask, score, scaled;
  } cases[] = {
      {3, 100, 100}, {3, -100, -100},
      {1, 100, 100}, {1, -100, -25},   // only white can win
      {2, 100, 25},  {2, -100, -100},  // only black can win
      {0, 100, 25},  {0, -100, -25}, {0, 10, 10}, {0, 9, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleDrawishScore(block_.get(), 0, c.mask, c.score), c.scaled) << c.mask << " " << c.score;
  }
}

TEST_F(Endgame, FiftyMoveScalingAtItsBoundaries) {
  Setup("4k3/8/8/8/8/8/4P3/4K3 w - -");
  struct Case {
    int count, draw, score, scaled;
  } cases[] = {
      {80, 0, 100, 100},
      {81, 0, 100, 100},
      {81, 7, 100, 107},
      {100, 7, 100, 5 + 7},
      {100, 7, -100, -5 + 7},
      {101, 7, 100, 7},
      // Past the limit (nobody claimed) the count is held at 101: the
      // score goes to the draw score and never changes its sign.
      {150, 0, 100, 0},
      {255, 7, -100, 7},
  };
  for (const Case& c : cases) {
    block_->ply_status[4].fifty_move_count = u8(c.count);
    draw_result_score[kWhite] = c.draw;
    EXPECT_EQ(ScaleDrawishScore(block_.get(), 4, 3, c.score), c.scaled) << c.count;
  }
}

TEST_F(Endgame, BishopAndKnightDriveToTheBishopsCorner) {
  struct Case {
    const char* fen;
    int drive;
  } cases[] = {
      // Dark bishop (c1): a1 and h8 score 99, a8 and h1 30.
      {"8/8/8/8/8/8/8/k1B1K1N1 w - -", 99},
      {"7k/8/8/8/8/8/8/2B1K1N1 w - -", 99},
      {"k7/8/8/8/8/8/8/2B1K1N1 w - -", 30},
      {"8/8/8/8/8/8/8/2B1K1Nk w - -", 30},
      // Light bishop (f1): the other corners.
      {"k7/8/8/8/8/8/8/4KBN1 w - -", 99},
      {"8/8/8/8/8/8/8/k3KBN1 w - -", 30},
      // Otherwise the edge table and the king distance: a1 (200), kings
      // four apart.
      {"8/8/8/8/8/8/8/k3K2R w - -", (3 - 4) * 10 + 200},
  };
  for (const Case& c : cases) {
    Setup(c.fen);
    ClearSums();
    ScoreMateDrive(block_.get(), kWhite);
    EXPECT_EQ(block_->mg_total, c.drive) << c.fen;
    EXPECT_EQ(block_->eg_total, c.drive) << c.fen;
  }
  // The driver returns the difference: the right corner scores 69 more.
  const int right = (Setup("8/8/8/8/8/8/8/k1B1K1N1 w - -"), ComputeStaticScore(block_.get(), 1, kWhite, -99999, 99999));
  const int wrong = (Setup("k7/8/8/8/8/8/8/2B1K1N1 w - -"), ComputeStaticScore(block_.get(), 1, kWhite, -99999, 99999));
  EXPECT_EQ(right - wrong, 99 - 30);
  // Black's drive is subtracted: a light bishop on c8 and the white king
  // in the light corner a8.
  Setup("K1b1k1n1/8/8/8/8/8/8/8 b - -");
  ClearSums();
  ScoreMateDrive(block_.get(), kBlack);
  EXPECT_EQ(block_->eg_total, -99);
}

TEST_F(Endgame, TwoKnightsCannotWinAgainstABareKing) {
  const int wtm = Setup("8/8/8/4k3/8/8/8/1NN1K3 w - -");
  ASSERT_EQ(SideCanStillWin(block_.get(), kWhite, wtm), 0);
  // Material 650, imbalance 126, bonus 8, drive 90: quartered.
  EXPECT_EQ(ComputeStaticScore(block_.get(), 1, wtm, -99999, 99999), (650 + 126 + 8 + 90) / 4);
  // The black side's view of the same.
  EXPECT_EQ(ComputeStaticScore(block_.get(), 1, kBlack, -99999, 99999), -((650 + 126 - 8 + 90) / 4));
}

}  // namespace
