// Builders of the square masks, the empty-board geometry and the pawn
// regions.
#include "position/tables.h"

#include <bit>

// Entry 64 stands for no square and holds an empty set, so a square value of 64 can be looked up
// without a test.
u64 bit_for_square[65];
u64 mask_without_square[65];
u64 file_bits[8];
u64 rank_bits[8];
u8 lowest_bit_in_byte[256];
u8 highest_bit_in_byte[256];
u64 rank_neighbours[64];
u64 pawn_support_neighbours[64];

u64 pawn_capture_targets[2][64];
u64 knight_targets[64];
u64 king_targets[64];
u64 ray_east[65];
u64 ray_west[65];
u64 ray_north[65];
u64 ray_south[65];
u64 ray_north_east[65];
u64 ray_north_west[65];
u64 ray_south_east[65];
u64 ray_south_west[65];
u64 bishop_empty_targets[64];
u64 rook_empty_targets[64];
// The square step from the first square toward the second, such as 9 for north-east, or 0 when
// they share no line.
alignas(64) i8 line_direction[64][64];
// Squares strictly between two aligned squares. Neighbours give 0, but unaligned pairs and equal
// squares give all ones, so a test for an empty path fails for them on any occupied board.
alignas(64) u64 between_mask[64][64];

u64 passed_pawn_masks[2][64];
u64 pawn_attack_span[2][64];
u64 adjacent_file_masks[64];
u64 hidden_passer_left[2][8];
u64 hidden_passer_right[2][8];
// The first index is side * 2 + white_to_move, the second the pawn's square.
u64 derived_square_masks[4][64];
// Indexed by two file sets, one bit per file: own passers first, enemy pawns second.
alignas(64) u8 outside_passer_table[256][256];
u64 ep_neighbours[64];

namespace {

bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// The square at the given offset, or no bit when it falls off the board.
u64 BitAt(int file, int rank) { return OnBoard(file, rank) ? bit_for_square[SquareAt(rank, file)] : 0; }

// Squares of the given files and ranks (inclusive ranges, clipped to the board).
u64 Region(int file_from, int file_to, int rank_from, int rank_to) {
  // Out-of-range files and ranks add nothing through BitAt, and a range whose start exceeds its
  // end gives the empty set; callers rely on both at the board edges.
  u64 set = 0;
  for (int rank = rank_from; rank <= rank_to; rank++)
    for (int file = file_from; file <= file_to; file++) set |= BitAt(file, rank);
  return set;
}

// step equals 8 * rank_step + file_step. The ray tables can be written through a const Direction
// because the constness covers the pointer, not what it points to.
struct Direction {
  int step, file_step, rank_step;
  u64* ray;
};
const Direction kDirections[8] = {
    {1, 1, 0, ray_east},        {-1, -1, 0, ray_west},      {8, 0, 1, ray_north},
    {-8, 0, -1, ray_south},     {9, 1, 1, ray_north_east},  {7, -1, 1, ray_north_west},
    {-7, 1, -1, ray_south_east}, {-9, -1, -1, ray_south_west},
};

}  // namespace

// Must run before the other two builders: BitAt reads bit_for_square, and BuildDerivedMasks also
// uses the file, rank, neighbour and byte tables filled here.
void BuildBasicMasks() {
  for (int square = 0; square < 64; square++) {
    bit_for_square[square] = u64(1) << square;
    mask_without_square[square] = ~bit_for_square[square];
  }
  bit_for_square[64] = 0;
  mask_without_square[64] = 0;
  for (int i = 0; i < 8; i++) {
    file_bits[i] = 0x0101010101010101ull << i;
    rank_bits[i] = 0xFFull << (8 * i);
  }
  // 8 is no valid bit index and marks the empty byte; for 20 (bits 2 and 4) the loop below stores
  // 2 and 4.
  lowest_bit_in_byte[0] = highest_bit_in_byte[0] = 8;
  for (int byte = 1; byte < 256; byte++) {
    lowest_bit_in_byte[byte] = u8(std::countr_zero(unsigned(byte)));
    highest_bit_in_byte[byte] = u8(std::bit_width(unsigned(byte)) - 1);
  }
  for (int square = 0; square < 64; square++) {
    const int file = FileOf(square), rank = RankOf(square);
    const bool inner_rank = rank > 0 && rank < 7;
    rank_neighbours[square] = inner_rank ? BitAt(file - 1, rank) | BitAt(file + 1, rank) : 0;
    pawn_support_neighbours[square] = 0;
    // Up to six squares, on both adjacent files from one rank below to one above: d3, d4, d5, f3,
    // f4 and f5 for e4. The first and last ranks stay empty, as no pawn stands there.
    if (inner_rank)
      for (int r = rank - 1; r <= rank + 1; r++)
        pawn_support_neighbours[square] |= BitAt(file - 1, r) | BitAt(file + 1, r);
  }
}

void BuildGeometryTables() {
  static constexpr int kKnightJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  for (int square = 0; square < 64; square++) {
    const int file = FileOf(square), rank = RankOf(square);
    // Filled for the first rank too, where no white pawn stands, because the table is also indexed
    // with a king's square to find the squares from which pawns attack it.
    pawn_capture_targets[kWhite][square] = rank < 7 ? BitAt(file - 1, rank + 1) | BitAt(file + 1, rank + 1) : 0;
    pawn_capture_targets[kBlack][square] = rank > 0 ? BitAt(file - 1, rank - 1) | BitAt(file + 1, rank - 1) : 0;
    knight_targets[square] = 0;
    for (const auto& jump : kKnightJumps) knight_targets[square] |= BitAt(file + jump[0], rank + jump[1]);
    king_targets[square] = 0;
    for (int df = -1; df <= 1; df++)
      for (int dr = -1; dr <= 1; dr++)
        if (df != 0 || dr != 0) king_targets[square] |= BitAt(file + df, rank + dr);
  }

  // Defaults for pairs that share no line; the direction walk below overwrites the aligned ones,
  // each exactly once.
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) {
      line_direction[a][b] = 0;
      between_mask[a][b] = ~u64(0);
    }
  for (const Direction& d : kDirections) {
    d.ray[64] = 0;
    for (int a = 0; a < 64; a++) {
      u64 ray = 0;
      u64 passed = 0;   // squares between a and the current b
      int file = FileOf(a) + d.file_step, rank = RankOf(a) + d.rank_step;
      while (OnBoard(file, rank)) {
        const int b = SquareAt(rank, file);
        line_direction[a][b] = i8(d.step);
        // Stored before b joins passed, so the far square is excluded: from a1 to d1 the mask
        // holds b1 and c1.
        between_mask[a][b] = passed;
        passed |= bit_for_square[b];
        ray |= bit_for_square[b];
        file += d.file_step;
        rank += d.rank_step;
      }
      d.ray[a] = ray;
    }
  }
  // Needs the finished rays, so it follows the direction loop.
  for (int square = 0; square < 64; square++) {
    bishop_empty_targets[square] =
        ray_north_east[square] | ray_north_west[square] | ray_south_east[square] | ray_south_west[square];
    rook_empty_targets[square] = ray_east[square] | ray_west[square] | ray_north[square] | ray_south[square];
  }
}

void BuildDerivedMasks() {
  for (int square = 0; square < 64; square++) {
    const int file = FileOf(square), rank = RankOf(square);
    const bool inner_rank = rank > 0 && rank < 7;
    const u64 adjacent = (file > 0 ? file_bits[file - 1] : 0) | (file < 7 ? file_bits[file + 1] : 0);
    adjacent_file_masks[square] = adjacent;
    // Own file and both neighbours, strictly ahead: d5 to f8 for a white pawn on e4. On the last
    // rank the range is empty.
    passed_pawn_masks[kWhite][square] = Region(file - 1, file + 1, rank + 1, 7);
    passed_pawn_masks[kBlack][square] = Region(file - 1, file + 1, 0, rank - 1);
    // A black pawn attacks downwards, so it reaches the square from above;
    // a white one from below.
    pawn_attack_span[kBlack][square] = inner_rank ? adjacent & Region(0, 7, rank + 1, 7) : 0;
    pawn_attack_span[kWhite][square] = inner_rank ? adjacent & Region(0, 7, 0, rank - 1) : 0;
    // Limited to the fourth and fifth ranks, where double steps end; the neighbours are where a
    // pawn able to capture en passant would stand.
    ep_neighbours[square] = (rank == 3 || rank == 4) ? rank_neighbours[square] : 0;

    // The square of the pawn. Moves to promote count the double step; with
    // the defender to move the pawn is effectively one move further on, so
    // the region widens by one.
    for (int index = 0; index < 4; index++) {
      const int side = index >> 1;
      const int white_to_move = index & 1;
      derived_square_masks[index][square] = 0;
      if (!inner_rank) continue;
      // A white pawn on e6 (rank index 5) has 2 moves left, giving files c to g and ranks 6 to 8.
      // With black to move it becomes 3, giving files b to h and ranks 5 to 8.
      int moves = side == kWhite ? 7 - rank : rank;
      if (moves == 6) moves = 5;
      if (side != white_to_move) moves += 1;
      derived_square_masks[index][square] = side == kWhite ? Region(file - moves, file + moves, 7 - moves, 7)
                                                           : Region(file - moves, file + moves, 0, moves);
    }
  }

  for (int side = 0; side < 2; side++) {
    // The sixth and seventh ranks as each side sees them, which are the third and second for
    // black.
    const u64 ranks = side == kWhite ? rank_bits[5] | rank_bits[6] : rank_bits[2] | rank_bits[1];
    for (int file = 0; file < 8; file++) {
      u64 left = 0, right = 0;
      // Up to two files on each side, without the pawn's own: c and d to the left of e, none to
      // the left of a.
      for (int f = file - 2; f < file; f++)
        if (f >= 0) left |= file_bits[f];
      for (int f = file + 1; f <= file + 2; f++)
        if (f < 8) right |= file_bits[f];
      hidden_passer_left[side][file] = left & ranks;
      hidden_passer_right[side][file] = right & ranks;
    }
  }

  // A passer counts as outside when at least two files separate it from
  // every enemy pawn, on the left or on the right; a lone passer counts once.
  for (int own = 0; own < 256; own++)
    for (int enemy = 0; enemy < 256; enemy++) {
      int count = 0;
      if (own != 0) {
        const int lo = lowest_bit_in_byte[own], hi = highest_bit_in_byte[own];
        const int enemy_lo = lowest_bit_in_byte[enemy], enemy_hi = highest_bit_in_byte[enemy];
        // Own bit 0 against lowest enemy bit 2 gives 0 < 1 and counts; against bit 1 it gives 0 <
        // 0 and does not. An empty enemy set yields 8 from both byte tables, which makes the
        // comparisons meaningless, hence the separate test for it.
        if (lo < enemy_lo - 1 || enemy == 0) count++;
        if (enemy_hi + 1 < hi || enemy == 0) count++;
        // Takes effect only without enemy pawns, since a single file cannot lie both left and
        // right of the same pawns.
        if (lo == hi && count > 1) count = 1;
      }
      outside_passer_table[own][enemy] = u8(count);
    }
}
