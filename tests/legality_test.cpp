/*
 * Sets up positions from FEN strings and checks the rules that decide whether a move or a game may
 * go on: whether a stored move word still fits the board, whether it leaves the own king attacked,
 * whether the side to move is mated or stalemated, and which draws apply. The tests share no
 * state, since each builds its own SearchBlock, and SetUpFen fills it and returns the side to
 * move. The rule functions are asked about ply 0, whose status holds the castling rights, en
 * passant square and reversible count. The draw tests play no moves but write the repetition lists
 * and the count directly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "position/attacks.h"
#include "position/draw_rules.h"
#include "position/legality.h"
#include "position/make_move.h"
#include "tests/fen_board.h"

using namespace testing_board;

namespace {

// Packs a move word without consulting a board, so the tables can hold moves that no generator
// would produce for the position, such as a king capture or a blocked bishop move.
MoveWord M(const char* from, const char* to, int piece, int captured = 0, int promote = 0) {
  return MakeMove(Sq(from), Sq(to), piece, captured, promote);
}

TEST(PseudoLegality, StoredMovesThatNoLongerFit) {
  struct Case {
    const char* what;
    const char* fen;
    MoveWord move;
    // 1 when the move could be generated in this position, 0 when it must be refused.
    int expected;
  } const cases[] = {
      {"a plain knight move", "4k3/8/8/8/8/8/8/1N2K3 w - -", M("b1", "c3", kKnight), 1},
      {"the wrong kind on the from square", "4k3/8/8/8/8/8/8/1B2K3 w - -", M("b1", "c3", kKnight), 0},
      {"the other side's man", "4k3/8/8/8/8/8/8/1n2K3 w - -", M("b1", "c3", kKnight), 0},
      {"a bishop whose path is blocked", "4k3/8/8/8/8/2P5/8/B3K3 w - -", M("a1", "e5", kBishop), 0},
      {"a bishop whose path is free", "4k3/8/8/8/8/8/8/B3K3 w - -", M("a1", "e5", kBishop), 1},
      {"a rook off its lines", "4k3/8/8/8/8/8/8/R3K3 w - -", M("a1", "b3", kRook), 0},
      {"a capture whose target now holds another kind", "4k3/8/8/8/8/2b5/8/1N2K3 w - -",
       M("b1", "c3", kKnight, kKnight), 0},
      {"a capture whose target holds that kind", "4k3/8/8/8/8/2n5/8/1N2K3 w - -", M("b1", "c3", kKnight, kKnight), 1},
      {"a capture of an own man", "4k3/8/8/8/8/2N5/8/1N2K3 w - -", M("b1", "c3", kKnight, kKnight), 0},
      {"a non-capture onto an occupied square", "4k3/8/8/8/8/2n5/8/1N2K3 w - -", M("b1", "c3", kKnight), 0},
      {"any capture of a king", "8/8/8/8/8/2k5/8/1N2K3 w - -", M("b1", "c3", kKnight, kKing), 0},
      {"a pawn step onto an empty square", "4k3/8/8/8/8/8/4P3/4K3 w - -", M("e2", "e3", kPawn), 1},
      {"a pawn step onto an occupied square", "4k3/8/8/8/8/4p3/4P3/4K3 w - -", M("e2", "e3", kPawn), 0},
      {"a double step over a man", "4k3/8/8/8/8/4n3/4P3/4K3 w - -", M("e2", "e4", kPawn), 0},
      {"a double step", "4k3/8/8/8/8/8/4P3/4K3 w - -", M("e2", "e4", kPawn), 1},
      {"a black double step", "4k3/4p3/8/8/8/8/8/4K3 b - -", M("e7", "e5", kPawn), 1},
      {"en passant onto the recorded square", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", M("e5", "d6", kPawn, kPawn), 1},
      {"en passant when the recorded square differs", "4k3/8/8/2ppP3/8/8/8/4K3 w - d6",
       M("e5", "f6", kPawn, kPawn), 0},
      {"en passant with no square recorded", "4k3/8/8/3pP3/8/8/8/4K3 w - -", M("e5", "d6", kPawn, kPawn), 0},
      {"castling king side", "4k3/8/8/8/8/8/8/4K2R w K -", M("e1", "g1", kKing), 1},
      {"castling queen side, b1 attacked", "4k3/8/8/8/8/8/8/Rn2K3 w Q -", M("e1", "c1", kKing), 0},
      {"castling queen side past an attacked b1", "1r2k3/8/8/8/8/8/8/R3K3 w Q -", M("e1", "c1", kKing), 1},
      {"castling through an attacked square", "5rk1/8/8/8/8/8/8/4K2R w K -", M("e1", "g1", kKing), 0},
      {"castling out of check", "4r1k1/8/8/8/8/8/8/4K2R w K -", M("e1", "g1", kKing), 0},
      {"castling into check", "6rk/8/8/8/8/8/8/4K2R w K -", M("e1", "g1", kKing), 0},
      {"castling without the right", "4k3/8/8/8/8/8/8/4K2R w Q -", M("e1", "g1", kKing), 0},
      {"castling across a man", "4k3/8/8/8/8/8/8/4KB1R w K -", M("e1", "g1", kKing), 0},
      {"black castling queen side", "r3k3/8/8/8/8/8/8/4K3 b q -", M("e8", "c8", kKing), 1},
      {"a king step", "4k3/8/8/8/8/8/8/4K3 w - -", M("e1", "d2", kKing), 1},
      {"a king jump", "4k3/8/8/8/8/8/8/4K3 w - -", M("e1", "e3", kKing), 0},
  };
  for (const Case& c : cases) {
    // A fresh block for each case keeps castling rights and en passant squares of one position
    // from leaking into the next.
    BlockPtr block = NewBlock();
    const int side = SetUpFen(block.get(), c.fen);
    EXPECT_EQ(IsMovePseudoLegal(block.get(), 0, side, c.move), c.expected) << c.what;
  }
  // A castled side (negative code) cannot castle again.
  BlockPtr block = NewBlock();
  SetUpFen(block.get(), "4k3/8/8/8/8/8/8/4K2R w K -");
  // As a bit pattern -1 has every bit set, the king side right included, so testing the bit
  // without the sign first would accept this castling move.
  block->ply_status[0].castle_rights[kWhite] = -1;
  EXPECT_EQ(IsMovePseudoLegal(block.get(), 0, kWhite, M("e1", "g1", kKing)), 0);
}

TEST(Legality, MovesThatExposeTheKingAndMoveZero) {
  BlockPtr block = NewBlock();
  // The black rook on e8 looks down the file at the king on e1 with only the bishop on e2 between
  // them, so the bishop may not leave the file.
  const int side = SetUpFen(block.get(), "4r2k/8/8/8/8/8/4B3/4K3 w - -");
  // Copies of the status and position, compared at the end: asking about legality must leave the
  // block as it was, for accepted and refused moves alike.
  const PlyStatus status = block->ply_status[0];
  const BoardState before = block->position;
  // The zero word stands for no move and must be refused.
  EXPECT_EQ(IsMoveLegal(block.get(), 0, side, 0), 0);
  EXPECT_EQ(IsMoveLegal(block.get(), 0, side, M("e2", "d3", kBishop)), 0);   // pinned
  EXPECT_EQ(IsMoveLegal(block.get(), 0, side, M("e1", "d1", kKing)), 1);
  // The same king step as the legal one above, but with a promotion piece packed in, so a matching
  // from and to square alone is not enough.
  EXPECT_EQ(IsMoveLegal(block.get(), 0, side, M("e1", "d1", kKing, kNone, kQueen)), 0);   // no such move
  EXPECT_EQ(IsMoveLegal(block.get(), 0, side, M("e1", "e2", kKing)), 0);   // own man
  EXPECT_TRUE(SamePosition(block->position, before));
  EXPECT_EQ(std::memcmp(&block->ply_status[0], &status, sizeof status), 0);
}

TEST(GameEnd, MateStalemateAndPlay) {
  struct Case {
    const char* what;
    const char* fen;
    // 0 means the game goes on, 1 stalemate and 2 mate. The two cases with four kings differ only
    // in the knight on b3, which attacks a1, so the check alone turns 1 into 2.
    int expected;
  } const cases[] = {
      {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
      {"back-rank mate", "3R2k1/5ppp/8/8/8/8/8/6K1 b - -", 2},
      {"queen stalemate", "k7/2Q5/1K6/8/8/8/8/8 b - -", 1},
      {"fool's mate", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -", 2},
      {"a pawn beside the stale en passant square", "4k3/8/8/3P4/8/8/8/4K3 w - -", 0},
      // Extra kings do not move: no pseudo-legal moves at all.
      {"no moves, in check", "7k/8/8/8/8/1n6/KK6/KK6 w - -", 2},
      {"no moves, not in check", "7k/8/8/8/8/8/KK6/KK6 w - -", 1},
  };
  for (const Case& c : cases) {
    BlockPtr block = NewBlock();
    const int side = SetUpFen(block.get(), c.fen);
    // GameEndStatus takes no block argument, so this scope object has to be alive during the call.
    // Declared after the block, it is also destroyed before it.
    const GameBlockScope game_block(block.get());
    // Ply 1 holds stale data from some earlier position; the game status
    // must come from the game position's own status.
    block->ply_status[1].ep_square = u8(Sq("e6"));
    // 3 sets both castling bits, so stale castling moves would be on offer besides the stale en
    // passant capture from d5 to e6.
    block->ply_status[1].castle_rights[side] = 3;
    const BoardState before = block->position;
    EXPECT_EQ(GameEndStatus(side), c.expected) << c.what;
    EXPECT_TRUE(SamePosition(block->position, before)) << c.what;
    // Rebuilding from the board also catches an incremental field that was already wrong before
    // the call.
    EXPECT_TRUE(SamePosition(block->position, Recompute(block.get(), 0))) << c.what;
  }
}

// Holds one quiet position with white to move and its hash key in key_. A test makes the position
// count as repeated by putting key_ into a list, and uses small numbers as keys that do not match.
class DrawRules : public ::testing::Test {
 protected:
  void SetUp() override {
    block_ = NewBlock();
    SetUpFen(block_.get(), "4k3/8/8/8/8/8/8/1N2K3 w - -");
    key_ = block_->position.hash_key;
  }
  // Replaces one side's list, oldest key first, and leaves the other side's list as an earlier
  // call set it. The count always goes to ply 0. An empty list only sets the fill to 0 and keeps
  // the old keys in their slots.
  void SetList(int side, std::initializer_list<u64> keys, int fifty) {
    int fill = 0;
    for (u64 k : keys) block_->repetition_keys[side][fill++] = k;
    block_->repetition_fill[side] = fill;
    block_->ply_status[0].fifty_move_count = u8(fifty);
  }
  BlockPtr block_;
  u64 key_ = 0;
};

TEST_F(DrawRules, RepetitionOrFiftyDraw) {
  SetList(kWhite, {key_, 1, 2}, 3);
  EXPECT_EQ(IsRepetitionOrFiftyDraw(block_.get(), 0, kWhite), 0);   // too few reversible plies
  SetList(kWhite, {key_, 1, 2}, 8);
  EXPECT_EQ(IsRepetitionOrFiftyDraw(block_.get(), 0, kWhite), 1);
  // Only black's list holds the key now, while white is the side asked about.
  SetList(kBlack, {key_, 1, 2}, 8);
  SetList(kWhite, {1, 2, 3}, 8);
  EXPECT_EQ(IsRepetitionOrFiftyDraw(block_.get(), 0, kWhite), 0);   // the other side's list
  SetList(kWhite, {1, 2, key_}, 8);
  EXPECT_EQ(IsRepetitionOrFiftyDraw(block_.get(), 0, kWhite), 0);   // the newest entry is skipped
  EXPECT_EQ(ScanRepetitionList(block_.get(), 0, kWhite), 1);        // but not by the full scan
  // Neither key matches, so the count of 100 alone makes both functions report a draw here.
  SetList(kWhite, {1, 2}, 100);
  EXPECT_EQ(IsRepetitionOrFiftyDraw(block_.get(), 0, kWhite), 1);
  EXPECT_EQ(ScanRepetitionList(block_.get(), 0, kWhite), 1);
}

// A list of fewer than two entries has nothing to compare: a loop bound of
// fill - 2 must not wrap around.
TEST_F(DrawRules, ShortListsCompareNothing) {
  // Every slot matches, so a read beyond the fill would show up as a false repetition.
  for (int i = 0; i < kRepetitionSlots; ++i) block_->repetition_keys[kWhite][i] = key_;
  // High enough for repetitions to be looked for, yet below 100, so the count cannot cause a draw
  // by itself.
  block_->ply_status[0].fifty_move_count = 20;
  block_->repetition_fill[kWhite] = 0;
  EXPECT_EQ(IsRepetitionOrFiftyDraw(block_.get(), 0, kWhite), 0);
  EXPECT_EQ(ScanRepetitionList(block_.get(), 0, kWhite), 0);
  EXPECT_EQ(ClassifyClaimableDraw(block_.get(), 0, kWhite), 0);
  // With one entry the two functions part: the first skips the newest key and has nothing left,
  // the full scan compares it and finds a match.
  block_->repetition_fill[kWhite] = 1;
  EXPECT_EQ(IsRepetitionOrFiftyDraw(block_.get(), 0, kWhite), 0);
  EXPECT_EQ(ScanRepetitionList(block_.get(), 0, kWhite), 1);
}

TEST_F(DrawRules, ClaimsCountTheSideToMoveOnly) {
  // Two stored occurrences and the position on the board make three, which gives claim 1. With a
  // single stored one, as in the next list, there are only two.
  SetList(kWhite, {key_, 5, key_, 6}, 8);
  EXPECT_EQ(ClassifyClaimableDraw(block_.get(), 0, kWhite), 1);
  SetList(kWhite, {key_, 5, 6}, 8);
  EXPECT_EQ(ClassifyClaimableDraw(block_.get(), 0, kWhite), 0);
  // White's list still holds its one match from above. Black's two matches must not be added to
  // it.
  SetList(kBlack, {key_, key_}, 8);
  EXPECT_EQ(ClassifyClaimableDraw(block_.get(), 0, kWhite), 0);
  // With no keys at all, the count of 100 gives claim 2.
  SetList(kWhite, {}, 100);
  EXPECT_EQ(ClassifyClaimableDraw(block_.get(), 0, kWhite), 2);
}

}  // namespace
