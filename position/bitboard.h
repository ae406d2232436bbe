// Bit helpers on square sets: counting, finding and removing squares.
#pragma once

#include <bit>

#include "position/types.h"

inline int PopCount(Bitboard set) { return std::popcount(set); }

// The lowest square of the set; 64 (no square) for an empty set.
inline int LowestSquare(Bitboard set) { return std::countr_zero(set); }

// The highest square of the set, which must not be empty.
inline int HighestSquare(Bitboard set) { return 63 ^ std::countl_zero(set); }

// Removes the lowest square from a set that is not empty and returns it.
inline int PopLowestSquare(Bitboard& set) {
  const int square = std::countr_zero(set);
  set &= set - 1;
  return square;
}
