/*
 * Checks the bit helpers and the precomputed board tables against answers obtained another way:
 * squares written by name, rectangles between two corners, and plain walks along the rays. Square,
 * Squares and Box turn readable names into the numbers and sets being compared. The ray-walk
 * functions are first pinned by a few cases spelled out by hand, then serve as the reference for
 * the magic lookups, the empty-board targets and the between masks. The BitHelpers, MagicData and
 * RayWalk tests call no builder, while the tests on the Tables fixture rely on its four builders
 * having run before them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <random>
#include <sstream>
#include <string>

#include "position/bitboard.h"
#include "position/tables.h"

namespace {

// Expects a lower-case file letter and then a rank digit; nothing is checked. With a1 as 0 and h8
// as 63, "e4" is rank 3, file 4, so 3 * 8 + 4 = 28.
int Square(const std::string& name) { return SquareAt(name[1] - '1', name[0] - 'a'); }

// "a1 c3 h8" -> the set of those squares.
u64 Squares(const std::string& names) {
  // Reading with >> skips any run of spaces, so the names need only be separated. An empty string
  // yields the empty set, and a repeated name changes nothing because the bits are ORed.
  std::istringstream in(names);
  std::string name;
  u64 set = 0;
  while (in >> name) set |= u64(1) << Square(name);
  return set;
}

// The rectangle spanned by two corner squares, "a1", "c3" -> a1-c3.
u64 Box(const std::string& from, const std::string& to) {
  // The corners may come in either order, since both loops run from the smaller to the larger
  // coordinate. Both ends are included: a1 and c3 give nine squares, and equal corners give one.
  const int f0 = Square(from), f1 = Square(to);
  u64 set = 0;
  for (int rank = std::min(RankOf(f0), RankOf(f1)); rank <= std::max(RankOf(f0), RankOf(f1)); rank++)
    for (int file = std::min(FileOf(f0), FileOf(f1)); file <= std::max(FileOf(f0), FileOf(f1)); file++)
      set |= u64(1) << SquareAt(rank, file);
  return set;
}

class Tables : public ::testing::Test {
 protected:
  // GoogleTest runs this once before the first test of the suite, not before each test. The tables
  // are globals, so the tests share them and must leave them as built.
  static void SetUpTestSuite() {
    BuildMagicAttackTables();
    BuildBasicMasks();
    BuildGeometryTables();
    BuildDerivedMasks();
  }
};

TEST(BitHelpers, CountFindAndPop) {
  EXPECT_EQ(PopCount(0), 0);
  EXPECT_EQ(PopCount(~u64(0)), 64);
  // An empty set gives 64, one past h8. NoSquareEntriesAreEmpty checks that the tables have a
  // matching entry 64, so this result can be used as an index there without a branch.
  EXPECT_EQ(LowestSquare(0), 64);
  EXPECT_EQ(LowestSquare(Squares("c3 h8")), Square("c3"));
  EXPECT_EQ(HighestSquare(Squares("c3 h8")), 63);
  EXPECT_EQ(HighestSquare(1), 0);
  u64 set = Squares("a1 e4 h8");
  // The argument is changed in place: each call returns the lowest member and removes it, so the
  // three calls give 0, 28 and 63 and leave the set empty.
  EXPECT_EQ(PopLowestSquare(set), 0);
  EXPECT_EQ(PopLowestSquare(set), Square("e4"));
  EXPECT_EQ(PopLowestSquare(set), 63);
  EXPECT_EQ(set, 0u);
}

// ---- Magic data and lookups ----

// Blockers: each ray from the square without its last (edge) square.
u64 ExpectedOccupancyMask(int square, bool diagonal) {
  // The first group holds the rook steps and the second the bishop steps, chosen by using the bool
  // as an index. Each pair is the file step, then the rank step.
  static constexpr int kSteps[2][4][2] = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}, {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}};
  u64 mask = 0;
  for (const auto& step : kSteps[diagonal]) {
    int file = FileOf(square) + step[0], rank = RankOf(square) + step[1];
    // The test looks one step beyond the current square, so a square is added only if the ray
    // continues past it. From a1 a rook gets b1 to g1 and a2 to a7, twelve squares. A ray that
    // starts off the board fails the same test and adds nothing.
    while (file + step[0] >= 0 && file + step[0] < 8 && rank + step[1] >= 0 && rank + step[1] < 8) {
      mask |= u64(1) << SquareAt(rank, file);
      file += step[0];
      rank += step[1];
    }
  }
  return mask;
}

TEST(MagicData, OccupancyMasksAreTheInnerRays) {
  for (int square = 0; square < 64; square++) {
    // The edge square of a ray is left out because a man there cannot hide anything behind it: the
    // slider reaches that square either way.
    EXPECT_EQ(bishop_occupancy_mask[square], ExpectedOccupancyMask(square, true)) << square;
    EXPECT_EQ(rook_occupancy_mask[square], ExpectedOccupancyMask(square, false)) << square;
  }
}

TEST(MagicData, IndexBitsMatchMasksExceptTheFourNarrowRookSquares) {
  for (int square = 0; square < 64; square++) {
    // The shift keeps the top bits of a 64-bit product, so 64 minus the shift is the number of
    // index bits. A bishop needs one per possible blocker, from 5 to 9, hence shifts of 59 down to
    // 55.
    EXPECT_EQ(64 - bishop_index_shift[square], PopCount(bishop_occupancy_mask[square])) << square;
    // These four squares use one index bit fewer than they have blockers. On a8 there are 12
    // blockers but 11 index bits, so 4096 occupancies share 2048 slots. That works only if
    // occupancies falling on one slot have the same attacks, which MagicLookupsAgreeWithRayWalks
    // checks for every subset.
    const int narrow = (square == Square("a8") || square == Square("b8") || square == Square("c8") ||
                        square == Square("h8"));
    EXPECT_EQ(64 - rook_index_shift[square], PopCount(rook_occupancy_mask[square]) - narrow) << square;
    EXPECT_GE(bishop_index_shift[square], 55);
    EXPECT_LE(bishop_index_shift[square], 59);
    EXPECT_GE(rook_index_shift[square], 52);
    EXPECT_LE(rook_index_shift[square], 54);
  }
}

TEST(MagicData, BishopSlicesArePackedWithoutGaps) {
  long next = 0;
  for (int square = 0; square < 64; square++) {
    EXPECT_EQ(bishop_table_slice[square] - bishop_attack_table, next) << square;
    // Each slice must begin exactly where the previous one ended. The total is 4 corners of 64
    // entries, 44 squares of 32, 12 of 128 and 4 of 512: 256 + 1408 + 1536 + 2048 = 5248.
    next += long(1) << (64 - bishop_index_shift[square]);
  }
  EXPECT_EQ(next, 5248);
}

TEST(MagicData, RookSlicesStayDisjointInsideTheTable) {
  // Two totals are kept because rook slices may have gaps between them: used adds up the slice
  // lengths, while end is the offset just past the latest slice.
  long used = 0, end = 0;
  for (int square = 0; square < 64; square++) {
    const long start = rook_table_slice[square] - rook_attack_table;
    EXPECT_GE(start, end) << square;   // in square order, no overlap
    end = start + (long(1) << (64 - rook_index_shift[square]));
    used += end - start;
  }
  // One slot per blocker set would take 102400 entries. The narrow squares save 2048 on a8, 1024
  // each on b8 and c8 and 2048 on h8, leaving 96256. The end at 100352 is 4096 higher, which is
  // the total of the gaps.
  EXPECT_EQ(used, 96256);
  EXPECT_EQ(end, 100352);
  EXPECT_LE(end, long(sizeof(rook_attack_table) / sizeof(u64)));
}

TEST(RayWalk, StopsAtTheFirstBlockerWhateverItsColour) {
  EXPECT_EQ(StraightAttacksByRayWalk(Square("a1"), Squares("a4")), Squares("a2 a3 a4 b1 c1 d1 e1 f1 g1 h1"));
  // The man on d4 itself is ignored, e5 is on no straight line from d4, and h4 is hidden behind
  // g4. The blocking squares d5, b4, d2 and g4 are part of the result, so callers must mask out
  // their own men.
  EXPECT_EQ(StraightAttacksByRayWalk(Square("d4"), Squares("d4 d5 b4 d2 g4 h4 e5")),
            Squares("d5 c4 b4 d3 d2 e4 f4 g4"));
  // The man on d2 stops the walk, so e3 behind it does not appear.
  EXPECT_EQ(DiagonalAttacksByRayWalk(Square("c1"), Squares("e3 b2 d2")), Squares("b2 d2"));
  EXPECT_EQ(DiagonalAttacksByRayWalk(Square("h8"), 0), Squares("a1 b2 c3 d4 e5 f6 g7"));
  EXPECT_EQ(StraightAttacksByRayWalk(Square("e4"), ~u64(0)), Squares("e3 e5 d4 f4"));
}

TEST_F(Tables, RookOnA1WithBlockerOnA4) {
  EXPECT_EQ(RookAttacks(Square("a1"), Squares("a4")), Squares("a2 a3 a4 b1 c1 d1 e1 f1 g1 h1"));
}

// Every subset of every occupancy mask, with random men outside the mask
// that the lookup must ignore, plus random whole-board occupancies.
TEST_F(Tables, MagicLookupsAgreeWithRayWalks) {
  // The fixed seed gives the same boards on every run, so a failure can be repeated.
  std::mt19937_64 random(20240601);
  for (int square = 0; square < 64; square++) {
    for (int pass = 0; pass < 2; pass++) {
      const bool bishop = pass == 0;
      const u64 mask = bishop ? bishop_occupancy_mask[square] : rook_occupancy_mask[square];
      u64 subset = 0;
      // The loop must test at the end, because the empty subset is both the first one tried and
      // the sign that all have been seen.
      do {
        // The random men fall on squares outside the mask, including the slider's own square and
        // the edges. A lookup that forgot to mask the occupancy would read a wrong slot.
        const u64 occupancy = subset | (random() & ~mask);
        const u64 expected = bishop ? DiagonalAttacksByRayWalk(square, occupancy)
                                    : StraightAttacksByRayWalk(square, occupancy);
        ASSERT_EQ(bishop ? BishopAttacks(square, occupancy) : RookAttacks(square, occupancy), expected)
            << (bishop ? "bishop " : "rook ") << square << " occupancy " << std::hex << occupancy;
        // Steps to the next subset of the mask by letting the borrow run through the bits outside
        // it. With mask 101 in binary the values are 000, 001, 100, 101 and then 000 again.
        subset = (subset - mask) & mask;
      } while (subset != 0);
    }
    for (int i = 0; i < 3000; i++) {
      // Sparse to dense boards.
      u64 occupancy = random();
      // One random word has about 32 men. One further AND leaves about 16, two leave about 8, and
      // every third board stays dense.
      if (i % 3 == 0) occupancy &= random();
      if (i % 3 == 1) occupancy &= random() & random();
      const u64 straight = StraightAttacksByRayWalk(square, occupancy);
      const u64 diagonal = DiagonalAttacksByRayWalk(square, occupancy);
      ASSERT_EQ(RookAttacks(square, occupancy), straight) << square << std::hex << " " << occupancy;
      ASSERT_EQ(BishopAttacks(square, occupancy), diagonal) << square << std::hex << " " << occupancy;
      ASSERT_EQ(QueenAttacks(square, occupancy), straight | diagonal) << square;
    }
  }
}

// Other tests build the tables again; doing so must not disturb them.
TEST_F(Tables, RebuildingLeavesTheTablesUnchanged) {
  // Holds the address and byte size of a live table. The sizes come from sizeof on the arrays
  // themselves; on a pointer it would give only the pointer's size and compare a few bytes.
  struct Region {
    const void* data;
    size_t size;
  } regions[] = {{rook_attack_table, sizeof rook_attack_table}, {bishop_attack_table, sizeof bishop_attack_table},
                 {mask_without_square, sizeof mask_without_square}, {between_mask, sizeof between_mask},
                 {line_direction, sizeof line_direction},      {ray_north_east, sizeof ray_north_east},
                 {derived_square_masks, sizeof derived_square_masks}, {outside_passer_table, sizeof outside_passer_table}};
  std::vector<std::vector<char>> before;
  // The bytes are copied before the builders run again, since those write into the same memory. A
  // builder that adds to old contents instead of starting afresh would show up as a difference.
  for (const Region& r : regions) before.emplace_back((const char*)r.data, (const char*)r.data + r.size);
  BuildMagicAttackTables();
  BuildBasicMasks();
  BuildGeometryTables();
  BuildDerivedMasks();
  for (size_t i = 0; i < std::size(regions); i++)
    EXPECT_EQ(std::memcmp(before[i].data(), regions[i].data, regions[i].size), 0) << i;
}

// ---- Squares, files, ranks and bytes ----

TEST_F(Tables, NoSquareEntriesAreEmpty) {
  EXPECT_EQ(bit_for_square[64], 0u);
  // Entry 64 is empty, not all ones. ANDing a set with it therefore clears the whole set, so code
  // that removes a square which may be 64 must not expect the set to stay as it was.
  EXPECT_EQ(mask_without_square[64], 0u);
  EXPECT_EQ(~u64(0) & mask_without_square[64], 0u);
  for (const u64* ray : {ray_east, ray_west, ray_north, ray_south, ray_north_east, ray_north_west, ray_south_east,
                         ray_south_west})
    EXPECT_EQ(ray[64], 0u);
  for (int square = 0; square < 64; square++) {
    EXPECT_EQ(bit_for_square[square], u64(1) << square);
    EXPECT_EQ(mask_without_square[square], ~(u64(1) << square));
  }
}

TEST_F(Tables, FilesRanksAndFixedMasks) {
  EXPECT_EQ(file_bits[0], Box("a1", "a8"));
  EXPECT_EQ(file_bits[7], Box("h1", "h8"));
  EXPECT_EQ(rank_bits[0], Box("a1", "h1"));
  EXPECT_EQ(rank_bits[5], Box("a6", "h6"));
  EXPECT_EQ(files_a_to_c, Box("a1", "c8"));
  EXPECT_EQ(files_a_to_d, Box("a1", "d8"));
  EXPECT_EQ(files_e_to_h, Box("e1", "h8"));
  EXPECT_EQ(files_f_to_h, Box("f1", "h8"));
  EXPECT_EQ(not_file_a_mask, ~file_bits[0]);
  EXPECT_EQ(not_file_h_mask, ~file_bits[7]);
  EXPECT_EQ(rank_3_mask, rank_bits[2]);
  EXPECT_EQ(rank_6_mask, rank_bits[5]);
  EXPECT_EQ(inner_files_mask, Box("b1", "g8"));
  EXPECT_EQ(inner_board_mask, Box("b2", "g7"));
  // Clears the low 17 bits, 0 to 16, and bits 59 and 60, and keeps all others.
  EXPECT_EQ(trans_scrub_mask, ~((u64(1) << 17) - 1) & ~(u64(3) << 59));
  for (int square = 0; square < 64; square++) {
    const bool dark = (FileOf(square) + RankOf(square)) % 2 == 0;   // a1 is dark
    EXPECT_EQ((square_colour_mask >> square) & 1, u64(dark)) << square;
  }
}

TEST_F(Tables, ByteBitIndexes) {
  // A zero byte has no bit to report and gives 8, one past the last valid index 7. Callers must
  // test for it before using the result as a file.
  EXPECT_EQ(lowest_bit_in_byte[0], 8);
  EXPECT_EQ(highest_bit_in_byte[0], 8);
  EXPECT_EQ(lowest_bit_in_byte[1], 0);
  EXPECT_EQ(highest_bit_in_byte[1], 0);
  EXPECT_EQ(lowest_bit_in_byte[0x80], 7);
  EXPECT_EQ(highest_bit_in_byte[0xFF], 7);
  EXPECT_EQ(lowest_bit_in_byte[0x18], 3);
  EXPECT_EQ(highest_bit_in_byte[0x18], 4);
  // Starts at 1 because zero has no set bit. The three checks fix both answers: the low index
  // names a set bit, nothing is set below it, and shifting by the high index leaves exactly 1.
  for (int byte = 1; byte < 256; byte++) {
    EXPECT_TRUE(byte & (1 << lowest_bit_in_byte[byte]));
    EXPECT_EQ(byte & ((1 << lowest_bit_in_byte[byte]) - 1), 0);
    EXPECT_EQ(byte >> highest_bit_in_byte[byte], 1);
  }
}

TEST_F(Tables, RankAndSupportNeighbours) {
  EXPECT_EQ(rank_neighbours[Square("e4")], Squares("d4 f4"));
  EXPECT_EQ(rank_neighbours[Square("a2")], Squares("b2"));
  EXPECT_EQ(rank_neighbours[Square("h7")], Squares("g7"));
  // Covers the files on both sides, from one rank behind to one rank ahead. From a2 this still
  // includes b1; only entries for squares on the first and last ranks are empty.
  EXPECT_EQ(pawn_support_neighbours[Square("e4")], Squares("d3 d4 d5 f3 f4 f5"));
  EXPECT_EQ(pawn_support_neighbours[Square("a2")], Squares("b1 b2 b3"));
  EXPECT_EQ(pawn_support_neighbours[Square("h7")], Squares("g6 g7 g8"));
  for (int file = 0; file < 8; file++)
    for (int rank : {0, 7}) {
      EXPECT_EQ(rank_neighbours[SquareAt(rank, file)], 0u);
      EXPECT_EQ(pawn_support_neighbours[SquareAt(rank, file)], 0u);
    }
}

// ---- Empty-board targets and rays ----

TEST_F(Tables, PawnCaptureTargets) {
  EXPECT_EQ(pawn_capture_targets[kWhite][Square("e2")], Squares("d3 f3"));
  EXPECT_EQ(pawn_capture_targets[kWhite][Square("a7")], Squares("b8"));
  EXPECT_EQ(pawn_capture_targets[kWhite][Square("a1")], Squares("b2"));   // kept for the backwards use
  EXPECT_EQ(pawn_capture_targets[kWhite][Square("e8")], 0u);
  EXPECT_EQ(pawn_capture_targets[kBlack][Square("e7")], Squares("d6 f6"));
  EXPECT_EQ(pawn_capture_targets[kBlack][Square("h2")], Squares("g1"));
  EXPECT_EQ(pawn_capture_targets[kBlack][Square("h8")], Squares("g7"));   // kept for the backwards use
  EXPECT_EQ(pawn_capture_targets[kBlack][Square("e1")], 0u);
}

// The pawns of side s attacking q are pawn_capture_targets[s ^ 1][q] & pawns.
TEST_F(Tables, PawnCaptureTargetsServeBackwards) {
  for (int side = 0; side < 2; side++)
    for (int pawn = 0; pawn < 64; pawn++)
      for (int target = 0; target < 64; target++)
        ASSERT_EQ((pawn_capture_targets[side][pawn] >> target) & 1,
                  (pawn_capture_targets[side ^ 1][target] >> pawn) & 1)
            << side << " " << pawn << " " << target;
  // Which of the white pawns on d4, f2 and h5 hit e3, e5 and g3.
  const u64 white_pawns = Squares("d4 f2 h5");
  // A black pawn on e3 would capture on d2 and f2, and of the white pawns only f2 is there. So f2
  // is the one that attacks e3.
  EXPECT_EQ(pawn_capture_targets[kBlack][Square("e3")] & white_pawns, Squares("f2"));
  EXPECT_EQ(pawn_capture_targets[kBlack][Square("e5")] & white_pawns, Squares("d4"));
  EXPECT_EQ(pawn_capture_targets[kBlack][Square("g3")] & white_pawns, Squares("f2"));
}

TEST_F(Tables, KnightAndKingTargets) {
  EXPECT_EQ(knight_targets[Square("a1")], Squares("b3 c2"));
  EXPECT_EQ(knight_targets[Square("g1")], Squares("e2 f3 h3"));
  EXPECT_EQ(knight_targets[Square("e4")], Squares("d2 f2 c3 g3 c5 g5 d6 f6"));
  EXPECT_EQ(knight_targets[Square("h8")], Squares("g6 f7"));
  EXPECT_EQ(king_targets[Square("a1")], Squares("a2 b1 b2"));
  EXPECT_EQ(king_targets[Square("e4")], Squares("d3 e3 f3 d4 f4 d5 e5 f5"));
  EXPECT_EQ(king_targets[Square("h5")], Squares("g4 h4 g5 g6 h6"));
  int knight_moves = 0, king_moves = 0;
  for (int square = 0; square < 64; square++) {
    knight_moves += PopCount(knight_targets[square]);
    king_moves += PopCount(king_targets[square]);
  }
  // By number of targets: 4 squares with 2, 8 with 3, 20 with 4, 16 with 6 and 16 with 8 add up to
  // 336. For the king, 4 corners with 3, 24 edge squares with 5 and 36 inner squares with 8 make
  // 420.
  EXPECT_EQ(knight_moves, 336);   // no wrap-around jumps anywhere
  EXPECT_EQ(king_moves, 420);
}

TEST_F(Tables, RaysStopAtTheEdge) {
  EXPECT_EQ(ray_north_east[Square("a1")], Squares("b2 c3 d4 e5 f6 g7 h8"));
  EXPECT_EQ(ray_east[Square("g3")], Squares("h3"));
  EXPECT_EQ(ray_east[Square("h3")], 0u);
  EXPECT_EQ(ray_west[Square("a5")], 0u);
  EXPECT_EQ(ray_north[Square("e6")], Squares("e7 e8"));
  EXPECT_EQ(ray_south[Square("e2")], Squares("e1"));
  EXPECT_EQ(ray_north_west[Square("c1")], Squares("b2 a3"));
  EXPECT_EQ(ray_south_east[Square("f3")], Squares("g2 h1"));
  EXPECT_EQ(ray_south_west[Square("a8")], 0u);
  EXPECT_EQ(bishop_empty_targets[Square("a1")], Squares("b2 c3 d4 e5 f6 g7 h8"));
  EXPECT_EQ(rook_empty_targets[Square("a1")], (file_bits[0] | rank_bits[0]) & ~Squares("a1"));
  for (int square = 0; square < 64; square++) {
    EXPECT_EQ(bishop_empty_targets[square], DiagonalAttacksByRayWalk(square, 0));
    EXPECT_EQ(rook_empty_targets[square], StraightAttacksByRayWalk(square, 0));
  }
}

TEST_F(Tables, LineDirections) {
  // The entry is the step that leads from the first square towards the second, with north as +8
  // and east as +1. From e4 (28) to h7 (55) the difference is 27, three steps of 9.
  EXPECT_EQ(line_direction[Square("e4")][Square("h7")], 9);
  EXPECT_EQ(line_direction[Square("e4")][Square("e1")], -8);
  EXPECT_EQ(line_direction[Square("e4")][Square("f6")], 0);
  EXPECT_EQ(line_direction[Square("e4")][Square("e4")], 0);
  EXPECT_EQ(line_direction[Square("h1")][Square("a8")], 7);
  EXPECT_EQ(line_direction[Square("h2")][Square("a2")], -1);
  EXPECT_EQ(line_direction[Square("h1")][Square("a2")], 0);   // +7 steps but no line
  EXPECT_EQ(line_direction[Square("a3")][Square("h4")], 0);   // +1 steps but wraps
  int lined_pairs = 0;
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) {
      // Swapping the squares must flip the sign. For a square paired with itself this allows only
      // zero.
      ASSERT_EQ(line_direction[a][b], -line_direction[b][a]);
      lined_pairs += line_direction[a][b] != 0;
    }
  EXPECT_EQ(lined_pairs, 1456);   // queen moves on an empty board
}

TEST_F(Tables, BetweenMasks) {
  // Squares on no common line get all ones, while neighbours on a line get zero. One AND with the
  // occupancy then answers whether the way is free: unlined squares fail as soon as any man is on
  // the board.
  EXPECT_EQ(between_mask[Square("a1")][Square("b3")], ~u64(0));
  EXPECT_EQ(between_mask[Square("a1")][Square("b2")], 0u);
  EXPECT_EQ(between_mask[Square("a1")][Square("h8")], Squares("b2 c3 d4 e5 f6 g7"));
  EXPECT_EQ(between_mask[Square("h8")][Square("a1")], Squares("b2 c3 d4 e5 f6 g7"));
  EXPECT_EQ(between_mask[Square("e4")][Square("e4")], ~u64(0));
  EXPECT_EQ(between_mask[Square("e1")][Square("e8")], Box("e2", "e7"));
  EXPECT_EQ(between_mask[Square("h1")][Square("a2")], ~u64(0));
  for (int a = 0; a < 64; a++)
    for (int b = 0; b < 64; b++) {
      ASSERT_EQ(between_mask[a][b], between_mask[b][a]);
      // The order matters: RayMaskBetween takes the step from its third argument to its second, so
      // the direction is looked up as b to a.
      const int step = line_direction[b][a];   // leads from b to a
      if (step == 0) {
        ASSERT_EQ(between_mask[a][b], ~u64(0)) << a << " " << b;
      } else {
        ASSERT_EQ(RayMaskBetween(step, a, b), between_mask[a][b]) << a << " " << b;
        // The path is free exactly when a slider on b attacks a.
        const u64 path = between_mask[a][b];
        // The path squares themselves are used as blockers. If there are any, the slider on b is
        // stopped before a; if there are none, a is its neighbour and is reached.
        const u64 reach = (step == 1 || step == -1 || step == 8 || step == -8) ? StraightAttacksByRayWalk(b, path)
                                                                                : DiagonalAttacksByRayWalk(b, path);
        ASSERT_EQ((reach >> a) & 1, u64(path == 0)) << a << " " << b;
      }
    }
}

TEST_F(Tables, RayMaskBetweenRejectsNonSteps) {
  EXPECT_EQ(RayMaskBetween(9, Square("h8"), Square("a1")), Squares("b2 c3 d4 e5 f6 g7"));
  EXPECT_EQ(RayMaskBetween(-8, Square("e1"), Square("e5")), Squares("e2 e3 e4"));
  // Unlike between_mask, this function returns the empty set when the step is no line step. The
  // two agree only on lined squares, so one cannot stand in for the other.
  EXPECT_EQ(RayMaskBetween(0, Square("e4"), Square("e4")), 0u);
  EXPECT_EQ(RayMaskBetween(6, Square("e4"), Square("c3")), 0u);
  EXPECT_EQ(RayMaskBetween(-8, 60, 0), 0u);   // a - step off the board
}

// ---- Pawn-structure and region masks ----

TEST_F(Tables, PassedPawnMasks) {
  // Covers the pawn's own file and both neighbouring files, strictly ahead of it: an enemy pawn
  // there could block or capture it. At the board edge one file is missing, as for a2.
  EXPECT_EQ(passed_pawn_masks[kWhite][Square("e4")], Box("d5", "f8"));
  EXPECT_EQ(passed_pawn_masks[kBlack][Square("e4")], Box("d1", "f3"));
  EXPECT_EQ(passed_pawn_masks[kWhite][Square("a2")], Box("a3", "b8"));
  EXPECT_EQ(passed_pawn_masks[kBlack][Square("h7")], Box("g1", "h6"));
  EXPECT_EQ(passed_pawn_masks[kWhite][Square("e1")], Box("d2", "f8"));
  EXPECT_EQ(passed_pawn_masks[kBlack][Square("e8")], Box("d1", "f7"));
  EXPECT_EQ(passed_pawn_masks[kWhite][Square("e8")], 0u);
  EXPECT_EQ(passed_pawn_masks[kBlack][Square("e1")], 0u);
}

TEST_F(Tables, PawnAttackSpanAndAdjacentFiles) {
  // Holds the squares strictly behind the pawn on the neighbouring files, as seen by its side.
  // White on e4 gets ranks 1 to 3 of the d and f files, and black gets ranks 5 to 8.
  EXPECT_EQ(pawn_attack_span[kWhite][Square("e4")], Box("d1", "d3") | Box("f1", "f3"));
  EXPECT_EQ(pawn_attack_span[kBlack][Square("e4")], Box("d5", "d8") | Box("f5", "f8"));
  EXPECT_EQ(pawn_attack_span[kWhite][Square("a5")], Box("b1", "b4"));
  EXPECT_EQ(pawn_attack_span[kBlack][Square("h6")], Box("g7", "g8"));
  for (int file = 0; file < 8; file++)
    for (int side = 0; side < 2; side++) {
      EXPECT_EQ(pawn_attack_span[side][SquareAt(0, file)], 0u);
      EXPECT_EQ(pawn_attack_span[side][SquareAt(7, file)], 0u);
    }
  EXPECT_EQ(adjacent_file_masks[Square("a3")], file_bits[1]);
  EXPECT_EQ(adjacent_file_masks[Square("e7")], file_bits[3] | file_bits[5]);
  EXPECT_EQ(adjacent_file_masks[Square("h1")], file_bits[6]);
}

TEST_F(Tables, HiddenPasserMasks) {
  // The second index is a file, not a square. White uses ranks 6 and 7 and black ranks 2 and 3,
  // with up to two files on the named side. File b has only a to its left, and file a has none.
  EXPECT_EQ(hidden_passer_left[kWhite][2], Box("a6", "b7"));
  EXPECT_EQ(hidden_passer_right[kWhite][2], Box("d6", "e7"));
  EXPECT_EQ(hidden_passer_left[kWhite][1], Box("a6", "a7"));
  EXPECT_EQ(hidden_passer_right[kWhite][6], Box("h6", "h7"));
  EXPECT_EQ(hidden_passer_left[kBlack][4], Box("c2", "d3"));
  EXPECT_EQ(hidden_passer_right[kBlack][4], Box("f2", "g3"));
  EXPECT_EQ(hidden_passer_left[kBlack][0], 0u);
  EXPECT_EQ(hidden_passer_right[kBlack][7], 0u);
}

TEST_F(Tables, SquareOfThePawn) {
  struct Case {
    // The value is 2 for a white pawn plus 1 if white is to move. White on e7 is one step from
    // promotion, so index 3 gives d7 to f8; with black to move, index 2 gives the wider c6 to g8.
    int index;
    const char* pawn;
    const char* from;
    const char* to;
  } cases[] = {
      {0, "a3", "a1", "c3"},   // black pawn, black to move
      {1, "a3", "a1", "d4"},   // black pawn, white to move: one rank and file wider
      {3, "a2", "a3", "f8"},   // white pawn on its initial rank: the double step counts
      {2, "a2", "a2", "g8"},
      {0, "a7", "a1", "f6"},   // the same as from a6
      {0, "a6", "a1", "f6"},
      {3, "e7", "d7", "f8"},
      {2, "e7", "c6", "g8"},
      {1, "h2", "f1", "h3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(derived_square_masks[c.index][Square(c.pawn)], Box(c.from, c.to)) << c.index << " " << c.pawn;
  for (int index = 0; index < 4; index++)
    for (int file = 0; file < 8; file++) {
      EXPECT_EQ(derived_square_masks[index][SquareAt(0, file)], 0u);
      EXPECT_EQ(derived_square_masks[index][SquareAt(7, file)], 0u);
    }
}

TEST_F(Tables, OutsidePassers) {
  // The first index is the set of passer files and the second the set of pawn files to compare
  // with, with file a as bit 0. Each wing adds at most one, and only if its passer is at least two
  // files beyond the outermost pawn.
  EXPECT_EQ(outside_passer_table[0x81][0x18], 2);   // a and h passers against d and e pawns
  EXPECT_EQ(outside_passer_table[0x01][0x3E], 0);   // a passer against b-f pawns
  EXPECT_EQ(outside_passer_table[0x01][0x00], 1);   // a lone passer counts once
  EXPECT_EQ(outside_passer_table[0x81][0x00], 2);
  EXPECT_EQ(outside_passer_table[0x00][0x00], 0);
  EXPECT_EQ(outside_passer_table[0x00][0x18], 0);
  EXPECT_EQ(outside_passer_table[0x01][0x04], 1);   // a against c: two files clear
  EXPECT_EQ(outside_passer_table[0x01][0x02], 0);   // a against b: adjacent
  EXPECT_EQ(outside_passer_table[0x80][0x08], 1);   // h against d, on the right
  EXPECT_EQ(outside_passer_table[0x81][0x08], 2);
  EXPECT_EQ(outside_passer_table[0x09][0x40], 1);   // a and d passers, g pawn: left only
  EXPECT_EQ(outside_passer_table[0x81][0x81], 0);
}

TEST_F(Tables, EnPassantNeighbours) {
  // Only ranks 4 and 5 have entries, the ranks where a double step ends. The neighbours are the
  // squares from which an enemy pawn could capture en passant.
  EXPECT_EQ(ep_neighbours[Square("e4")], Squares("d4 f4"));
  EXPECT_EQ(ep_neighbours[Square("a5")], Squares("b5"));
  EXPECT_EQ(ep_neighbours[Square("h4")], Squares("g4"));
  EXPECT_EQ(ep_neighbours[Square("e3")], 0u);
  EXPECT_EQ(ep_neighbours[Square("e6")], 0u);
}

}  // namespace
