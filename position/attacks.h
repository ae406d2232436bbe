// Which men attack a square, and whether a man shields its own king.
#pragma once

#include "position/board.h"
#include "position/tables.h"

struct SearchBlock;

// 1 when a man of side attacks square (InCheck below asks it for a king).
// The cheap sets come first and each slider lookup is gated by its empty-board set, because
// this runs after every move of every search.
inline int SquareAttackedBy(const SearchBlock* block, int square, int side) {
  const BoardState& pos = PositionOf(block);
  const Bitboard* men = pos.bitboards[side];
  if (pawn_capture_targets[side ^ 1][square] & men[kPawn]) return 1;
  if (knight_targets[square] & men[kKnight]) return 1;
  const Bitboard occupied = pos.bitboards[0][0] | pos.bitboards[1][0];
  const Bitboard diagonal = men[kBishop] | men[kQueen];
  if ((bishop_empty_targets[square] & diagonal) && (BishopAttacks(square, occupied) & diagonal)) return 1;
  const Bitboard straight = men[kRook] | men[kQueen];
  if ((rook_empty_targets[square] & straight) && (RookAttacks(square, occupied) & straight)) return 1;
  if (king_targets[square] & men[kKing]) return 1;
  return 0;
}

// 1 when side's king is attacked: side is in check, or, for the side that
// just moved, the move was illegal.
inline int InCheck(const SearchBlock* block, int side) {
  return SquareAttackedBy(block, PositionOf(block).king_location[side], side ^ 1);
}

// The squares of all men of both sides that attack square.
Bitboard SquareAttackers(const SearchBlock* block, int square);

// 1 when the man on square stands on a line between its own king and an
// enemy slider that moves along that line, with nothing else between: it
// cannot leave the line without exposing the king.
int ShieldsOwnKing(const SearchBlock* block, int side, int square);
