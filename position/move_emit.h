// Shared pieces of the move generators: square order by side and the
// writing of move words.
#pragma once

#include <bit>

#include "position/types.h"

namespace movegen {

// Ranks the pawn generators test: the double-step start and promotion ranks.
constexpr Bitboard kRank1 = 0x00000000000000FFull;
constexpr Bitboard kRank2 = 0x000000000000FF00ull;
constexpr Bitboard kRank7 = 0x00FF000000000000ull;
constexpr Bitboard kRank8 = 0xFF00000000000000ull;

// The next square of a set in the side's generation order: white from the
// highest square down, black from the lowest up. The set must not be empty.
template <int Side>
inline int TakeSquare(Bitboard& set) {
  if constexpr (Side == kWhite) {
    const int square = 63 ^ std::countl_zero(set);
    set ^= Bitboard(1) << square;
    return square;
  } else {
    const int square = std::countr_zero(set);
    set &= set - 1;
    return square;
  }
}

// The kind of an enemy man from its board byte.
template <int Side>
inline int EnemyKind(i8 byte) {
  return Side == kWhite ? -byte : byte;
}

constexpr u32 MoveBase(int from, int piece) { return u32(from) | (u32(piece) << 12); }
constexpr u32 MoveTail(int to, int captured, int promote = 0) {
  return (u32(to) << 6) | (u32(captured) << 15) | (u32(promote) << 18);
}

// Appends the moves of one man from base to every square of targets,
// reading the captured kind from the board.
template <int Side>
inline MoveWord* EmitTargets(MoveWord* list, u32 base, Bitboard targets, const i8* board) {
  while (targets) {
    const int to = TakeSquare<Side>(targets);
    *list++ = base | MoveTail(to, EnemyKind<Side>(board[to]));
  }
  return list;
}

// Appends moves to empty squares.
template <int Side>
inline MoveWord* EmitQuiet(MoveWord* list, u32 base, Bitboard targets) {
  while (targets) {
    const int to = TakeSquare<Side>(targets);
    *list++ = base | (u32(to) << 6);
  }
  return list;
}

}  // namespace movegen
