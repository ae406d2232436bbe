// The bodies of PlayMove and TakeBackMove for a side known at compile
// time, for the hot loops (search, perft) that dispatch on the side once
// per node instead of once per move.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>

#include "position/castling.h"
#include "position/tables.h"
#include "position/zobrist.h"
#include "position/board.h"

// The bodies work on the block's per-ply arrays: a .cpp that includes this
// file includes search/search_block.h first (headers only name the block).

namespace make_move_detail {

// Drops the oldest key of a full repetition list and returns the new fill.
int DropOldestRepetition(SearchBlock* block, int side);

// Board bytes are signed by side: a white man is stored as its kind, a black one as the negative,
// which leaves 0 for an empty square.
constexpr i8 Code(int side, int kind) { return i8(side ? kind : -kind); }

// The ply status is worked on as one register-held word: byte stores into
// a record followed by a whole-record copy stall the store forwarding of
// the processor, and this routine runs at every node.
static_assert(sizeof(PlyStatus) == 4 && offsetof(PlyStatus, ep_square) == 0 &&
              offsetof(PlyStatus, castle_rights) == 1 && offsetof(PlyStatus, fifty_move_count) == 3);
// The shifts below take struct byte n from bit 8n upwards, which holds only where the lowest byte
// of a word comes first in memory.
static_assert(std::endian::native == std::endian::little);
constexpr int kEpShift = 0, kFiftyShift = 24;
// castle_rights[0] is byte 1 and castle_rights[1] is byte 2, hence bit 8 for black and bit 16 for
// white.
constexpr int RightsShift(int side) { return 8 + 8 * side; }

inline u32 LoadStatus(const PlyStatus& status) {
  u32 word;
  std::memcpy(&word, &status, sizeof word);
  return word;
}
inline void StoreStatus(PlyStatus& status, u32 word) { std::memcpy(&status, &word, sizeof word); }
// The cast to i8 restores the sign: a stored byte 0xFB reads as -5, the code of a side that
// castled at ply 5, and not as a set of right bits.
inline int Rights(u32 word, int side) { return i8(word >> RightsShift(side)); }
// Going through u8 keeps a negative code inside its own byte; spilled sign bits would overwrite
// the fields above it, the fifty-move count among them.
inline u32 WithRights(u32 word, int side, int rights) {
  return (word & ~(0xFFu << RightsShift(side))) | (u32(u8(rights)) << RightsShift(side));
}
// Meant for a positive code only: in a negative one the same bits are part of the number, so the
// callers test the sign first.
inline u32 ClearRight(u32 word, int side, int right) { return word & ~(u32(right) << RightsShift(side)); }

}  // namespace make_move_detail

// Makes (takes back) move for Side; the same contract as PlayMove
// (TakeBackMove).
template <int Side>
[[gnu::always_inline]] inline void PlayMoveFor(SearchBlock* block, int ply, MoveWord move) {
  using namespace make_move_detail;
  constexpr int Enemy = Side ^ 1;
  BoardState& pos = block->position;

  // The key of the position before the move goes into the mover's own list. No side-to-move term
  // is toggled in the key here, so it is the split by side that separates equal placements with
  // different sides to move.
  int fill = block->repetition_fill[Side];
  if (fill >= kRepetitionSlots) [[unlikely]]
    fill = DropOldestRepetition(block, Side);
  block->repetition_keys[Side][fill] = pos.hash_key;
  block->repetition_fill[Side] = fill + 1;

  u32 status = LoadStatus(block->ply_status[ply]);
  u64 key = pos.hash_key;
  u64 pawn_key = pos.pawn_hash_key;
  // TakeBackMoveFor copies both keys back from these slots, so it has no need to reverse the
  // single XORs.
  block->ply_hash_key[ply] = key;
  block->ply_pawn_hash_key[ply] = pawn_key;
  // An en passant chance lasts for one move, so its square and its key term go together. 0 can
  // stand for "none" because a1 is not a possible en passant square.
  if (const int ep = (status >> kEpShift) & 0xFF) {
    key ^= ep_keys[ep];
    status &= ~(0xFFu << kEpShift);
  }
  // The count saturates: a long reversible game must not wrap it to zero.
  if ((status >> kFiftyShift) < 255) status += 1u << kFiftyShift;
  // Pawn moves and captures apply this mask after the increment above, so their count ends at 0
  // while the other three status bytes stay as they are.
  const u32 reset_fifty = ~(0xFFu << kFiftyShift);

  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move);
  int captured = MoveCaptured(move);
  const Bitboard from_to = bit_for_square[from] | bit_for_square[to];
  // One XOR clears from and sets to. This relies on the man standing on from and on to being free
  // of the side's own men.
  pos.bitboards[Side][piece] ^= from_to;
  pos.bitboards[Side][0] ^= from_to;
  key ^= piece_keys[Side][piece][from] ^ piece_keys[Side][piece][to];
  // Read before the byte is overwritten: an empty target is what tells en passant from an ordinary
  // pawn capture further down.
  const int target_byte = pos.board[to];
  pos.board[from] = 0;
  pos.board[to] = Code(Side, piece);

  switch (piece) {
    case kRook:
      if (const int rights = Rights(status, Side); rights > 0) {
        if (from == queen_rook_square[Side] && (rights & kQueenSideRight)) {
          status = ClearRight(status, Side, kQueenSideRight);
          // The king-side right has its key at index Side, the queen-side one at Side + 2. The key
          // is touched only while the right exists, since a second XOR would put the term back.
          key ^= castle_keys[Side + 2];
        } else if (from == king_rook_square[Side] && (rights & kKingSideRight)) {
          status = ClearRight(status, Side, kKingSideRight);
          key ^= castle_keys[Side];
        }
      }
      break;
    case kKing:
      pos.king_location[Side] = to;
      // A king move gives up both rights, so the key term of each one still held is removed before
      // the status byte is replaced.
      if (const int rights = Rights(status, Side); rights > 0) {
        if (rights & kQueenSideRight) key ^= castle_keys[Side + 2];
        if (rights & kKingSideRight) key ^= castle_keys[Side];
        if (to - from == 2 || from - to == 2) {
          // The negated ply marks the side as having castled at that ply of the search. Being no
          // longer positive, it makes the later rights tests skip this side. PlayMoveAtRoot turns
          // negative codes into 0.
          status = WithRights(status, Side, -ply);
          int rook_from, rook_to;
          if (to == king_castle_target[Side]) {
            rook_from = king_rook_square[Side];
            rook_to = king_castle_rook_target[Side];
          } else {
            rook_from = queen_rook_square[Side];
            rook_to = queen_castle_rook_target[Side];
          }
          // The king has already been moved by the common code; only the rook is left. White
          // castling king-side moves it from h1 (7) to f1 (5).
          const Bitboard rook_bits = bit_for_square[rook_from] | bit_for_square[rook_to];
          pos.bitboards[Side][kRook] ^= rook_bits;
          pos.bitboards[Side][0] ^= rook_bits;
          key ^= piece_keys[Side][kRook][rook_from] ^ piece_keys[Side][kRook][rook_to];
          pos.board[rook_from] = 0;
          pos.board[rook_to] = Code(Side, kRook);
        } else {
          status = WithRights(status, Side, 0);
        }
      }
      break;
    case kPawn:
      pawn_key ^= piece_keys[Side][kPawn][from] ^ piece_keys[Side][kPawn][to];
      status &= reset_fifty;
      // En passant: a pawn is captured but the target was empty. A white pawn going from e5 (36)
      // to d6 (43) removes the pawn on d5 (35).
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
        // Everything about this capture is done; a value left here would make the general capture
        // code below remove a second man, on to.
        captured = 0;
      }
      if (const int promote = MovePromote(move)) {
        // The common code has put a pawn on to, so it is exchanged for the new man here. The
        // side's set of all men is already right, and the total does not change.
        const Bitboard to_bit = bit_for_square[to];
        pos.piece_tally[Side][kPawn]--;
        pos.material_balance += piece_value_pairs[promote][Side] - piece_value_pairs[kPawn][Side];
        pos.bitboards[Side][kPawn] ^= to_bit;
        pos.bitboards[Side][promote] |= to_bit;
        key ^= piece_keys[Side][kPawn][to] ^ piece_keys[Side][promote][to];
        pawn_key ^= piece_keys[Side][kPawn][to];
        // Entry 0 of the tally sums pawn_unit_values over the men other than pawns, so the
        // vanished pawn needs no subtraction.
        pos.piece_tally[Side][0] += pawn_unit_values[promote];
        pos.piece_tally[Side][promote]++;
        pos.board[to] = Code(Side, promote);
        if (promote <= kBishop)
          pos.minor_tally[Side]++;
        else
          pos.major_tally[Side] += promote == kQueen ? 2 : 1;
      } else if ((to - from == 16 || from - to == 16) && (ep_neighbours[to] & pos.bitboards[Enemy][kPawn])) {
        // The square is recorded only when an enemy pawn stands on one of the ep_neighbours of to.
        // Otherwise e2-e4 leaves the same key as reaching e4 in two single steps, and such
        // positions still compare as equal.
        const int ep = to + ep_capture_offset[Side];
        status |= u32(ep) << kEpShift;
        key ^= ep_keys[ep];
      }
      break;
    default:
      break;
  }

  if (captured) {
    // board[to] already holds the mover's code, so only the enemy's sets, sums and keys are left
    // to correct.
    const Bitboard clear = mask_without_square[to];
    status &= reset_fifty;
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
        if (const int rights = Rights(status, Enemy); rights > 0) {
          // A rook taken on its home corner takes the castling right with it; without this the
          // enemy could later castle with a missing rook.
          if (to == queen_rook_square[Enemy] && (rights & kQueenSideRight)) {
            status = ClearRight(status, Enemy, kQueenSideRight);
            key ^= castle_keys[Enemy + 2];
          } else if (to == king_rook_square[Enemy] && (rights & kKingSideRight)) {
            status = ClearRight(status, Enemy, kKingSideRight);
            key ^= castle_keys[Enemy];
          }
        }
        pos.major_tally[Enemy]--;
      }
    }
  }

  // The result goes to ply + 1. The status of ply stays unchanged, and that is what lets a
  // take-back leave rights, en passant square and count alone.
  StoreStatus(block->ply_status[ply + 1], status);
  pos.hash_key = key;
  pos.pawn_hash_key = pawn_key;
}

// Reverses the board changes from the move word alone and takes the keys from the per-ply arrays.
// Calls must nest, because both the XORs and the repetition fill assume that this move was the
// last one played.
template <int Side>
[[gnu::always_inline]] inline void TakeBackMoveFor(SearchBlock* block, int ply, MoveWord move) {
  using namespace make_move_detail;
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
  // Emptied first; the capture code at the end puts an ordinary victim back, while after en
  // passant the square has to stay empty.
  pos.board[to] = 0;
  pos.board[from] = Code(Side, piece);

  switch (piece) {
    case kPawn:
      // The board no longer shows whether to was empty, so the en passant square of ply decides.
      // No ordinary capture can land there, as that square was empty before the move.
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
        // Playing the promotion had removed the pawn from to, so the XOR above has set that bit in
        // the pawn set again; the mask clears it along with the promoted man.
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
      // Rights need no test here: a king's square number changes by 2 only when castling, and the
      // old rights are still in the status of ply.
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

  // Still set only for ordinary captures, since the en passant case has zeroed it.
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
