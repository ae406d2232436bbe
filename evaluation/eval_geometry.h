// Small square and bit helpers shared by the evaluation terms.
#pragma once

#include <cstdlib>

#include "position/bitboard.h"
#include "position/tables.h"

inline int Distance(int a, int b) {
  const int df = std::abs(FileOf(a) - FileOf(b));
  const int dr = std::abs(RankOf(a) - RankOf(b));
  return df > dr ? df : dr;
}

// Rank as the side sees it: 0 is its own back rank.
inline int RelativeRank(int side, int square) { return side == kWhite ? RankOf(square) : 7 - RankOf(square); }
// The square as the side sees it (white's names): a rank mirror for black.
inline int RelativeSquare(int side, int square) { return side == kWhite ? square : square ^ 56; }
// One step toward the side's last rank.
inline int AheadOf(int side, int square) { return side == kWhite ? square + 8 : square - 8; }
// The side's pawn on the file nearest its last rank.
inline int MostAdvancedSquare(int side, u64 set) { return side == kWhite ? HighestSquare(set) : LowestSquare(set); }
