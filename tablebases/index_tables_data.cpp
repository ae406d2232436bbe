// The fixed symmetry and king-pair tables of the tablebase index scheme,
// computed by the compiler from the rules that define them.
#include "tablebases/index_scheme.h"

namespace {

constexpr bool KingsTouch(int a, int b) {
  int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
  return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

constexpr bool InKingTriangle(int s) { return FileOf(s) <= 3 && RankOf(s) <= FileOf(s); }

template <typename F>
constexpr TbSquareTable SquareTable(F rule) {
  TbSquareTable table{};
  for (int s = 0; s < 64; ++s) table[s] = u8(rule(s));
  return table;
}

// Numbers the pairs that pass `keep` in ascending order of the first king's
// square, then of the second's; touching kings never form a pair.
template <typename F>
constexpr KingPairTable PairTable(F keep) {
  KingPairTable table{};
  int next = 0;
  for (int k = 0; k < 64; ++k)
    for (int r = 0; r < 64; ++r)
      table[k][r] = KingsTouch(k, r) || !keep(k, r) ? i16(kNoKingPair) : i16(next++);
  return table;
}

}  // namespace

constinit const TbSquareTable file_mirror_mask =
    SquareTable([](int s) { return FileOf(s) >= 4 ? 7 : 0; });
constinit const std::array<u8, 2> rank_flip_mask = {0, 56};
constinit const TbSquareTable octant_mirror_mask =
    SquareTable([](int s) { return (FileOf(s) >= 4 ? 7 : 0) | (RankOf(s) >= 4 ? 56 : 0); });
constinit const TbSquareTable diagonal_transpose =
    SquareTable([](int s) { return FileOf(s) * 8 + RankOf(s); });
constinit const TbSquareTable king_triangle =
    SquareTable([](int s) { return InKingTriangle(s) ? 1 : 0; });
constinit const TbSquareTable off_diagonal =
    SquareTable([](int s) { return FileOf(s) != RankOf(s) ? 1 : 0; });
constinit const TbSquareTable file_ge_rank =
    SquareTable([](int s) { return FileOf(s) >= RankOf(s) ? 1 : 0; });

constinit const KingPairTable pawn_king_pairs =
    PairTable([](int k, int) { return FileOf(k) <= 3; });
// With the moving king on the a1-d4 diagonal only the other king's lower
// half (file >= rank) is kept.
constinit const KingPairTable pawnless_king_pairs = PairTable([](int k, int r) {
  return InKingTriangle(k) && (FileOf(k) != RankOf(k) || FileOf(r) >= RankOf(r));
});
