/*
 * Plays moves on a SearchBlock and checks that every field kept up to date move by move agrees
 * with a rebuild from the board, and that taking the move back restores what was there. PlayMove
 * at a ply reads that ply's status and writes the next one, so a test that starts at ply 1 first
 * copies the status SetUpFen left at ply 0. PlayMoveAtRoot instead leaves its result at ply 0,
 * ready for the next game move. Moves must be taken back in reverse order, with the same ply, move
 * and side they were played with.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "position/attacks.h"
#include "position/castling.h"
#include "position/draw_rules.h"
#include "position/make_move.h"
#include "position/movegen.h"
#include "tests/fen_board.h"

using namespace testing_board;

namespace {

// Everything PlayMove may write and TakeBackMove must restore.
struct Snapshot {
  BoardState position;
  // Only the list lengths are kept: a key left beyond the fill no longer counts and need not be
  // cleared.
  int fill[2];
  PlyStatus status;

  Snapshot(const SearchBlock* block, int ply)
      : position(block->position), fill{block->repetition_fill[0], block->repetition_fill[1]},
        status(block->ply_status[ply]) {}
  // Compares with the status of the same ply the snapshot was taken at. The status of the
  // following ply is overwritten by the next move and is not expected to come back.
  bool Matches(const SearchBlock* block, int ply) const {
    return SamePosition(position, block->position) && fill[0] == block->repetition_fill[0] &&
           fill[1] == block->repetition_fill[1] && std::memcmp(&status, &block->ply_status[ply], sizeof status) == 0;
  }
};

// The status a move at ply must leave, worked out from the board after the
// move: a right survives while its rook stands in its corner and the king
// has not moved (castling leaves -ply); an en passant square only beside
// an enemy pawn; the count restarts on pawn moves and captures.
PlyStatus ExpectedStatus(const SearchBlock* block, const PlyStatus& before, int ply, MoveWord move, int side) {
  // This is the board after the move, while the rights and the count in before are those from
  // ahead of it.
  const BoardState& pos = block->position;
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  PlyStatus status = before;
  status.ep_square = 0;
  // A double step covers two ranks of eight squares, hence 16, and the square passed over is the
  // midpoint: 12 to 28 gives 20. Without an enemy pawn beside the target the square stays 0.
  if (piece == kPawn && (to - from == 16 || from - to == 16) && (ep_neighbours[to] & pos.bitboards[side ^ 1][kPawn]))
    status.ep_square = u8((from + to) / 2);
  status.fifty_move_count = piece == kPawn || MoveCaptured(move) ? 0 : u8(before.fifty_move_count + 1);
  for (int s = 0; s < 2; ++s) {
    int rights = before.castle_rights[s];
    // Zero and negative codes carry over unchanged, so a side that castled at an earlier ply keeps
    // that ply's code.
    if (rights <= 0) continue;
    const i8 rook = i8(signed_piece_codes[s][kRook]);
    // Both sides' corners are looked at, because a move can cost the mover a right by leaving its
    // corner and the opponent one by capturing there.
    if (pos.board[king_rook_square[s]] != rook) rights &= ~kKingSideRight;
    if (pos.board[queen_rook_square[s]] != rook) rights &= ~kQueenSideRight;
    // Overrides the rook tests, since castling empties a rook corner as well. A king move across
    // two files is castling and leaves -ply, any other king move leaves 0.
    if (s == side && piece == kKing) rights = FileOf(to) - FileOf(from) == 2 || FileOf(from) - FileOf(to) == 2 ? -ply : 0;
    status.castle_rights[s] = i8(rights);
  }
  return status;
}

// Walks the legal tree: after each make every incremental field must
// equal its recomputation from the board, the new ply's status must be the
// one the move leaves, and each unmake must restore the position byte for
// byte.
void WalkAndCheck(SearchBlock* block, int ply, int depth, int side, int& checked) {
  for (MoveWord move : AllMoves(block, ply, side)) {
    const Snapshot before(block, ply);
    PlayMove(block, ply, move, side);
    // Recompute is given the new ply because the hash key also depends on that ply's en passant
    // square and castling rights.
    ASSERT_TRUE(SamePosition(block->position, Recompute(block, ply + 1))) << MoveText(move) << " at ply " << ply;
    const PlyStatus expected = ExpectedStatus(block, before.status, ply, move, side);
    ASSERT_EQ(std::memcmp(&block->ply_status[ply + 1], &expected, sizeof expected), 0)
        << MoveText(move) << " at ply " << ply;
    // The mover's list receives the key from before the move, at the index that was its fill then.
    ASSERT_EQ(block->repetition_keys[side][before.fill[side]], before.position.hash_key);
    ASSERT_EQ(block->ply_hash_key[ply], before.position.hash_key);
    ASSERT_EQ(block->ply_pawn_hash_key[ply], before.position.pawn_hash_key);
    ++checked;
    // Moves that leave the own king attacked are still played, checked and taken back, but the
    // tree is not followed below them.
    if (depth > 1 && !SquareAttackedBy(block, block->position.king_location[side], side ^ 1))
      WalkAndCheck(block, ply + 1, depth - 1, side ^ 1, checked);
    TakeBackMove(block, ply, move, side);
    ASSERT_TRUE(before.Matches(block, ply)) << MoveText(move) << " at ply " << ply;
    // A fatal assertion returns only from the call it fails in, so each level has to look for a
    // failure below it and stop as well.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(MakeMove, IncrementalFieldsMatchRecomputationThroughoutTrees) {
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
      // En passant on both wings and promotions by capture for black.
      "r3k2r/8/8/8/pP4Pp/8/1p4p1/R3K2R b KQkq b3",
  };
  for (const char* fen : fens) {
    BlockPtr block = NewBlock();
    const int side = SetUpFen(block.get(), fen);
    // The walk starts at ply 1, and PlayMove reads its castling rights and en passant square from
    // there. At ply 0 the castled code -ply would be 0 and could not be told from having no
    // rights.
    block->ply_status[1] = block->ply_status[0];
    int checked = 0;
    WalkAndCheck(block.get(), 1, 3, side, checked);
    // Keeps the test from passing without having checked much, for instance if the move list came
    // back empty.
    EXPECT_GT(checked, 1000) << fen;
    if (HasFatalFailure()) FAIL() << fen;
  }
}

// Offers both ways of moving: Play makes game moves at ply 0, while tests of the search moves call
// PlayMove at ply 1 or later.
class MakeMoveCase : public ::testing::Test {
 protected:
  void SetUp() override { block_ = NewBlock(); }
  // Leaves the same status at plies 0 and 1, so either way of moving can follow. Returns the side
  // to move.
  int Load(const char* fen) {
    const int side = SetUpFen(block_.get(), fen);
    block_->ply_status[1] = block_->ply_status[0];
    return side;
  }
  // Plays a game move given as "e2e4" for side at ply 0.
  void Play(const char* text, int side) {
    const MoveWord move = FindMove(block_.get(), 0, side, text);
    // FindMove gives 0 when no move matches the text. The assertion then leaves Play only, and the
    // calling test goes on with the board unchanged.
    ASSERT_NE(move, 0u) << text;
    PlayMoveAtRoot(block_.get(), move, side);
  }
  // A reference to the live position, so a test that wants the state from before a move has to
  // copy it into a BoardState.
  BoardState& pos() { return block_->position; }
  BlockPtr block_;
};

TEST_F(MakeMoveCase, DoubleStepRecordsEnPassantOnlyBesideAnEnemyPawn) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  Play("e2e4", kWhite);
  // No black pawn stands on d4 or f4, so the double step leaves no en passant square. Later d7d5
  // lands beside the white pawn on e5 and does.
  EXPECT_EQ(block_->ply_status[0].ep_square, 0);
  Play("g8f6", kBlack);
  Play("e4e5", kWhite);
  Play("d7d5", kBlack);
  EXPECT_EQ(block_->ply_status[0].ep_square, Sq("d6"));
  EXPECT_TRUE(SamePosition(pos(), Recompute(block_.get(), 0)));
  // Without the en passant key the position would have another key.
  PlyStatus without = block_->ply_status[0];
  block_->ply_status[0].ep_square = 0;
  // The rebuild without the square lacks exactly one key, so adding the key for d6 must give the
  // live hash.
  EXPECT_EQ(Recompute(block_.get(), 0).hash_key ^ ep_keys[Sq("d6")], pos().hash_key);
  block_->ply_status[0] = without;
}

TEST_F(MakeMoveCase, EnPassantCaptureRemovesThePawnBehindTheTarget) {
  Load("rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6");
  const BoardState before = pos();
  const MoveWord move = FindMove(block_.get(), 1, kWhite, "e5d6");
  // The target square d6 is empty, so the captured pawn is known only from the move word, which
  // PlayMove and TakeBackMove both receive.
  ASSERT_EQ(MoveCaptured(move), kPawn);
  PlayMove(block_.get(), 1, move, kWhite);
  EXPECT_EQ(pos().board[Sq("d5")], 0);
  EXPECT_EQ(pos().board[Sq("d6")], kPawn);
  EXPECT_EQ(pos().TotalAllPieces, before.TotalAllPieces - 1);
  EXPECT_EQ(pos().piece_tally[kBlack][kPawn], 7);
  // Three changes to the pawn key: the white pawn leaves e5 and arrives on d6, and the black pawn
  // vanishes from d5, not from the target square.
  EXPECT_EQ(pos().pawn_hash_key, before.pawn_hash_key ^ piece_keys[kWhite][kPawn][Sq("e5")] ^
                                     piece_keys[kWhite][kPawn][Sq("d6")] ^ piece_keys[kBlack][kPawn][Sq("d5")]);
  EXPECT_EQ(block_->ply_status[2].fifty_move_count, 0);
  TakeBackMove(block_.get(), 1, move, kWhite);
  EXPECT_TRUE(SamePosition(pos(), before));
}

TEST_F(MakeMoveCase, KingMovesGiveUpEveryRemainingRight) {
  struct Case {
    const char* fen;
    const char* move;
    // The keys of the rights that are lost: index side is the king side right, side + 2 the queen
    // side right. A right that was already gone must not be toggled, so with no rights at all the
    // change is 0.
    u64 castle_key_change;
  } const cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1f1", castle_keys[kWhite] ^ castle_keys[kWhite + 2]},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq -", "e1d1", castle_keys[kWhite]},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", castle_keys[kWhite] ^ castle_keys[kWhite + 2]},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQq -", "e8c8", castle_keys[kBlack + 2]},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - -", "e1f1", 0},
  };
  for (const Case& c : cases) {
    const int side = Load(c.fen);
    const MoveWord move = FindMove(block_.get(), 1, side, c.move);
    ASSERT_NE(move, 0u) << c.fen << " " << c.move;
    const u64 before = pos().hash_key;
    PlayMove(block_.get(), 1, move, side);
    u64 pieces = piece_keys[side][kKing][MoveFrom(move)] ^ piece_keys[side][kKing][MoveTo(move)];
    // In these cases a king reaches the target square only by castling, so the rook's two keys
    // belong to the piece part too.
    if (MoveTo(move) == king_castle_target[side])
      pieces ^= piece_keys[side][kRook][king_rook_square[side]] ^ piece_keys[side][kRook][king_castle_rook_target[side]];
    if (MoveTo(move) == queen_castle_target[side])
      pieces ^= piece_keys[side][kRook][queen_rook_square[side]] ^ piece_keys[side][kRook][queen_castle_rook_target[side]];
    // Removing the piece keys from the difference leaves just the castling part, which the table
    // gives.
    EXPECT_EQ(pos().hash_key ^ before ^ pieces, c.castle_key_change) << c.fen << " " << c.move;
    // A plain king step leaves 0 and castling at ply 1 leaves -1, so both count as no rights.
    EXPECT_LE(block_->ply_status[2].castle_rights[side], 0) << c.fen << " " << c.move;
    EXPECT_EQ(block_->ply_status[2].castle_rights[side ^ 1], block_->ply_status[1].castle_rights[side ^ 1]);
  }
}

TEST_F(MakeMoveCase, CastlingInTheSearchLeavesTheNegatedPly) {
  Load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  // The move is played at ply 3, so that ply needs a valid status first.
  block_->ply_status[3] = block_->ply_status[0];
  const BoardState before = pos();
  const MoveWord move = FindMove(block_.get(), 3, kWhite, "e1g1");
  PlayMove(block_.get(), 3, move, kWhite);
  // Minus the ply of the castling move. Black's code stays 3, the king side bit 1 plus the queen
  // side bit 2.
  EXPECT_EQ(block_->ply_status[4].castle_rights[kWhite], -3);
  EXPECT_EQ(block_->ply_status[4].castle_rights[kBlack], 3);
  EXPECT_EQ(pos().board[Sq("f1")], kRook);
  EXPECT_EQ(pos().board[Sq("h1")], 0);
  EXPECT_EQ(pos().king_location[kWhite], Sq("g1"));
  // White's code at ply 4 is negative here, so the rebuilt key matches only if such a code hashes
  // like having no rights.
  EXPECT_TRUE(SamePosition(pos(), Recompute(block_.get(), 4)));
  // A castled side has no castling moves at all.
  for (MoveWord m : AllMoves(block_.get(), 4, kWhite))
    EXPECT_FALSE(MovePiece(m) == kKing && (MoveTo(m) - MoveFrom(m) == 2 || MoveFrom(m) - MoveTo(m) == 2));
  TakeBackMove(block_.get(), 3, move, kWhite);
  EXPECT_TRUE(SamePosition(pos(), before));

  // At the root the castled code becomes a plain "no rights".
  block_->ply_status[1] = block_->ply_status[0];
  // The FEN gave white the move, but the side is passed explicitly, so black can castle on the
  // restored board.
  Play("e8c8", kBlack);
  EXPECT_EQ(block_->ply_status[0].castle_rights[kBlack], 0);
  EXPECT_EQ(pos().board[Sq("d8")], -kRook);
}

TEST_F(MakeMoveCase, RookMovesAndCapturesOnCornersRemoveRights) {
  struct Case {
    const char* fen;
    const char* move;
    // Rights expected after the move: 1 is king side, 2 queen side, 3 both. The rook going from a1
    // to a8 clears the 2 on both sides, so 3 becomes 1 for each. A side that had none stays at 0.
    int white_rights, black_rights;
  } const cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a8", 1, 1},   // leaves a1 and takes a8
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "h1h8", 2, 2},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "h1h5", 2, 3},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "a8a1", 1, 1},
      {"r3k2r/6B1/8/8/8/8/8/R3K2R w KQkq -", "g7h8", 3, 2},  // a bishop takes the rook
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQ -", "a1a8", 1, 0},
  };
  for (const Case& c : cases) {
    const int side = Load(c.fen);
    const MoveWord move = FindMove(block_.get(), 1, side, c.move);
    ASSERT_NE(move, 0u) << c.move;
    PlayMove(block_.get(), 1, move, side);
    EXPECT_EQ(block_->ply_status[2].castle_rights[kWhite], c.white_rights) << c.fen << " " << c.move;
    EXPECT_EQ(block_->ply_status[2].castle_rights[kBlack], c.black_rights) << c.fen << " " << c.move;
    EXPECT_TRUE(SamePosition(pos(), Recompute(block_.get(), 2))) << c.move;
  }
}

TEST_F(MakeMoveCase, PromotionByCaptureUpdatesBothSidesTallies) {
  Load("1r2k3/P7/8/8/8/8/8/4K3 w - -");
  const BoardState before = pos();
  const MoveWord move = FindMove(block_.get(), 1, kWhite, "a7b8q");
  ASSERT_EQ(MoveCaptured(move), kRook);
  PlayMove(block_.get(), 1, move, kWhite);
  EXPECT_EQ(pos().board[Sq("b8")], kQueen);
  EXPECT_EQ(pos().piece_tally[kWhite][kPawn], 0);
  EXPECT_EQ(pos().piece_tally[kWhite][kQueen], 1);
  // Slot 0 holds a piece weight and not a count: the new queen, white's only man besides the king,
  // gives 9, and black drops to 0 once its rook is gone.
  EXPECT_EQ(pos().piece_tally[kWhite][0], 9);
  // A queen alone counts 2 here.
  EXPECT_EQ(pos().major_tally[kWhite], 2);
  EXPECT_EQ(pos().piece_tally[kBlack][kRook], 0);
  EXPECT_EQ(pos().piece_tally[kBlack][0], 0);
  EXPECT_EQ(pos().major_tally[kBlack], 0);
  EXPECT_EQ(pos().TotalAllPieces, before.TotalAllPieces - 1);
  // Only the pawn leaving a7 touches the pawn key. Neither the new queen nor the captured rook
  // adds anything to it.
  EXPECT_EQ(pos().pawn_hash_key, before.pawn_hash_key ^ piece_keys[kWhite][kPawn][Sq("a7")]);
  // The balance is a sum of table entries for both colours, so whatever leaves the board is
  // subtracted, the black rook included, and the queen is added.
  EXPECT_EQ(pos().material_balance, before.material_balance - piece_value_pairs[kPawn][kWhite] +
                                        piece_value_pairs[kQueen][kWhite] - piece_value_pairs[kRook][kBlack]);
  EXPECT_TRUE(SamePosition(pos(), Recompute(block_.get(), 2)));
  TakeBackMove(block_.get(), 1, move, kWhite);
  EXPECT_TRUE(SamePosition(pos(), before));
}

TEST_F(MakeMoveCase, GameMovesKeepRepetitionsSinceTheLastIrreversibleMove) {
  Load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  Play("g1f3", kWhite);
  Play("g8f6", kBlack);
  // Each side's list grows only with its own moves, as the key is stored when that side moves.
  EXPECT_EQ(block_->repetition_fill[kWhite], 1);
  EXPECT_EQ(block_->repetition_fill[kBlack], 1);
  Play("f3g1", kWhite);
  Play("f6g8", kBlack);
  EXPECT_EQ(block_->repetition_fill[kWhite], 2);
  EXPECT_EQ(block_->repetition_fill[kBlack], 2);
  // The start position is on the board again with white to move.
  EXPECT_EQ(ScanRepetitionList(block_.get(), 0, kWhite), 1);
  EXPECT_EQ(block_->ply_status[0].fifty_move_count, 4);
  // A pawn move at the root empties both lists, not just the mover's, since no earlier position
  // can come back.
  Play("e2e4", kWhite);
  EXPECT_EQ(block_->repetition_fill[kWhite], 0);
  EXPECT_EQ(block_->repetition_fill[kBlack], 0);
  EXPECT_EQ(block_->ply_status[0].fifty_move_count, 0);
}

// A long reversible game in force mode: the lists keep only the newest
// positions, never write past their 128 keys, and still find repetitions;
// the fifty-move count stops at its largest value instead of wrapping.
TEST_F(MakeMoveCase, LongReversibleGameStaysInsideTheRepetitionLists) {
  Load("4k1n1/8/8/8/8/8/8/1N2K3 w - -");
  const u64 canary = 0x5A5A5A5A5A5A5A5Aull;
  // A write past the end of the lists would change this value, which is checked after the game and
  // again after the search line.
  block_->pawn_occupancy = canary;   // the word right after the lists
  const char* const white[] = {"b1c3", "c3b1"};
  const char* const black[] = {"g8f6", "f6g8"};
  // 150 moves for each side. The index (ply / 2) % 2 is 0 for plies 0 and 1, 1 for plies 2 and 3,
  // then 0 again, so the knights go out and back every four plies.
  for (int ply = 0; ply < 300; ++ply) {
    const int side = ply % 2 == 0 ? kWhite : kBlack;
    Play(side == kWhite ? white[(ply / 2) % 2] : black[(ply / 2) % 2], side);
    ASSERT_LE(block_->repetition_fill[side], kGameRepetitionKeep);
  }
  EXPECT_EQ(block_->pawn_occupancy, canary);
  EXPECT_EQ(block_->repetition_fill[kWhite], kGameRepetitionKeep);
  // 300 reversible plies do not fit in eight bits: the count has to stay at 255, where wrapping
  // would leave 44.
  EXPECT_EQ(block_->ply_status[0].fifty_move_count, 255);
  EXPECT_EQ(ScanRepetitionList(block_.get(), 0, kWhite), 1);
  // The fifty-move claim 2 is reported although the kept keys just alternate between two
  // positions.
  EXPECT_EQ(ClassifyClaimableDraw(block_.get(), 0, kWhite), 2);
  // A full-length search line still fits behind the game history.
  const BoardState before = pos();
  // The moves are stored because TakeBackMove needs the same move word again.
  MoveWord line[64];
  for (int ply = 0; ply < 64; ++ply) {
    const int side = ply % 2 == 0 ? kWhite : kBlack;
    line[ply] = FindMove(block_.get(), ply, side, side == kWhite ? white[(ply / 2) % 2] : black[(ply / 2) % 2]);
    ASSERT_NE(line[ply], 0u);
    PlayMove(block_.get(), ply, line[ply], side);
  }
  // 64 plies add 32 keys for each side on top of those the game left, and all of them have to fit.
  EXPECT_LE(block_->repetition_fill[kWhite], kRepetitionSlots);
  // Backwards, since each move can be undone only from the position it led to. The parity of the
  // ply gives the side, as in the loop above.
  for (int ply = 63; ply >= 0; --ply) TakeBackMove(block_.get(), ply, line[ply], ply % 2 == 0 ? kWhite : kBlack);
  EXPECT_TRUE(SamePosition(pos(), before));
  EXPECT_EQ(block_->repetition_fill[kWhite], kGameRepetitionKeep);
  EXPECT_EQ(block_->pawn_occupancy, canary);
}

// Even when a caller fills a list completely, a move drops the oldest key
// rather than writing past the list.
TEST_F(MakeMoveCase, FullRepetitionListDropsItsOldestKey) {
  Load("4k1n1/8/8/8/8/8/8/1N2K3 w - -");
  const u64 canary = 0x5A5A5A5A5A5A5A5Aull;
  block_->pawn_occupancy = canary;
  // Keys 1, 2, 3 and so on, oldest first, so the first slot afterwards shows which key was
  // dropped.
  for (int i = 0; i < kRepetitionSlots; ++i) block_->repetition_keys[kBlack][i] = u64(i) + 1;
  block_->repetition_fill[kBlack] = kRepetitionSlots;
  block_->ply_status[1].castle_rights[kBlack] = 0;
  const MoveWord move = FindMove(block_.get(), 1, kBlack, "g8f6");
  PlayMove(block_.get(), 1, move, kBlack);
  EXPECT_EQ(block_->repetition_fill[kBlack], kRepetitionSlots);
  // Key 1 is gone and the rest have moved down one slot, which frees the last slot for the
  // position before the move.
  EXPECT_EQ(block_->repetition_keys[kBlack][0], 2u);
  EXPECT_EQ(block_->repetition_keys[kBlack][kRepetitionSlots - 1], block_->ply_hash_key[1]);
  EXPECT_EQ(block_->pawn_occupancy, canary);
  TakeBackMove(block_.get(), 1, move, kBlack);
  // Taking the move back only shortens the list by one. The dropped key does not return, so a list
  // that was full does not get its old length back.
  EXPECT_EQ(block_->repetition_fill[kBlack], kRepetitionSlots - 1);
}

}  // namespace
