// Passed-pawn terms and pawn races.
#include "eval_test_support.h"
#include "evaluation/evaluate.h"
#include "evaluation/passed_pawns.h"
#include "evaluation/pawns.h"
#include "evaluation/weights.h"

namespace {

using evaltest::EvalTest;
using evaltest::ScopedValue;

class PassedPawns : public EvalTest {
 protected:
  int Prepare(const std::string& fen) {
    const int wtm = Setup(fen);
    block_->pawn_entry_copy.key = 0;
    LoadPawnEntry(block_.get());
    ClearSums();
    return wtm;
  }
  std::pair<int, int> Passers(const std::string& fen, int side) {
    Prepare(fen);
    ScorePassedPawnTerms(block_.get(), side);
    return {block_->mg_total, block_->eg_total};
  }
  int Races(const std::string& fen) {
    const int wtm = Prepare(fen);
    ScorePawnRaces(block_.get(), wtm);
    EXPECT_EQ(block_->mg_total, 0);
    return block_->eg_total;
  }
};

TEST_F(PassedPawns, KingEscortsTheRookPawn) {
  // The a-pawn with its king on the b-file nearer to a8 than the defender.
  EXPECT_EQ(Races("7k/8/1K6/P7/8/8/8/8 w - -"), 525);
  EXPECT_EQ(Races("7k/8/1K6/P7/8/8/8/8 b - -"), 525);
  // The same from black's side.
  EXPECT_EQ(Races("8/8/8/8/p7/1k6/8/7K w - -"), -525);
  // Through the driver the award lands in the endgame sum.
  const int wtm = Setup("7k/8/1K6/P7/8/8/8/8 w - -");
  const int with = ComputeStaticScore(block_.get(), 1, wtm, -99999, 99999);
  ScopedValue<int> off(pawn_can_promote, 0);
  block_->pawn_entry_copy.key = 0;
  EXPECT_EQ(with - ComputeStaticScore(block_.get(), 1, wtm, -99999, 99999), 525);
}

TEST_F(PassedPawns, UnstoppablePassersCountTheirMoves) {
  struct Case {
    const char* fen;
    int eg;
  } cases[] = {
      // Black's a3 pawn is blocked, so only the e-pawn races (4 moves).
      {"8/8/3K4/8/4P3/p7/P7/k7 w - -", 525 + (5 - 4) * 10},
      // Its own king in front costs a move.
      {"8/8/4K3/8/4P3/p7/P7/k7 w - -", 525 + (5 - 5) * 10},
      // From its first square the double step saves one: 6 - 1.
      {"8/8/8/3K4/8/p7/P3P3/k7 w - -", 525 + (5 - 5) * 10},
      // A rook pawn with its king in front never promotes.
      {"K7/8/P7/8/8/7p/7P/7k w - -", 0},
      // The defender inside the square stops it.
      {"8/8/3K2k1/8/4P3/p7/P7/8 w - -", 0},
      // Only for black: the race is subtracted.
      {"K7/p7/P7/8/8/4p3/8/3k4 b - -", -(525 + (5 - 2) * 10)},
      // White's e4 outruns the king on a3 only with white to move, and
      // black's h5 is caught by the king on c3 only with white to move:
      // both tempo flags are set and nothing is awarded, though only
      // white's pawn is unstoppable. With the king on a2 instead white's
      // flag is clear and its four moves win the race.
      {"8/8/8/7p/4P3/k1K5/8/8 w - -", 0},
      {"8/8/8/7p/4P3/2K5/k7/8 w - -", 525 + (5 - 4) * 10},
  };
  for (const Case& c : cases) EXPECT_EQ(Races(c.fen), c.eg) << c.fen;
}

TEST_F(PassedPawns, BlockadeCostsTheFullValueOrHalf) {
  // e5 is on rank 5: blockade 40 in both phases.
  const auto free = Passers("k7/8/8/4P3/8/8/8/7K w - -", kWhite);
  const auto enemy = Passers("k7/8/4n3/4P3/8/8/8/7K w - -", kWhite);
  const auto own = Passers("k7/8/4N3/4P3/8/8/8/7K w - -", kWhite);
  EXPECT_EQ(free.first - enemy.first, 40);
  EXPECT_EQ(free.second - enemy.second, 40);
  EXPECT_EQ(free.first - own.first, 20);
  EXPECT_EQ(free.second - own.second, 20);
}

TEST_F(PassedPawns, KingDistancesAreMeasuredFromTheStopSquare) {
  // Stop square e6, scale 6 for a pawn on its fifth rank. The own king on
  // e6 stands at distance 0 (and blocks: half the blockade, 20).
  const auto near = Passers("k7/8/4K3/4P3/8/8/8/8 w - -", kWhite);
  const auto far = Passers("k7/8/8/4P3/8/8/8/4K3 w - -", kWhite);
  // Distances to e6: a8 4 both times; own king 0 against 5.
  EXPECT_EQ(near.second - far.second, (4 - 0) * 6 - (4 - 5) * 6 - 20);
}

TEST_F(PassedPawns, RookBehindThePasser) {
  struct Case {
    const char* fen;
    int sign;
  } cases[] = {
      {"k7/8/8/4P3/8/8/8/4R2K w - -", +1},
      {"k7/8/8/4P3/8/8/8/4r2K w - -", -1},
      {"k7/8/8/4P3/8/4N3/8/4R2K w - -", 0},   // the knight stands between
      {"k3R3/8/8/4P3/8/8/8/7K w - -", 0},     // in front is not behind
  };
  for (const Case& c : cases) {
    const auto with = Passers(c.fen, kWhite);
    ScopedValue<int> mg(rook_behind_passer_values[0], 0), eg(rook_behind_passer_values[1], 0);
    const auto without = Passers(c.fen, kWhite);
    EXPECT_EQ(with.first - without.first, c.sign * 10) << c.fen;
    EXPECT_EQ(with.second - without.second, c.sign * 36) << c.fen;
  }
}

TEST_F(PassedPawns, ConnectedAndOutsidePassers) {
  // d5 and e5 both passed and side by side: 6 x (1, 3) each.
  const std::string fen = "k7/8/8/3PP3/8/8/8/7K w - -";
  const auto with = Passers(fen, kWhite);
  ScopedValue<int> mg(connected_passer_values[0], 0), eg(connected_passer_values[1], 0);
  const auto without = Passers(fen, kWhite);
  EXPECT_EQ(with.first - without.first, 2 * 6);
  EXPECT_EQ(with.second - without.second, 2 * 18);
}

TEST_F(PassedPawns, OutsidePasser) {
  struct Case {
    const char* fen;
    bool outside;
  } cases[] = {
      {"k7/4pppp/8/P7/8/8/8/7K w - -", true},    // a against e-h
      {"k7/8/8/3P4/4pppp/8/8/7K w - -", false},  // d beside e-h
      {"k7/8/8/P6P/8/8/8/K7 w - -", true},       // no enemy pawns at all
  };
  for (const Case& c : cases) {
    const auto with = Passers(c.fen, kWhite);
    ScopedValue<int> mg(outside_passer_values[0], 0), eg(outside_passer_values[1], 0);
    const auto without = Passers(c.fen, kWhite);
    EXPECT_EQ(with.first - without.first, c.outside ? 20 : 0) << c.fen;
    EXPECT_EQ(with.second - without.second, c.outside ? 60 : 0) << c.fen;
  }
}

TEST_F(PassedPawns, RaceHelpers) {
  using evaltest::Sq;
  EXPECT_EQ(PawnRaceParityTest(0, Sq("e4"), Sq("a5")), 1);  // ranks within one
  EXPECT_EQ(PawnRaceParityTest(0, Sq("e4"), Sq("c6")), 1);  // both even
  EXPECT_EQ(PawnRaceParityTest(0, Sq("e4"), Sq("d6")), 0);
  EXPECT_EQ(PawnRaceParityTest(1, Sq("e4"), Sq("d6")), 1);
  // Pawn a4 to a8: four moves; a king on e7 needs four, on f7 five.
  EXPECT_EQ(KingCatchesPawn(Sq("a4"), Sq("e7"), Sq("a8"), 1), 1);
  EXPECT_EQ(KingCatchesPawn(Sq("a4"), Sq("f7"), Sq("a8"), 1), 0);
  EXPECT_EQ(KingCatchesPawn(Sq("a4"), Sq("f7"), Sq("a8"), 0), 1);
}

}  // namespace
