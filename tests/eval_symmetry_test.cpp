// Colour and mirror symmetry: a position, its left-right mirror and both
// colour-reversed forms score the same for the side to move. The terms
// that are asymmetric on purpose stay out: castling (cleared), the trojan
// threat of the root side, a non-zero draw score, pawn races where one side
// has several passers (the last file processed sets the tempo flag), and
// the c3/d4 development pattern, whose mirror is no pattern (such
// positions are checked under colour reversal only).
#include <random>

#include "eval_test_support.h"
#include "evaluation/evaluate.h"

namespace {

using evaltest::EvalTest;
using evaltest::FlipColours;
using evaltest::FlopFiles;

// True when the side has the c3/d4 pattern of the development term, whose
// mirror is no pattern.
bool HasDevelopmentPattern(const BoardState& pos, int side) {
  auto at = [&](int white_square, int kind) {
    const int square = side == kWhite ? white_square : white_square ^ 56;
    return pos.board[square] == signed_piece_codes[side][kind];
  };
  return !at(28, kPawn) && at(27, kPawn) && at(10, kPawn) && (at(18, kKnight) || at(18, kBishop));
}

// The pattern in the position or in its mirror: then only the colour
// reversal keeps the score.
bool MirrorBreaksDevelopment(SearchBlock* block) {
  bool broken = HasDevelopmentPattern(block->position, kWhite) || HasDevelopmentPattern(block->position, kBlack);
  FlopFiles(block);
  broken = broken || HasDevelopmentPattern(block->position, kWhite) || HasDevelopmentPattern(block->position, kBlack);
  FlopFiles(block);
  return broken;
}

class Symmetry : public EvalTest {
 protected:
  int Score(int wtm) {
    block_->pawn_entry_copy.key = 0;
    return ComputeStaticScore(block_.get(), 1, wtm, -99999, 99999);
  }
  // The four scores of the symmetry test, in its order: as set up, after a
  // flop, after a flip, after another flop.
  void ExpectSymmetric(int wtm, const std::string& what) {
    if (MirrorBreaksDevelopment(block_.get())) {
      const int first = Score(wtm);
      FlipColours(block_.get(), wtm);
      EXPECT_EQ(Score(wtm), first) << what;
      return;
    }
    const int first = Score(wtm);
    FlopFiles(block_.get());
    const int flopped = Score(wtm);
    FlipColours(block_.get(), wtm);
    const int flipped = Score(wtm);
    FlopFiles(block_.get());
    const int flopped_again = Score(wtm);
    EXPECT_EQ(flopped, first) << what;
    EXPECT_EQ(flipped, first) << what;
    EXPECT_EQ(flopped_again, first) << what;
  }
};

TEST_F(Symmetry, SetOfPositionsCoveringEveryTerm) {
  const char* const positions[] = {
      // The six benchmark positions (castling is left out).
      "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w",
      "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w",
      "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w",
      "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b",
      "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b",
      "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b",
      // Middlegames: outposts, open files, rooks on the seventh, tropism,
      // trapped pieces, king shelter and storms.
      "r1bq1rk1/pp2nppp/2n1p3/3pP3/3P4/P1PB1N2/2Q2PPP/R1B2RK1 w",
      "2kr3r/ppp2ppp/2n1bn2/4N3/2B5/2N5/PPP2PPP/2KR3R b",
      "r4rk1/1R3ppp/p1n5/2p5/8/B1P5/P4PPP/5RK1 w",
      "6k1/B4ppp/1p6/8/8/8/5PPP/6K1 w",
      "rnbq1rk1/ppp2ppp/8/3pN3/3Pn3/8/PPP2PPP/RNBQR1K1 w",
      "r1b2rk1/pp3pp1/2p4p/q7/2BP4/2N2Q2/PP3PPP/R4RK1 b",
      "1r4k1/1q3pbp/p2p2p1/2pP4/2P1PB2/1P3Q1P/P5P1/4R1K1 w",
      "r2q1rk1/pp1bbppp/4pn2/3p4/3N4/1BN1P3/PP3PPP/R2Q1RK1 w",
      "rn3rk1/p4ppp/1pq1b3/2pp4/8/1P1BPN2/PBPQ1PPP/R4RK1 w",
      "r2qk2r/pb1n1ppp/1p2pn2/2b5/2B5/2N1PN2/PP2QPPP/R1B2RK1 w",
      "6k1/5p2/6pp/8/8/6PP/5P2/6K1 w",
      "r5k1/5ppp/8/8/8/8/5PPP/3R2K1 b",
      // Passed pawns, blockades, rooks behind passers, outside passers,
      // candidates, hidden passers.
      "8/5pk1/6p1/1P6/8/6P1/5PK1/8 w",
      "8/8/4k3/3P4/8/8/r7/R3K3 b",
      "6k1/8/2p5/2P1n3/8/8/6K1/8 w",
      "4k3/2p5/2P5/3P4/8/8/8/4K3 w",
      "8/1p4k1/p7/8/PP6/8/6K1/8 w",
      "1r4k1/8/8/8/1P6/8/8/1R4K1 w",
      "8/6k1/8/3PP3/8/8/6K1/8 b",
      // Pawn races with a single passer per side, king escorts.
      "7k/8/1K6/P7/8/8/8/8 w",
      "7k/8/1K6/P7/8/8/8/8 b",
      "8/8/3K4/8/4P3/p7/P7/k7 w",
      "8/k7/8/8/4P3/8/2K5/8 w",
      "8/2k5/8/8/1p4P1/8/8/6K1 b",
      // Pawnless endings, mate drive, win classification, opposite bishops.
      "8/8/8/3k4/8/3K4/8/7R w",
      "8/8/8/4k3/8/8/8/1BN1K3 b",
      "8/8/8/4k3/8/8/8/1NN1K3 w",
      "8/8/8/3k4/2b5/3K4/8/7R w",
      "4k3/pppppb2/8/8/8/8/PPPPPB2/4K3 w",
      "4k3/pp3b2/8/8/8/8/PPPPPB2/4K3 b",
      "8/8/8/4k3/8/8/P7/4K3 w",
      "k7/8/8/8/8/1B6/8/P3K3 w",
      "8/8/3k4/8/8/3K4/8/8 w",
      "4k3/8/8/8/8/8/4P3/4K3 b",
  };
  for (const char* fen : positions) {
    const int wtm = Setup(fen);
    ExpectSymmetric(wtm, fen);
  }
}

TEST_F(Symmetry, RandomPositions) {
  std::mt19937 random(7104);
  auto pick = [&](int lo, int hi) { return int(random() % unsigned(hi - lo + 1)) + lo; };
  int tested = 0;
  while (tested < 1500) {
    BoardState& pos = block_->position;
    std::memset(pos.board, 0, sizeof pos.board);
    pos.board[pick(0, 63)] = kKing;
    int square;
    do square = pick(0, 63);
    while (pos.board[square]);
    pos.board[square] = -kKing;
    // Both sides keep a piece, so that no pawn race with several passers
    // comes up.
    for (int side = kBlack; side <= kWhite; ++side) {
      do square = pick(0, 63);
      while (pos.board[square]);
      pos.board[square] = i8(signed_piece_codes[side][pick(kKnight, kQueen)]);
    }
    const int men = pick(0, 26);
    for (int i = 0; i < men; ++i) {
      const int kind = pick(kPawn, kQueen + 2) > kQueen ? kPawn : pick(kPawn, kQueen);
      square = kind == kPawn ? pick(8, 55) : pick(0, 63);
      if (!pos.board[square]) pos.board[square] = i8(signed_piece_codes[pick(0, 1)][kind]);
    }
    block_->ply_status[0] = block_->ply_status[1] = PlyStatus{};
    RebuildPositionFromBoard(block_.get());
    if (MirrorBreaksDevelopment(block_.get())) continue;
    ++tested;
    ExpectSymmetric(tested & 1, "random position " + std::to_string(tested));
    if (HasFailure()) break;
  }
}

}  // namespace
