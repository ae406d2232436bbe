// The position record, the per-ply status record, the value tables the
// bookkeeping reads, and the routines that build a position from scratch.
#pragma once

#include "position/types.h"

struct SearchBlock;

// Fields in this order; the consistency check tests exactly these.
struct BoardState {
  Bitboard bitboards[2][7];   // [side][kind]; [side][0] all men of the side
  u64 hash_key;               // Zobrist key, side to move not included
  u64 pawn_hash_key;          // pawn keys only: the pawn hash table's key
  i32 material_balance;       // centipawns, white positive, kings cancel
  i32 king_location[2];       // 64 when the side has no king
  i8 board[64];               // +kind white, -kind black, 0 empty
  u8 piece_tally[2][7];       // [side][kind]; [side][0] non-pawn material in pawn units
  u8 major_tally[2];          // rooks + 2 x queens
  u8 minor_tally[2];          // knights + bishops
  u8 TotalAllPieces;          // men on the board, kings and pawns included
};

// The position at the head of a search block. The block is defined by the
// search, and only its .cpp files see that definition; it starts with its
// position field and has standard layout (checked there), so the
// position's hot inline routines reach the position through a pointer to
// the block without that definition.
inline const BoardState& PositionOf(const SearchBlock* block) {
  return *reinterpret_cast<const BoardState*>(block);
}

// Status of the position at one ply, before the move made at that ply.
struct PlyStatus {
  u8 ep_square;          // square crossed by a double step; 0 = none
  i8 castle_rights[2];   // bit 0 king side, bit 1 queen side; -p: castled at search ply p
  u8 fifty_move_count;   // plies since the last capture or pawn move
};

// Signed centipawn value of a man, [kind][side], black negative. The pawn
// to queen rows are tunable evaluation weights.
extern int piece_value_pairs[7][2];
constexpr int pawn_unit_values[7] = {0, 1, 3, 3, 5, 9, 99};
constexpr int exchange_values[7] = {0, 100, 300, 300, 500, 900, 9900};

// Recomputes every position field but the board array itself from the
// board array and ply 0's status, copies that status to ply 1 (the root
// of a search), and empties both repetition lists.
void RebuildPositionFromBoard(SearchBlock* block);
// The game's initial position: the stored set-up FEN when there is one,
// otherwise the standard array.
void SetupStartPosition(SearchBlock* block);
// Block 0 only: clears the killer moves and both repetition key lists.
void ClearKillersAndRepetitions();
