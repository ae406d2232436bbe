#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "position/attacks.h"
#include "position/legality.h"
#include "position/make_move.h"
#include "position/movegen.h"
#include "tests/fen_board.h"

using namespace testing_board;

namespace {

using Generator = MoveWord* (*)(SearchBlock*, int, int, MoveWord*);

std::vector<std::string> Texts(const std::vector<MoveWord>& moves) {
  std::vector<std::string> texts;
  for (MoveWord m : moves) texts.push_back(MoveText(m));
  return texts;
}

std::vector<MoveWord> Generate(Generator generator, SearchBlock* block, int ply, int side) {
  MoveWord list[kMaxMovesPerPosition];
  return std::vector<MoveWord>(list, generator(block, ply, side, list));
}

bool LeavesKingSafe(SearchBlock* block, int ply, int side, MoveWord move) {
  PlayMove(block, ply, move, side);
  const bool safe = !InCheck(block, side);
  TakeBackMove(block, ply, move, side);
  return safe;
}

class Generators : public ::testing::Test {
 protected:
  void SetUp() override { block_ = NewBlock(); }
  int Load(const char* fen) {
    side_ = SetUpFen(block_.get(), fen);
    return side_;
  }
  std::vector<std::string> Captures() { return Texts(Generate(ListCaptureMoves, block_.get(), 0, side_)); }
  std::vector<std::string> NonCaptures() { return Texts(Generate(ListNonCaptureMoves, block_.get(), 0, side_)); }
  std::vector<MoveWord> Escapes() { return Generate(ListEscapesFromCheck, block_.get(), 0, side_); }
  std::vector<MoveWord> QuietChecks() { return Generate(ListQuietChecks, block_.get(), 0, side_); }
  BlockPtr block_;
  int side_ = kWhite;
};

using Texts_ = std::vector<std::string>;

TEST_F(Generators, StartPositionInGenerationOrder) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_TRUE(Captures().empty());
  EXPECT_EQ(NonCaptures(), (Texts_{"g1h3", "g1f3", "b1c3", "b1a3", "h2h4", "g2g4", "f2f4", "e2e4", "d2d4", "c2c4",
                                   "b2b4", "a2a4", "h2h3", "g2g3", "f2f3", "e2e3", "d2d3", "c2c3", "b2b3", "a2a3"}));
  // Black takes its men and targets from the lowest square up.
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
  EXPECT_EQ(NonCaptures(), (Texts_{"b8a6", "b8c6", "g8f6", "g8h6", "a7a5", "b7b5", "c7c5", "d7d5", "e7e5", "f7f5",
                                   "g7g5", "h7h5", "a7a6", "b7b6", "c7c6", "d7d6", "e7e6", "f7f6", "g7g6", "h7h6"}));
}

TEST_F(Generators, CapturesByKindThenPawnsAndQueenPromotions) {
  // Every kind can take something; the pushes to the last rank come before
  // the pawn captures, in ascending order of the target square; captures
  // toward the a-file side before those toward the h-file side.
  Load("2k2b1r/P5Pp/1b1p1r2/3p1n2/n1N1P3/7Q/1B1p4/R3K3 w - -");
  EXPECT_EQ(Captures(), (Texts_{"c4d6", "c4b6", "c4d2", "b2f6", "a1a4", "h3h7", "h3f5", "e1d2", "a7a8q", "g7g8q",
                                "g7f8q", "e4d5", "g7h8q", "e4f5"}));
}

TEST_F(Generators, PromotionsSplitBetweenTheLists) {
  Load("r6k/1P6/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(Captures(), (Texts_{"b7b8q", "b7a8q"}));
  const std::vector<MoveWord> captures = Generate(ListCaptureMoves, block_.get(), 0, side_);
  EXPECT_EQ(MoveCaptured(captures[0]), kNone);
  EXPECT_EQ(MoveCaptured(captures[1]), kRook);
  EXPECT_EQ(NonCaptures(),
            (Texts_{"e1f2", "e1e2", "e1d2", "e1f1", "e1d1", "b7b8r", "b7b8b", "b7b8n", "b7a8r", "b7a8b", "b7a8n"}));
  const std::vector<MoveWord> quiet = Generate(ListNonCaptureMoves, block_.get(), 0, side_);
  EXPECT_EQ(MoveCaptured(quiet.back()), kRook);
  // The same for black, toward the first rank.
  Load("4k3/8/8/8/8/8/6p1/K4R2 b - -");
  EXPECT_EQ(Captures(), (Texts_{"g2g1q", "g2f1q"}));
}

TEST_F(Generators, EnPassantCaptureTakesThePawnBehindTheTarget) {
  Load("4k3/8/8/2PpP3/8/8/8/4K3 w - d6");
  const std::vector<MoveWord> captures = Generate(ListCaptureMoves, block_.get(), 0, side_);
  EXPECT_EQ(Texts(captures), (Texts_{"e5d6", "c5d6"}));
  for (MoveWord m : captures) EXPECT_EQ(MoveCaptured(m), kPawn);
}

TEST_F(Generators, CastlingNeedsRightsEmptyPathAndSafeTransit) {
  struct Case {
    const char* fen;
    Texts_ castlings;
  } const cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", {"e1g1", "e1c1"}},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", {"e8g8", "e8c8"}},
      // f1 attacked: no king side; b1 attacked does not stop the queen side.
      {"4kr2/8/8/8/8/n7/8/R3K2R w KQ -", {"e1c1"}},
      // d1 attacked stops the queen side.
      {"3rk3/8/8/8/8/8/8/R3K2R w KQ -", {"e1g1"}},
      // In check: neither.
      {"4r1k1/8/8/8/8/8/8/R3K2R w KQ -", {}},
      // A man on b1 blocks the queen side path.
      {"4k3/8/8/8/8/8/8/RN2K2R w KQ -", {"e1g1"}},
      {"4k3/8/8/8/8/8/8/R3K2R w K -", {"e1g1"}},
      {"4k3/8/8/8/8/8/8/R3K2R w - -", {}},
      // Rights for a king that is not at home produce nothing.
      {"4k3/8/8/8/8/8/8/R2K3R w KQ -", {}},
  };
  for (const Case& c : cases) {
    Load(c.fen);
    Texts_ castlings;
    for (MoveWord m : Generate(ListNonCaptureMoves, block_.get(), 0, side_))
      if (MovePiece(m) == kKing && (FileOf(MoveTo(m)) - FileOf(MoveFrom(m)) == 2 ||
                                    FileOf(MoveFrom(m)) - FileOf(MoveTo(m)) == 2))
        castlings.push_back(MoveText(m));
    EXPECT_EQ(castlings, c.castlings) << c.fen;
  }
  // A side that castled in the search (negative code) gets nothing.
  Load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  block_->ply_status[0].castle_rights[kWhite] = -2;
  for (MoveWord m : Generate(ListNonCaptureMoves, block_.get(), 0, side_))
    EXPECT_FALSE(MovePiece(m) == kKing && MoveFrom(m) == Sq("e1") && MoveTo(m) == Sq("g1"));
}

// A position with many promoted men: the lists of every generator and of
// the legality tests must hold all of its moves.
TEST_F(Generators, ManyPromotedMenFitTheLists) {
  const char* const fen = "4Q3/1Q4Q1/3Q3R/Q4Q2/2Q4B/4Q2N/1Q4RB/3Q1K1k w - -";
  Load(fen);
  constexpr int kGuard = 64;
  MoveWord list[kMaxMovesPerPosition + kGuard];
  std::fill(std::begin(list), std::end(list), 0xDEADBEEFu);
  MoveWord* end = ListCaptureMoves(block_.get(), 0, side_, list);
  end = ListNonCaptureMoves(block_.get(), 0, side_, end);
  EXPECT_EQ(end - list, 224);
  for (int i = kMaxMovesPerPosition; i < kMaxMovesPerPosition + kGuard; ++i) EXPECT_EQ(list[i], 0xDEADBEEFu);
  const GameBlockScope game_block(block_.get());
  block_->ply_status[1] = block_->ply_status[0];
  EXPECT_EQ(GameEndStatus(kWhite), 0);
  EXPECT_EQ(IsMoveLegal(block_.get(), 0, kWhite, FindMove(block_.get(), 0, kWhite, "h3g1")), 1);
}

TEST_F(Generators, EvasionCases) {
  struct Case {
    const char* what;
    const char* fen;
    Texts_ moves;   // in generation order
  } const cases[] = {
      {"double check: king moves only, taking an unprotected checker", "7k/8/8/8/8/3n4/Q3r3/4K3 w - -",
       {"e1e2", "e1f1", "e1d1"}},
      {"rank check from a1: neither d1 nor f1", "7k/8/8/8/8/8/8/r3K3 w - -", {"e1f2", "e1e2", "e1d2"}},
      {"knight check: captures by unpinned men and king moves", "7k/8/8/bB6/8/3n4/3R4/4K3 w - -",
       {"e1e2", "e1f1", "e1d1", "b5d3"}},
      {"pawn check answered en passant and by the king", "7k/8/8/3pP3/4K3/8/8/8 w - d6",
       {"e4f5", "e4d5", "e4f4", "e4d4", "e4f3", "e4e3", "e4d3", "e5d6"}},
      {"pinned bishop cannot take the checker", "4r2k/8/8/8/8/3n4/4B3/4K3 w - -", {"e1d2", "e1f1", "e1d1"}},
      {"interposing on the last rank promotes four ways", "K6r/3P4/8/8/8/8/8/4k3 w - -",
       {"a8b7", "a8a7", "d7d8q", "d7d8r", "d7d8b", "d7d8n"}},
      {"interposing by a knight, a double step and a single step", "4k3/8/8/b7/8/8/1PP5/1N2K3 w - -",
       {"e1f2", "e1e2", "e1f1", "e1d1", "b1c3", "b1d2", "b2b4", "c2c3"}},
      {"black: blocks from the lowest square up, promotions by taking the checker",
       "4k3/8/8/2n5/8/7K/r4p2/4R3 b - -",
       {"e8d7", "e8f7", "e8d8", "e8f8", "c5e4", "c5e6", "a2e2", "f2e1q", "f2e1r", "f2e1b", "f2e1n"}},
      // The captured pawn was all that stood between the king and the bishop.
      {"en passant that exposes the king is not an escape", "b6k/8/8/3pP3/4K3/8/8/8 w - d6",
       {"e4f5", "e4f4", "e4d4", "e4f3", "e4e3", "e4d3"}},
  };
  for (const Case& c : cases) {
    Load(c.fen);
    ASSERT_TRUE(InCheck(block_.get(), side_)) << c.what;
    EXPECT_EQ(Texts(Escapes()), c.moves) << c.what;
  }
}

TEST_F(Generators, QuietChecksOfADiscoveringKnight) {
  // The knight on e4 blocks the bishop's diagonal to h7: from f6 and g5 it
  // checks itself (listed first), from its six other squares by discovery.
  Load("8/7k/8/8/4N3/8/8/KB6 w - -");
  EXPECT_EQ(Texts(QuietChecks()), (Texts_{"e4f6", "e4g5", "e4d6", "e4c5", "e4g3", "e4c3", "e4f2", "e4d2"}));
}

// Which quiet checks the generator promises: direct checks by a man from
// its target (pawns without promoting), discovered checks by rooks, knights
// and pawns on diagonals and by knights, bishops and pawns on the king's
// rank or file (pawns only from the king's rank), pawns promoting to a
// queen only when they discover. No king moves, castling or double steps.
bool PromisedQuietCheck(SearchBlock* block, int ply, int side, MoveWord move) {
  const int piece = MovePiece(move), from = MoveFrom(move), to = MoveTo(move), promote = MovePromote(move);
  if (MoveCaptured(move) || piece == kKing) return false;
  if (piece == kPawn && (to - from == 16 || from - to == 16)) return false;
  if (promote && promote != kQueen) return false;
  const int king = block->position.king_location[side ^ 1];
  PlayMove(block, ply, move, side);
  const BoardState& pos = block->position;
  const Bitboard occupied = pos.bitboards[0][0] | pos.bitboards[1][0];
  const Bitboard* own = pos.bitboards[side];
  const Bitboard others = ~bit_for_square[to];
  const bool diagonal = BishopAttacks(king, occupied) & (own[kBishop] | own[kQueen]) & others;
  const bool straight = RookAttacks(king, occupied) & (own[kRook] | own[kQueen]) & others;
  Bitboard reach = 0;
  switch (piece) {
    case kPawn: reach = promote ? 0 : pawn_capture_targets[side][to]; break;
    case kKnight: reach = knight_targets[to]; break;
    case kBishop: reach = BishopAttacks(to, occupied); break;
    case kRook: reach = RookAttacks(to, occupied); break;
    default: reach = QueenAttacks(to, occupied); break;
  }
  TakeBackMove(block, ply, move, side);
  const bool direct = reach & bit_for_square[king];
  if (direct) return true;
  if (diagonal && (piece == kRook || piece == kKnight || piece == kPawn)) return true;
  if (straight && (piece == kKnight || piece == kBishop || (piece == kPawn && RankOf(from) == RankOf(king))))
    return true;
  return false;
}

// At every node of the trees: the evasions in check are exactly the legal
// moves, the quiet checks otherwise exactly the promised checking moves,
// and every generated move passes the pseudo-legality test.
void CompareGenerators(SearchBlock* block, int ply, int depth, int side, int counts[2]) {
  const std::vector<MoveWord> moves = AllMoves(block, ply, side);
  for (MoveWord m : moves) ASSERT_EQ(IsMovePseudoLegal(block, ply, side, m), 1) << MoveText(m);
  if (InCheck(block, side)) {
    std::vector<MoveWord> legal;
    for (MoveWord m : moves)
      if (LeavesKingSafe(block, ply, side, m)) legal.push_back(m);
    std::vector<MoveWord> escapes = Generate(ListEscapesFromCheck, block, ply, side);
    std::sort(legal.begin(), legal.end());
    std::sort(escapes.begin(), escapes.end());
    ASSERT_EQ(Texts(escapes), Texts(legal));
    ASSERT_EQ(escapes, legal);   // the captured and promotion fields too
    ++counts[0];
  } else {
    std::vector<MoveWord> promised;
    for (MoveWord m : moves)
      if (PromisedQuietCheck(block, ply, side, m)) promised.push_back(m);
    std::vector<MoveWord> checks = Generate(ListQuietChecks, block, ply, side);
    std::sort(promised.begin(), promised.end());
    std::sort(checks.begin(), checks.end());
    checks.erase(std::unique(checks.begin(), checks.end()), checks.end());
    ASSERT_EQ(Texts(checks), Texts(promised));
    if (!checks.empty()) ++counts[1];
  }
  if (depth == 0) return;
  for (MoveWord m : moves) {
    PlayMove(block, ply, m, side);
    if (!InCheck(block, side)) CompareGenerators(block, ply + 1, depth - 1, side ^ 1, counts);
    TakeBackMove(block, ply, m, side);
    if (::testing::Test::HasFatalFailure()) {
      ADD_FAILURE() << "after " << MoveText(m) << " at ply " << ply;
      return;
    }
  }
}

TEST(GeneratorTrees, EvasionsAndQuietChecksMatchTheirDefinitions) {
  struct Case {
    const char* fen;
    int depth;
  } const cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 2},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 2},
      {"b6k/8/8/3pP3/4K3/8/8/8 w - d6", 3},
      {"8/8/8/R1B1k3/8/2R5/1P3P2/Q5K1 w - -", 2},
      {"r3k2r/8/8/8/pP4Pp/8/1p4p1/R3K2R b KQkq b3", 2},
  };
  int counts[2] = {0, 0};
  for (const Case& c : cases) {
    BlockPtr block = NewBlock();
    const int side = SetUpFen(block.get(), c.fen);
    CompareGenerators(block.get(), 0, c.depth, side, counts);
    if (::testing::Test::HasFatalFailure()) FAIL() << c.fen;
  }
  // Enough of both kinds of node were compared to mean something.
  EXPECT_GT(counts[0], 500);
  EXPECT_GT(counts[1], 500);
}

}  // namespace
