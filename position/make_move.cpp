#include "position/make_move.h"

#include <cstring>

#include "position/castling.h"
#include "position/tables.h"
#include "position/zobrist.h"

namespace {

constexpr i8 Code(int side, int kind) { return i8(side ? kind : -kind); }

// A full list loses its oldest key, so a position can never write past the
// list; the game routine trims long before this is reached.
int DropOldestRepetition(SearchBlock* block, int side) {
  u64* keys = block->repetition_keys[side];
  std::memmove(keys, keys + 1, (kRepetitionSlots - 1) * sizeof(u64));
  return kRepetitionSlots - 1;
}

template <int Side>
inline void PlayMoveFor(SearchBlock* block, int ply, MoveWord move) {
  constexpr int Enemy = Side ^ 1;
  BoardState& pos = block->position;

  int fill = block->repetition_fill[Side];
  if (fill >= kRepetitionSlots) [[unlikely]]
    fill = DropOldestRepetition(block, Side);
  block->repetition_keys[Side][fill] = pos.hash_key;
  block->repetition_fill[Side] = fill + 1;

  PlyStatus status = block->ply_status[ply];
  u64 key = pos.hash_key;
  u64 pawn_key = pos.pawn_hash_key;
  block->ply_hash_key[ply] = key;
  block->ply_pawn_hash_key[ply] = pawn_key;
  if (status.ep_square) {
    key ^= ep_keys[status.ep_square];
    status.ep_square = 0;
  }
  // The count saturates: a long reversible game must not wrap it to zero.
  status.fifty_move_count += status.fifty_move_count < 255;

  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  int captured = MoveCaptured(move);
  const Bitboard from_to = bit_for_square[from] | bit_for_square[to];
  pos.bitboards[Side][piece] ^= from_to;
  pos.bitboards[Side][0] ^= from_to;
  key ^= piece_keys[Side][piece][from] ^ piece_keys[Side][piece][to];
  const int target_byte = pos.board[to];
  pos.board[from] = 0;
  pos.board[to] = Code(Side, piece);

  switch (piece) {
    case kRook:
      if (status.castle_rights[Side] > 0) {
        if (from == queen_rook_square[Side] && (status.castle_rights[Side] & kQueenSideRight)) {
          status.castle_rights[Side] &= ~kQueenSideRight;
          key ^= castle_keys[Side + 2];
        } else if (from == king_rook_square[Side] && (status.castle_rights[Side] & kKingSideRight)) {
          status.castle_rights[Side] &= ~kKingSideRight;
          key ^= castle_keys[Side];
        }
      }
      break;
    case kKing:
      pos.king_location[Side] = to;
      if (status.castle_rights[Side] > 0) {
        if (status.castle_rights[Side] & kQueenSideRight) key ^= castle_keys[Side + 2];
        if (status.castle_rights[Side] & kKingSideRight) key ^= castle_keys[Side];
        if (to - from == 2 || from - to == 2) {
          status.castle_rights[Side] = i8(-ply);
          int rook_from, rook_to;
          if (to == king_castle_target[Side]) {
            rook_from = king_rook_square[Side];
            rook_to = king_castle_rook_target[Side];
          } else {
            rook_from = queen_rook_square[Side];
            rook_to = queen_castle_rook_target[Side];
          }
          const Bitboard rook_bits = bit_for_square[rook_from] | bit_for_square[rook_to];
          pos.bitboards[Side][kRook] ^= rook_bits;
          pos.bitboards[Side][0] ^= rook_bits;
          key ^= piece_keys[Side][kRook][rook_from] ^ piece_keys[Side][kRook][rook_to];
          pos.board[rook_from] = 0;
          pos.board[rook_to] = Code(Side, kRook);
        } else {
          status.castle_rights[Side] = 0;
        }
      }
      break;
    case kPawn:
      pawn_key ^= piece_keys[Side][kPawn][from] ^ piece_keys[Side][kPawn][to];
      status.fifty_move_count = 0;
      if (captured == kPawn && target_byte == 0) {
        const int victim = to + ep_capture_offset[Side];
        const Bitboard victim_bit = bit_for_square[victim];
        pos.bitboards[Enemy][kPawn] ^= victim_bit;
        pos.bitboards[Enemy][0] ^= victim_bit;
        key ^= piece_keys[Enemy][kPawn][victim];
        pawn_key ^= piece_keys[Enemy][kPawn][victim];
        pos.board[victim] = 0;
        pos.material_balance -= piece_value_pairs[kPawn][Enemy];
        pos.piece_tally[Enemy][kPawn]--;
        pos.TotalAllPieces--;
        captured = 0;
      }
      if (const int promote = MovePromote(move)) {
        const Bitboard to_bit = bit_for_square[to];
        pos.piece_tally[Side][kPawn]--;
        pos.material_balance += piece_value_pairs[promote][Side] - piece_value_pairs[kPawn][Side];
        pos.bitboards[Side][kPawn] ^= to_bit;
        pos.bitboards[Side][promote] |= to_bit;
        key ^= piece_keys[Side][kPawn][to] ^ piece_keys[Side][promote][to];
        pawn_key ^= piece_keys[Side][kPawn][to];
        pos.piece_tally[Side][0] += pawn_unit_values[promote];
        pos.piece_tally[Side][promote]++;
        pos.board[to] = Code(Side, promote);
        if (promote <= kBishop)
          pos.minor_tally[Side]++;
        else
          pos.major_tally[Side] += promote == kQueen ? 2 : 1;
      } else if ((to - from == 16 || from - to == 16) && (ep_neighbours[to] & pos.bitboards[Enemy][kPawn])) {
        status.ep_square = u8(to + ep_capture_offset[Side]);
        key ^= ep_keys[status.ep_square];
      }
      break;
    default:
      break;
  }

  if (captured) {
    const Bitboard clear = mask_without_square[to];
    status.fifty_move_count = 0;
    pos.TotalAllPieces--;
    key ^= piece_keys[Enemy][captured][to];
    pos.bitboards[Enemy][captured] &= clear;
    pos.bitboards[Enemy][0] &= clear;
    pos.material_balance -= piece_value_pairs[captured][Enemy];
    pos.piece_tally[Enemy][captured]--;
    if (captured == kPawn) {
      pawn_key ^= piece_keys[Enemy][kPawn][to];
    } else {
      pos.piece_tally[Enemy][0] -= pawn_unit_values[captured];
      if (captured <= kBishop) {
        pos.minor_tally[Enemy]--;
      } else if (captured == kQueen) {
        pos.major_tally[Enemy] -= 2;
      } else if (captured == kRook) {
        // Both corner tests stay inside the positive-code case: a negative
        // code (castled in the search) has no right bits to clear.
        if (status.castle_rights[Enemy] > 0) {
          if (to == queen_rook_square[Enemy] && (status.castle_rights[Enemy] & kQueenSideRight)) {
            status.castle_rights[Enemy] &= ~kQueenSideRight;
            key ^= castle_keys[Enemy + 2];
          } else if (to == king_rook_square[Enemy] && (status.castle_rights[Enemy] & kKingSideRight)) {
            status.castle_rights[Enemy] &= ~kKingSideRight;
            key ^= castle_keys[Enemy];
          }
        }
        pos.major_tally[Enemy]--;
      }
    }
  }

  block->ply_status[ply + 1] = status;
  pos.hash_key = key;
  pos.pawn_hash_key = pawn_key;
}

template <int Side>
inline void TakeBackMoveFor(SearchBlock* block, int ply, MoveWord move) {
  constexpr int Enemy = Side ^ 1;
  BoardState& pos = block->position;
  pos.hash_key = block->ply_hash_key[ply];
  pos.pawn_hash_key = block->ply_pawn_hash_key[ply];
  block->repetition_fill[Side]--;

  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  int captured = MoveCaptured(move);
  const Bitboard from_to = bit_for_square[from] | bit_for_square[to];
  pos.bitboards[Side][piece] ^= from_to;
  pos.bitboards[Side][0] ^= from_to;
  pos.board[to] = 0;
  pos.board[from] = Code(Side, piece);

  switch (piece) {
    case kPawn:
      if (captured == kPawn && to == block->ply_status[ply].ep_square) {
        const int victim = to + ep_capture_offset[Side];
        const Bitboard victim_bit = bit_for_square[victim];
        pos.bitboards[Enemy][kPawn] |= victim_bit;
        pos.bitboards[Enemy][0] |= victim_bit;
        pos.board[victim] = Code(Enemy, kPawn);
        pos.material_balance += piece_value_pairs[kPawn][Enemy];
        pos.piece_tally[Enemy][kPawn]++;
        pos.TotalAllPieces++;
        captured = 0;
      }
      if (const int promote = MovePromote(move)) {
        const Bitboard clear = mask_without_square[to];
        pos.bitboards[Side][kPawn] &= clear;
        pos.bitboards[Side][0] &= clear;
        pos.bitboards[Side][promote] &= clear;
        pos.material_balance -= piece_value_pairs[promote][Side] - piece_value_pairs[kPawn][Side];
        pos.piece_tally[Side][kPawn]++;
        pos.piece_tally[Side][promote]--;
        pos.piece_tally[Side][0] -= pawn_unit_values[promote];
        if (promote <= kBishop)
          pos.minor_tally[Side]--;
        else
          pos.major_tally[Side] -= promote == kQueen ? 2 : 1;
      }
      break;
    case kKing:
      pos.king_location[Side] = from;
      if (to - from == 2 || from - to == 2) {
        int rook_from, rook_to;
        if (to == king_castle_target[Side]) {
          rook_from = king_rook_square[Side];
          rook_to = king_castle_rook_target[Side];
        } else {
          rook_from = queen_rook_square[Side];
          rook_to = queen_castle_rook_target[Side];
        }
        const Bitboard rook_bits = bit_for_square[rook_from] | bit_for_square[rook_to];
        pos.bitboards[Side][kRook] ^= rook_bits;
        pos.bitboards[Side][0] ^= rook_bits;
        pos.board[rook_to] = 0;
        pos.board[rook_from] = Code(Side, kRook);
      }
      break;
    default:
      break;
  }

  if (captured) {
    const Bitboard to_bit = bit_for_square[to];
    pos.bitboards[Enemy][captured] |= to_bit;
    pos.bitboards[Enemy][0] |= to_bit;
    pos.board[to] = Code(Enemy, captured);
    pos.TotalAllPieces++;
    pos.material_balance += piece_value_pairs[captured][Enemy];
    pos.piece_tally[Enemy][captured]++;
    if (captured != kPawn) {
      pos.piece_tally[Enemy][0] += pawn_unit_values[captured];
      if (captured <= kBishop)
        pos.minor_tally[Enemy]++;
      else
        pos.major_tally[Enemy] += captured == kQueen ? 2 : 1;
    }
  }
}

}  // namespace

void PlayMove(SearchBlock* block, int ply, MoveWord move, int side) {
  if (side)
    PlayMoveFor<kWhite>(block, ply, move);
  else
    PlayMoveFor<kBlack>(block, ply, move);
}

void TakeBackMove(SearchBlock* block, int ply, MoveWord move, int side) {
  if (side)
    TakeBackMoveFor<kWhite>(block, ply, move);
  else
    TakeBackMoveFor<kBlack>(block, ply, move);
}

void PlayMoveAtRoot(SearchBlock* block, MoveWord move, int side) {
  PlayMove(block, 0, move, side);
  PlyStatus& status = block->ply_status[1];
  for (int s = 0; s < 2; ++s)
    if (status.castle_rights[s] < 0) status.castle_rights[s] = 0;
  if (status.fifty_move_count == 0) {
    block->repetition_fill[0] = 0;
    block->repetition_fill[1] = 0;
  }
  // A long reversible game keeps only its newest positions, leaving room
  // for the keys a search appends behind them.
  for (int s = 0; s < 2; ++s) {
    const int excess = block->repetition_fill[s] - kGameRepetitionKeep;
    if (excess > 0) {
      u64* keys = block->repetition_keys[s];
      std::memmove(keys, keys + excess, kGameRepetitionKeep * sizeof(u64));
      block->repetition_fill[s] = kGameRepetitionKeep;
    }
  }
  block->ply_status[0] = status;
}
