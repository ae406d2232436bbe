#include "position/legality.h"

#include "position/attacks.h"
#include "position/castling.h"
#include "position/make_move.h"
#include "position/movegen.h"
#include "position/tables.h"
#include "search/search_block.h"

namespace {

// The man on the target square must be exactly the enemy man the move
// names (none for a non-capture), and kings are never captured.
inline bool TargetFits(const BoardState& pos, int side, int to, int captured) {
  if (captured == kKing) return false;
  return pos.board[to] == (captured ? signed_piece_codes[side ^ 1][captured] : 0);
}

}  // namespace

int IsMovePseudoLegal(const SearchBlock* block, int ply, int side, MoveWord move) {
  const BoardState& pos = block->position;
  const int from = MoveFrom(move), to = MoveTo(move), piece = MovePiece(move), captured = MoveCaptured(move);
  if (piece == kNone || piece > kKing || pos.board[from] != signed_piece_codes[side][piece]) return 0;
  const Bitboard occupied = pos.bitboards[0][0] | pos.bitboards[1][0];
  const int enemy = side ^ 1;

  switch (piece) {
    case kPawn: {
      // The geometry is checked as well: a stored move may come from an
      // unrelated position through a key collision.
      const int forward = side == kWhite ? 8 : -8;
      if (captured == 0) {
        if (to == from + forward) return pos.board[to] == 0;
        const bool start_rank = RankOf(from) == (side == kWhite ? 1 : 6);
        if (start_rank && to == from + 2 * forward) return pos.board[to] == 0 && pos.board[from + forward] == 0;
        return 0;
      }
      if (!(pawn_capture_targets[side][from] & bit_for_square[to])) return 0;
      if (pos.board[to]) return TargetFits(pos, side, to, captured);
      if (captured != kPawn) return 0;
      const int ep = block->ply_status[ply].ep_square;
      return ep != 0 && ep == to && pos.board[to + ep_capture_offset[side]] == signed_piece_codes[enemy][kPawn];
    }
    case kKnight:
      return (knight_targets[from] & bit_for_square[to]) && TargetFits(pos, side, to, captured);
    case kBishop:
    case kRook:
    case kQueen: {
      // between_mask is all ones for squares on no common line, so the path
      // test also rejects pairs no slider could join.
      if (between_mask[from][to] & occupied) return 0;
      const int direction = line_direction[from][to];
      const bool diagonal = direction == 7 || direction == -7 || direction == 9 || direction == -9;
      if (piece == kBishop && !diagonal) return 0;
      if (piece == kRook && diagonal) return 0;
      return TargetFits(pos, side, to, captured);
    }
    default:
      break;
  }

  // The king.
  if (FileOf(to) - FileOf(from) != 2 && FileOf(from) - FileOf(to) != 2)
    return (king_targets[from] & bit_for_square[to]) && TargetFits(pos, side, to, captured);
  const int rights = block->ply_status[ply].castle_rights[side];
  if (rights <= 0 || from != king_home_square[side] || captured) return 0;
  if (to == queen_castle_target[side]) {
    if (!(rights & kQueenSideRight) || (queen_side_path[side] & occupied)) return 0;
    return !SquareAttackedBy(block, queen_side_transit[side][2], enemy) &&
           !SquareAttackedBy(block, queen_side_transit[side][1], enemy) &&
           !SquareAttackedBy(block, from, enemy);
  }
  if (to == king_castle_target[side]) {
    if (!(rights & kKingSideRight) || (king_side_path[side] & occupied)) return 0;
    return !SquareAttackedBy(block, from, enemy) && !SquareAttackedBy(block, king_side_transit[side][1], enemy) &&
           !SquareAttackedBy(block, to, enemy);
  }
  return 0;
}

int IsMoveLegal(SearchBlock* block, int ply, int side, MoveWord move) {
  if (move == 0) return 0;
  block->ply_status[kScratchPly] = block->ply_status[ply];
  MoveWord list[kMaxMovesPerPosition];
  MoveWord* end = ListCaptureMoves(block, kScratchPly, side, list);
  end = ListNonCaptureMoves(block, kScratchPly, side, end);
  for (const MoveWord* m = list; m < end; ++m) {
    if (*m != move) continue;
    PlayMove(block, kScratchPly, move, side);
    const int exposed = InCheck(block, side);
    TakeBackMove(block, kScratchPly, move, side);
    if (!exposed) return 1;
  }
  return 0;
}

int GameEndStatus(int side) {
  SearchBlock* block = search_blocks[0];
  // The game routine keeps ply 1's status equal to ply 0's; a set-up that
  // wrote only ply 0 would otherwise leave stale castling or en passant
  // data behind, and a stale en passant square corrupts the board.
  block->ply_status[1] = block->ply_status[0];
  MoveWord list[kMaxMovesPerPosition];
  MoveWord* end = ListCaptureMoves(block, 1, side, list);
  end = ListNonCaptureMoves(block, 1, side, end);
  for (const MoveWord* m = list; m < end; ++m) {
    PlayMove(block, 1, *m, side);
    const int exposed = InCheck(block, side);
    TakeBackMove(block, 1, *m, side);
    if (!exposed) return 0;
  }
  return InCheck(block, side) ? 2 : 1;
}
