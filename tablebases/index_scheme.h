// How a tablebase position becomes an entry number: the square lists the
// probe hands over, the board symmetries, the king-pair numbers, the classes
// of squares a man may stand on, the dense group ranks and the en passant
// codes that every table's index function is built from.
#pragma once

#include <array>

#include "position/types.h"

// One side's men in table order: 0-2 pawns, 3-5 knights, 6-8 bishops,
// 9-11 rooks, 12-14 queens, 15 the king; within a kind highest square first.
// Slots beyond a kind's count are never read.
struct TbSquareList {
  i32 square[16];
};

constexpr int kTbKingSlot = 15;
// First slot of a kind 1 (pawn) .. 5 (queen).
constexpr int TbKindSlot(int kind) { return (kind - 1) * 3; }

// first: the first-named side's list; second: the other side's; ep_square:
// the square a capturing pawn moves to, or 127; colours_inverted: 1 when the
// first-named side is black on the board.
using TablebaseIndexFn = u64 (*)(const TbSquareList& first, const TbSquareList& second,
                                 int ep_square, int colours_inverted);

constexpr int kNoEpSquare = 127;

// Board symmetries (XOR masks and lookups over squares a1 = 0 .. h8 = 63).
using TbSquareTable = std::array<u8, 64>;
extern const TbSquareTable file_mirror_mask;
extern const std::array<u8, 2> rank_flip_mask;
extern const TbSquareTable octant_mirror_mask;
extern const TbSquareTable diagonal_transpose;
extern const TbSquareTable king_triangle;
extern const TbSquareTable off_diagonal;
extern const TbSquareTable file_ge_rank;

// King pairs, indexed [king to move][other king]; kNoKingPair where the
// scheme holds no such pair.
constexpr int kNoKingPair = 4000;
using KingPairTable = std::array<std::array<i16, 64>, 64>;
extern const KingPairTable pawn_king_pairs;
extern const KingPairTable pawnless_king_pairs;

enum KingPairScheme : int { kPawnScheme = 0, kPawnlessScheme = 1 };
constexpr int king_pair_count[2] = {1806, 462};
inline const KingPairTable& KingPairs(int scheme) {
  return scheme == kPawnScheme ? pawn_king_pairs : pawnless_king_pairs;
}

// Man classes: on which squares a man may stand relative to the king of the
// side not to move. Class 0 holds that side's own pawns, which may check.
enum ManClass : int {
  kFreePawnClass = 0,
  kPawnClass = 1,
  kKnightClass = 2,
  kBishopClass = 3,
  kRookClass = 4,
  kQueenClass = 5
};
constexpr int kExcludedSquare = 255;

// [class][reference king][square]: allowed squares below, or 255.
extern u8 class_square_ordinal[6][64][64];
extern u8 class_square_count[6][64];

// The placements of one group's men for every king pair of a scheme.
struct GroupOffsetTable {
  i32 offsets[1806];
  i32 total;
  bool built;
};

// classes: one to three man classes in any order. Null when the scheme has
// no such combination (pawns with 462 pairs, class 0 mixed with others).
const GroupOffsetTable* FindGroupOffsets(int scheme, const int* classes, int count);

// Fills the class and offset tables; only the first call does the work.
// Every index function needs them.
void BuildTablebaseIndexTables();

// Combinatorial rank of one to three like men whose values ascend.
constexpr u64 Choose(int n, int k) {
  if (k < 0 || n < k) return 0;
  u64 result = 1;
  for (int i = 0; i < k; ++i) result = result * u64(n - i) / u64(i + 1);
  return result;
}

// Rank of the kings and a group of up to three men (squares as given, after
// the XOR with 56 when flipped): the group's offset for the king pair plus
// the men's corrected class ranks combined, like men first, then single men
// in descending class.
u32 ComputeGroupRank(int scheme, int flipped, int king, const int* squares, const int* classes,
                     int count, int reference);
// The same with the group's offset table already looked up (null for an
// empty group).
u32 ComputeGroupRankIn(const GroupOffsetTable* table, int scheme, int flipped, int king,
                       const int* squares, const int* classes, int count, int reference);

// En passant codes (0-615) of positions with three pawns, from normalised
// squares with the first-named side moving up; see the index functions.
// Side 0 to move: the first side's capturer and extra pawn, the pushed pawn.
u32 ComputeEpPairIndex1(int first_pawn_a, int first_pawn_b, int second_pawn, int ep_square);
// Side 1 to move: the first side's pawns ascending, the capturer.
u32 ComputeEpPairIndex2(int first_pawn_low, int first_pawn_high, int capturer, int ep_square);
// Side 0 to move: the capturer, the second side's pushed and extra pawns.
u32 ComputeEpPairIndex3(int capturer, int second_pawn_a, int second_pawn_b, int ep_square);
// Side 1 to move: the second side's capturer and extra pawn; the pushed pawn
// stands on ep_square + 8, so the first argument is not read.
u32 ComputeEpPairIndex4(int unused, int second_pawn_a, int second_pawn_b, int ep_square);

// 0-6 when the capturer stands on the file above the en passant square,
// 7-13 when on the file below.
constexpr u32 EpCaptureCode(int capturer, int ep_square) {
  return FileOf(capturer) > FileOf(ep_square) ? u32(FileOf(capturer) - 1)
                                              : u32(FileOf(capturer) + 7);
}
