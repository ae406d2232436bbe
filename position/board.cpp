/*
 * Sets up positions and derives the redundant state from them. The board array and ply_status[0]
 * are the source: a set-up fills these first, then the rebuild computes bitboards, hash keys,
 * material and tallies from scratch. The start position comes from setup_fen when that holds text,
 * otherwise from the standard array. The lookup tables must exist before the first set-up.
 */
#include "position/board.h"

#include <bit>
#include <cstring>

#include "base/command_words.h"
#include "interface/game_state.h"
#include "position/fen.h"
#include "position/tables.h"
#include "position/zobrist.h"
#include "search/search_block.h"

// Indexed by kind, then side, with black's values negative, so plain addition gives a balance from
// white's view: a white knight against a black pawn makes 325 - 100 = 225.
int piece_value_pairs[7][2] = {{0, 0},       {-100, 100},  {-325, 325},    {-325, 325},
                               {-500, 500}, {-1050, 1050}, {-40000, 40000}};

void RebuildPositionFromBoard(SearchBlock* block) {
  BoardState& pos = block->position;
  // The loop below only adds to these fields, so leftovers from the previous position would
  // corrupt them.
  pos.hash_key = 0;
  pos.pawn_hash_key = 0;
  pos.material_balance = 0;
  std::memset(pos.bitboards, 0, sizeof(pos.bitboards));
  for (int square = 0; square < 64; square++) {
    const int code = pos.board[square];
    if (code == 0) continue;
    const int side = code > 0 ? kWhite : kBlack;
    const int kind = code > 0 ? code : -code;
    pos.bitboards[side][kind] |= bit_for_square[square];
    pos.bitboards[side][0] |= bit_for_square[square];
    pos.hash_key ^= piece_keys[side][kind][square];
    // Pawns enter both keys, so positions that differ only in other men share a pawn key.
    if (kind == kPawn) pos.pawn_hash_key ^= piece_keys[side][kind][square];
    pos.material_balance += piece_value_pairs[kind][side];
  }
  for (int side = 0; side < 2; side++) {
    const Bitboard kings = pos.bitboards[side][kKing];
    // A missing king gets kNoSquare, since countr_zero of an empty set would give 64 by accident
    // of the bit count alone.
    pos.king_location[side] = kings ? std::countr_zero(kings) : kNoSquare;
  }
  const PlyStatus& status = block->ply_status[0];
  // Square 0 means no en passant square and adds no key.
  if (status.ep_square) pos.hash_key ^= ep_keys[status.ep_square];
  // An absent right contributes its key; a present one nothing.
  if (!(status.castle_rights[kWhite] & 1)) pos.hash_key ^= castle_keys[kWhite];
  if (!(status.castle_rights[kWhite] & 2)) pos.hash_key ^= castle_keys[kWhite + 2];
  if (!(status.castle_rights[kBlack] & 1)) pos.hash_key ^= castle_keys[kBlack];
  if (!(status.castle_rights[kBlack] & 2)) pos.hash_key ^= castle_keys[kBlack + 2];
  for (int side = 0; side < 2; side++) {
    int non_pawn_units = 0;
    for (int kind = kPawn; kind <= kKing; kind++) {
      pos.piece_tally[side][kind] = u8(std::popcount(pos.bitboards[side][kind]));
      if (kind >= kKnight && kind <= kQueen) non_pawn_units += pos.piece_tally[side][kind] * pawn_unit_values[kind];
    }
    // Slot 0 belongs to no piece kind and holds the weighted sum of knights to queens, without
    // pawns and king.
    pos.piece_tally[side][0] = u8(non_pawn_units);
    pos.minor_tally[side] = u8(pos.piece_tally[side][kKnight] + pos.piece_tally[side][kBishop]);
    // A queen counts as two rooks, so the start array gives 2 * 1 + 2 = 4.
    pos.major_tally[side] = u8(2 * pos.piece_tally[side][kQueen] + pos.piece_tally[side][kRook]);
  }
  block->repetition_fill[0] = block->repetition_fill[1] = 0;
  pos.TotalAllPieces = u8(std::popcount(pos.bitboards[kWhite][0] | pos.bitboards[kBlack][0]));
  // Every set-up (start array, FEN, flip, flop, edit) passes here; the
  // evaluation's mobility caches must not survive it.
  ResetMobilityCaches(block);
  // Between searches the root ply mirrors the game position, as every
  // game move leaves it; a search starts from ply 1 as it finds it.
  block->ply_status[1] = block->ply_status[0];
}

static void PlaceStandardArray(SearchBlock* block) {
  static constexpr int back_rank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
  BoardState& pos = block->position;
  std::memset(pos.board, 0, sizeof(pos.board));
  for (int file = 0; file < 8; file++) {
    pos.board[SquareAt(0, file)] = i8(back_rank[file]);
    pos.board[SquareAt(1, file)] = i8(kPawn);
    pos.board[SquareAt(6, file)] = i8(-kPawn);
    pos.board[SquareAt(7, file)] = i8(-back_rank[file]);
  }
  PlyStatus& status = block->ply_status[0];
  // The status must be complete before the rebuild, which hashes the castling rights and en
  // passant square and copies the status to ply 1.
  status.fifty_move_count = 0;
  status.castle_rights[kWhite] = status.castle_rights[kBlack] = 3;
  status.ep_square = 0;
  block->repetition_fill[0] = block->repetition_fill[1] = 0;
  side_to_move = kWhite;
  RebuildPositionFromBoard(block);
}

void SetupStartPosition(SearchBlock* block) {
  if (setup_fen[0]) {
    // The FEN is split into the shared command_words, which must have been allocated by then.
    int words = SplitIntoWords(setup_fen, command_words, " ;");
    LoadFenPosition(block, words, command_words, 1);
  } else {
    PlaceStandardArray(block);
  }
}

// Works on the root block alone, which must already exist, and leaves the repetition fill counts
// as they are.
void ClearKillersAndRepetitions() {
  SearchBlock* block = search_blocks[0];
  std::memset(block->killer_moves, 0, sizeof(block->killer_moves));
  std::memset(block->repetition_keys, 0, sizeof(block->repetition_keys));
}
