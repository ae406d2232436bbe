/*
 * Checks what is derived from a position's board array and its ply 0 status: tallies, king squares
 * and hash keys. Each test sets a fresh search block to the start position; the later ones edit
 * the raw inputs, call RebuildPositionFromBoard and look at the result. Lookup tables are built
 * once for the suite, while side_to_move and setup_fen are globals that outlive a test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "interface/game_state.h"
#include "position/board.h"
#include "position/tables.h"
#include "position/zobrist.h"
#include "search/search_block.h"

namespace {

struct BoardTest : ::testing::Test {
  static void SetUpTestSuite() {
    BuildMagicAttackTables();
    BuildBasicMasks();
    BuildGeometryTables();
    BuildDerivedMasks();
  }
  void SetUp() override {
    // The block is constructed in these raw bytes, so it must not be used once storage is replaced
    // or destroyed.
    storage = std::make_unique<unsigned char[]>(sizeof(SearchBlock));
    block = ConstructSearchBlock(storage.get());
  }
  std::unique_ptr<unsigned char[]> storage;
  SearchBlock* block = nullptr;
};

TEST_F(BoardTest, StartPositionKeysAndTallies) {
  setup_fen[0] = 0;
  side_to_move = kBlack;
  SetupStartPosition(block);
  const BoardState& pos = block->position;
  EXPECT_EQ(side_to_move, kWhite);
  EXPECT_EQ(pos.material_balance, 0);
  EXPECT_EQ(pos.TotalAllPieces, 32);
  for (int side = 0; side < 2; side++) {
    EXPECT_EQ(pos.piece_tally[side][0], 31);
    EXPECT_EQ(pos.piece_tally[side][kPawn], 8);
    EXPECT_EQ(pos.major_tally[side], 4);
    EXPECT_EQ(pos.minor_tally[side], 4);
    EXPECT_EQ(pos.bitboards[side][0], pos.bitboards[side][1] | pos.bitboards[side][2] | pos.bitboards[side][3] |
                                          pos.bitboards[side][4] | pos.bitboards[side][5] | pos.bitboards[side][6]);
    EXPECT_EQ(block->ply_status[0].castle_rights[side], 3);
  }
  EXPECT_EQ(pos.king_location[kBlack], 60);
  EXPECT_EQ(pos.king_location[kWhite], 4);
  EXPECT_EQ(pos.board[3], kQueen);
  EXPECT_EQ(pos.board[59], -kQueen);
  // All four rights present: no castling key; no en passant key.
  u64 expected = 0, pawns = 0;
  for (int sq = 0; sq < 64; sq++) {
    const int code = pos.board[sq];
    if (!code) continue;
    // The sign of a board code is its colour: square 59 holds -kQueen, which gives side 0 and kind
    // kQueen.
    const int side = code > 0, kind = code > 0 ? code : -code;
    expected ^= piece_keys[side][kind][sq];
    if (kind == kPawn) pawns ^= piece_keys[side][kind][sq];
  }
  EXPECT_EQ(pos.hash_key, expected);
  EXPECT_EQ(pos.pawn_hash_key, pawns);
  // Every mobility cache must miss after a set-up.
  EXPECT_EQ(block->knight_mobility_key[17], ~0ull);
  EXPECT_EQ(block->bishop_mobility_key[0][5], ~0ull);
  EXPECT_EQ(block->rook_mobility_key[1][63], ~0ull);
}

TEST_F(BoardTest, RebuildFromBoardKeysFollowStatus) {
  SetupStartPosition(block);
  const u64 all_rights = block->position.hash_key;
  block->ply_status[0].castle_rights[kWhite] = 2;   // white loses the king side
  RebuildPositionFromBoard(block);
  // A castling key is mixed in for a right that is lost, not held: rights of 3 add nothing, 2 adds
  // one key.
  EXPECT_EQ(block->position.hash_key, all_rights ^ castle_keys[kWhite]);
  block->ply_status[0].castle_rights[kWhite] = 0;
  block->ply_status[0].castle_rights[kBlack] = 0;
  RebuildPositionFromBoard(block);
  EXPECT_EQ(block->position.hash_key,
            all_rights ^ castle_keys[0] ^ castle_keys[1] ^ castle_keys[2] ^ castle_keys[3]);

  block->ply_status[0].castle_rights[kWhite] = block->ply_status[0].castle_rights[kBlack] = 3;
  block->ply_status[0].ep_square = 0;
  RebuildPositionFromBoard(block);
  EXPECT_EQ(block->position.hash_key, all_rights);
  block->ply_status[0].ep_square = 20;   // e3
  RebuildPositionFromBoard(block);
  // The square alone brings in its key: no pawn stands on e4 here and none could capture.
  EXPECT_EQ(block->position.hash_key, all_rights ^ ep_keys[20]);
  // A zero key would let the check above pass with the square ignored.
  EXPECT_NE(ep_keys[20], 0u);
}

TEST_F(BoardTest, RebuildWithoutAKingAndWithStaleRepetitions) {
  SetupStartPosition(block);
  block->repetition_fill[0] = 7;
  block->repetition_fill[1] = 9;
  block->position.board[4] = 0;   // no white king
  RebuildPositionFromBoard(block);
  // Squares run from 0 to 63, so 64 stands for a missing king.
  EXPECT_EQ(block->position.king_location[kWhite], 64);
  EXPECT_EQ(block->position.king_location[kBlack], 60);
  EXPECT_EQ(block->position.TotalAllPieces, 31);
  // The balance is white minus black and includes the kings, so the unmatched black king leaves
  // -40000.
  EXPECT_EQ(block->position.material_balance, -40000);
  EXPECT_EQ(block->repetition_fill[0], 0);
  EXPECT_EQ(block->repetition_fill[1], 0);
}

TEST_F(BoardTest, SideToMoveIsNotInTheKey) {
  SetupStartPosition(block);
  const u64 white_to_move = block->position.hash_key;
  side_to_move = kBlack;
  RebuildPositionFromBoard(block);
  // Positions that differ only in the mover share this key, so code that relies on it must tell
  // the sides apart itself.
  EXPECT_EQ(block->position.hash_key, white_to_move);
}

}  // namespace
