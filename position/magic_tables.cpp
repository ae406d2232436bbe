// Filling the magic slider attack tables from plain ray walks.
#include "position/tables.h"

#include "position/bitboard.h"

alignas(64) u64 bishop_attack_table[5248];
alignas(64) u64 rook_attack_table[102400];

namespace {

struct Step {
  int file_step, rank_step;
};
constexpr Step kDiagonalSteps[4] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
constexpr Step kStraightSteps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Works on file and rank coordinates so that it needs none of the other
// tables: the magic tables are built before them.
u64 WalkRays(int square, u64 occupancy, const Step (&steps)[4]) {
  u64 attacks = 0;
  for (const Step& step : steps) {
    int file = FileOf(square) + step.file_step;
    int rank = RankOf(square) + step.rank_step;
    while (file >= 0 && file < 8 && rank >= 0 && rank < 8) {
      const u64 bit = u64(1) << SquareAt(rank, file);
      attacks |= bit;
      if (occupancy & bit) break;
      file += step.file_step;
      rank += step.rank_step;
    }
  }
  return attacks;
}

// Stores the attacks of every subset of the square's occupancy mask at the
// subset's magic index. Bit j of the counter occupies the j-th lowest
// square of the mask.
void FillSlice(int square, u64 mask, u64 multiplier, int shift, u64* slice, u64 (*walk)(int, u64)) {
  int mask_squares[12];
  int count = 0;
  for (u64 rest = mask; rest;) mask_squares[count++] = PopLowestSquare(rest);
  for (u32 counter = 0; counter < (u32(1) << count); counter++) {
    u64 occupancy = 0;
    for (int j = 0; j < count; j++)
      if (counter & (u32(1) << j)) occupancy |= u64(1) << mask_squares[j];
    slice[(occupancy * multiplier) >> shift] = walk(square, occupancy);
  }
}

}  // namespace

u64 DiagonalAttacksByRayWalk(int square, u64 occupancy) { return WalkRays(square, occupancy, kDiagonalSteps); }

u64 StraightAttacksByRayWalk(int square, u64 occupancy) { return WalkRays(square, occupancy, kStraightSteps); }

void BuildMagicAttackTables() {
  for (int square = 0; square < 64; square++) {
    FillSlice(square, bishop_occupancy_mask[square], bishop_multipliers[square], bishop_index_shift[square],
              bishop_table_slice[square], DiagonalAttacksByRayWalk);
    FillSlice(square, rook_occupancy_mask[square], rook_multipliers[square], rook_index_shift[square],
              rook_table_slice[square], StraightAttacksByRayWalk);
  }
}
