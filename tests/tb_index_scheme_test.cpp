// The shared pieces of the index scheme: king-pair numbers, group offsets
// and totals, group ranks filling their blocks, the pawnless fold, and the
// en passant codes the tables with three pawns are defined by.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "tablebases/index_functions.h"
#include "tests/tb_position.h"
#include "tests/tb_position_model.h"

namespace {

// The tests check the index scheme from its smallest parts upward. The king-pair tables come
// first, since a pair's number selects the entry of a group offset table where that pair's block
// of ranks starts. Offsets and totals are then compared with fixed numbers, and the ranks from
// ComputeGroupRank are enumerated to see that they fill those blocks. The last tests join the
// parts through whole positions: the fold of pawnless tables, and the en passant indexes, which
// lie above a table's ordinary ones and are built from king pair and capture code. Random choices
// come from fixed seeds, so a failure repeats.
TEST(TablebaseIndexScheme, KingPairTablesNumberEveryPairOnce) {
  for (int scheme = 0; scheme < 2; ++scheme) {
    std::set<int> numbers;
    const KingPairTable& pairs = KingPairs(scheme);
    for (int k = 0; k < 64; ++k)
      for (int r = 0; r < 64; ++r)
        if (pairs[k][r] != kNoKingPair) numbers.insert(pairs[k][r]);
    // As many distinct numbers as the count, with the largest one below it, leave no gap in 0 to
    // count - 1.
    EXPECT_EQ(int(numbers.size()), king_pair_count[scheme]);
    EXPECT_EQ(*numbers.rbegin(), king_pair_count[scheme] - 1);
  }
  EXPECT_EQ(pawn_king_pairs[TbSquare("e1")][TbSquare("e8")], kNoKingPair);  // king on the e-file
  EXPECT_EQ(pawnless_king_pairs[TbSquare("b2")][TbSquare("c1")], kNoKingPair);  // kings touch
  // The king on c3 is on the diagonal itself, so the other king settles the fold. a8 and h1 are
  // mirror images, and just the one below the diagonal, h1, has a number.
  EXPECT_EQ(pawnless_king_pairs[TbSquare("c3")][TbSquare("a8")],
            kNoKingPair);  // above the diagonal
  EXPECT_NE(pawnless_king_pairs[TbSquare("c3")][TbSquare("h1")], kNoKingPair);
}

// King pairs and group offsets met on the way to the worked index numbers.
TEST(TablebaseIndexScheme, WorkedPairsAndOffsets) {
  // An offset of -1 marks a case that checks the pair number alone; its class list is empty.
  struct Case {
    int scheme;
    const char* king;
    const char* reference;
    std::vector<int> classes;
    int pair;
    int offset;
  } cases[] = {
      {kPawnScheme, "d1", "d8", {kPawnClass, kPawnClass}, 229, 234856},
      {kPawnScheme, "c3", "f6", {kPawnClass}, 606, 27413},
      {kPawnlessScheme, "b2", "g7", {kQueenClass, kRookClass}, 234, 757773},
      {kPawnScheme, "b1", "h8", {kKnightClass}, 117, 6623},
      {kPawnScheme, "d3", "g8", {kPawnClass}, 678, 30645},
      {kPawnScheme, "d6", "g1", {}, 1300, -1},
      {kPawnlessScheme, "c1", "f5", {kQueenClass, kRookClass}, 122, 394662},
      {kPawnScheme, "c2", "f7", {kRookClass, kPawnClass}, 391, 1038021},
      {kPawnScheme, "b3", "g6", {kPawnClass, kPawnClass}, 552, 553202},
      {kPawnScheme, "b1", "g8", {}, 116, -1},
      {kPawnScheme, "a6", "h1", {kKnightClass}, 1133, 64514},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.king) + " " + c.reference);
    // The king of the side to move picks the row and the reference king the column. On row b1 of
    // the pawn scheme, g8 is pair 116 and h8 is pair 117.
    int pair = KingPairs(c.scheme)[TbSquare(c.king)][TbSquare(c.reference)];
    EXPECT_EQ(pair, c.pair);
    if (c.offset < 0) continue;
    const GroupOffsetTable* table =
        FindGroupOffsets(c.scheme, c.classes.data(), int(c.classes.size()));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->offsets[pair], c.offset);
  }
}

TEST(TablebaseIndexScheme, GroupTotals) {
  struct Case {
    std::vector<int> classes;
    i32 pawn_total;      // 1806 pairs
    i32 pawnless_total;  // 462 pairs, 0 where the scheme has no such group
  } cases[] = {
      {{0}, 84012, 0},
      {{0, 0}, 1912372, 0},
      {{0, 0, 0}, 28388716, 0},
      {{1}, 81664, 0},
      {{2}, 102748, 26282},
      {{3}, 106500, 27243},
      {{4}, 105684, 27036},
      {{5}, 100212, 25635},
      {{1, 1}, 1806671, 0},
      {{2, 1}, 4648581, 0},
      {{2, 2}, 2874826, 735304},
      {{3, 1}, 4817128, 0},
      {{3, 2}, 6062284, 1550621},
      {{3, 3}, 3087990, 789885},
      {{4, 1}, 4779624, 0},
      {{4, 2}, 6014436, 1538479},
      {{4, 3}, 6233400, 1594560},
      {{4, 4}, 3039726, 777639},
      {{5, 1}, 4533584, 0},
      {{5, 2}, 5706344, 1459616},
      {{5, 3}, 5912880, 1512507},
      {{5, 4}, 5866128, 1500642},
      {{5, 5}, 2732826, 699072},
      {{2, 2, 2}, 52729628, 13486227},
      {{3, 2, 2}, 169710844, 43406296},
      {{3, 3, 2}, 175872900, 44983620},
      {{3, 3, 3}, 58683360, 15010230},
      {{4, 2, 2}, 168331696, 43056199},
      {{4, 3, 2}, 354930000, 90787360},
      {{4, 3, 3}, 180774540, 46242090},
      {{4, 4, 2}, 173042664, 44265261},
      {{4, 4, 3}, 179323020, 45873720},
      {{4, 4, 4}, 57280104, 14654106},
      {{5, 2, 2}, 159803328, 40873647},
      {{5, 3, 2}, 336876476, 86166719},
      {{5, 3, 3}, 171545220, 43879680},
      {{5, 4, 2}, 334134732, 85470663},
      {{5, 4, 3}, 346191120, 88558020},
      {{5, 4, 4}, 168779772, 43177698},
      {{5, 5, 2}, 155755768, 39840787},
      {{5, 5, 3}, 161341500, 41270973},
      {{5, 5, 4}, 160025364, 40936806},
      {{5, 5, 5}, 48822000, 12489057},
      {{1, 1, 1}, 26061704, 0},
      {{2, 1, 1}, 102898651, 0},
      {{2, 2, 1}, 130135501, 0},
      {{3, 1, 1}, 106602156, 0},
      {{3, 2, 1}, 274352986, 0},
      {{3, 3, 1}, 139715040, 0},
      {{4, 1, 1}, 105758668, 0},
      {{4, 2, 1}, 272153675, 0},
      {{4, 3, 1}, 281991360, 0},
      {{4, 4, 1}, 137496696, 0},
      {{5, 1, 1}, 100347222, 0},
      {{5, 2, 1}, 258294639, 0},
      {{5, 3, 1}, 267576632, 0},
      {{5, 4, 1}, 265427688, 0},
      {{5, 5, 1}, 123694264, 0},
  };
  // Each case lists its classes from high to low, the order in which groups are looked up here. A
  // changed total means that later blocks, and so the indexes built on them, have moved.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.classes));
    const GroupOffsetTable* pawn =
        FindGroupOffsets(kPawnScheme, c.classes.data(), int(c.classes.size()));
    ASSERT_NE(pawn, nullptr);
    EXPECT_EQ(pawn->total, c.pawn_total);
    const GroupOffsetTable* pawnless =
        FindGroupOffsets(kPawnlessScheme, c.classes.data(), int(c.classes.size()));
    // Zero stands for a missing table, not an empty one: groups containing class 0 or 1 must give
    // null in the pawnless scheme.
    if (c.pawnless_total == 0) {
      EXPECT_EQ(pawnless, nullptr);
    } else {
      ASSERT_NE(pawnless, nullptr);
      EXPECT_EQ(pawnless->total, c.pawnless_total);
    }
  }
  // Free pawns form groups only among themselves in the cases above, so one listed with a knight
  // must find no table.
  int mixed[2] = {kFreePawnClass, kKnightClass};
  EXPECT_EQ(FindGroupOffsets(kPawnScheme, mixed, 2), nullptr);
}

bool AllowedFor(int cls, int king, int reference, int square) {
  // The ordinal table is chosen by class and reference king and knows nothing of the moving king,
  // whose square therefore has to be ruled out separately.
  return square != king && class_square_ordinal[cls][reference][square] != kExcludedSquare;
}

// The ranks of a pair's placements are exactly its block: offset up to the
// next pair's offset (or the total), each once. Unlike men sharing a square
// have ranks of their own, which no legal position uses.
void ExpectRanksFillBlocks(int scheme, std::vector<int> classes, int pairs_to_try,
                           std::mt19937& rng) {
  SCOPED_TRACE(std::to_string(scheme) + " " + ::testing::PrintToString(classes));
  const GroupOffsetTable* table = FindGroupOffsets(scheme, classes.data(), int(classes.size()));
  ASSERT_NE(table, nullptr);
  const KingPairTable& pairs = KingPairs(scheme);
  std::vector<std::pair<int, int>> kings;
  for (int k = 0; k < 64; ++k)
    for (int r = 0; r < 64; ++r)
      if (pairs[k][r] != kNoKingPair) kings.push_back({k, r});
  std::shuffle(kings.begin(), kings.end(), rng);
  // A limit equal to the number of pairs, as for the single-man groups, tries them all; smaller
  // limits take a random few from the shuffled list.
  if (pairs_to_try < int(kings.size())) kings.resize(size_t(pairs_to_try));
  const int n = int(classes.size());
  for (auto [k, r] : kings) {
    int pair = pairs[k][r];
    i64 begin = table->offsets[pair];
    // The last pair has no following offset, so the total closes its block. Both bounds are i64 so
    // that comparing them with a u32 rank stays free of unsigned conversion.
    i64 end = pair + 1 < king_pair_count[scheme] ? table->offsets[pair + 1] : table->total;
    std::set<u32> ranks;
    int squares[3];
    bool bad = false;
    // Loops for men the group lacks run once with square 0, which is not read because the checks
    // stop at n. Testing bad in each condition leaves all three loops at the first wrong rank.
    for (int a = 0; a < 64 && !bad; ++a)
      for (int b = 0; b < (n > 1 ? 64 : 1) && !bad; ++b)
        for (int c = 0; c < (n > 2 ? 64 : 1) && !bad; ++c) {
          squares[0] = a, squares[1] = b, squares[2] = c;
          bool ok = true;
          for (int i = 0; i < n; ++i) {
            ok &= AllowedFor(classes[i], k, r, squares[i]);
            // Like men are one set, counted once; unlike men are placed
            // independently, even on one square.
            for (int j = 0; j < i; ++j)
              if (classes[i] == classes[j]) ok &= squares[j] < squares[i];
          }
          if (!ok) continue;
          u32 rank = ComputeGroupRank(scheme, 0, k, squares, classes.data(), n, r);
          // A rank is wrong if it falls outside the block or has been met before, which insert
          // reports through its second result.
          bad = rank < begin || rank >= end || !ranks.insert(rank).second;
        }
    ASSERT_FALSE(bad) << "pair " << pair;
    // Distinct ranks inside the block, as many as it has places, must use every place. The count
    // catches gaps that the test inside the loops cannot see.
    ASSERT_EQ(i64(ranks.size()), end - begin) << "pair " << pair;
  }
}

TEST(TablebaseIndexScheme, GroupRanksFillTheirBlocks) {
  std::mt19937 rng(7);
  // Single-man groups are cheap enough for every king pair. Each further man multiplies the work
  // by 64, so the groups below use 12 pairs for two men and 2 for three.
  for (int cls = 0; cls < 6; ++cls) {
    ExpectRanksFillBlocks(kPawnScheme, {cls}, 1806, rng);
    if (cls >= kKnightClass) ExpectRanksFillBlocks(kPawnlessScheme, {cls}, 462, rng);
  }
  ExpectRanksFillBlocks(kPawnScheme, {0, 0}, 12, rng);
  ExpectRanksFillBlocks(kPawnScheme, {1, 1}, 12, rng);
  ExpectRanksFillBlocks(kPawnScheme, {4, 1}, 12, rng);
  ExpectRanksFillBlocks(kPawnlessScheme, {3, 2}, 12, rng);
  ExpectRanksFillBlocks(kPawnlessScheme, {5, 5}, 12, rng);
  ExpectRanksFillBlocks(kPawnScheme, {3, 2, 1}, 2, rng);
  ExpectRanksFillBlocks(kPawnScheme, {0, 0, 0}, 2, rng);
  ExpectRanksFillBlocks(kPawnlessScheme, {4, 3, 3}, 2, rng);
  ExpectRanksFillBlocks(kPawnlessScheme, {5, 4, 4}, 2, rng);
  ExpectRanksFillBlocks(kPawnScheme, {2, 2, 1}, 2, rng);
}

// Off the diagonal a position and its mirror image in the a1-h8 diagonal
// share an index; with both kings on the diagonal they do not.
TEST(TablebaseIndexScheme, PawnlessFoldStopsWithBothKingsOnTheDiagonal) {
  auto index = [](const char* first, const char* second) {
    return TbIndex("krk", 0, first, second);
  };
  // c1 and a3 are mirror images, but b2 and e5 both lie on the diagonal, so neither king says
  // which picture to keep.
  EXPECT_NE(index("Kb2 Rc1", "Ke5"), index("Kb2 Ra3", "Ke5"));
  // With the first king on b2, the other one decides: f4 is below the diagonal and d6 above it. In
  // the next line the first king decides, b1 against a2.
  EXPECT_EQ(index("Kb2 Rc1", "Kf4"), index("Kb2 Ra3", "Kd6"));
  EXPECT_EQ(index("Kb1 Rc5", "Kf4"), index("Ka2 Re3", "Kd6"));
  // The fold by the moving king's quarter and by the diagonal together.
  EXPECT_EQ(index("Kg7 Rh1", "Kc4"), index("Kb2 Ra8", "Kf5"));
}

// Normalised squares of a position by the king of the side to move.
int Normal(int square, int mover_king) { return square ^ file_mirror_mask[mover_king]; }

TEST(TablebaseIndexScheme, EnPassantRegionsFollowTheSharedCodes) {
  std::mt19937 rng(3);
  struct Case {
    const char* table;
    int side;
  } cases[] = {{"kpkp", 0}, {"kpkp", 1}, {"kppkp", 0}, {"kppkp", 1}, {"knpkpp", 0}, {"knpkpp", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " side " + std::to_string(c.side));
    int t = TbTableNumber(c.table);
    for (int sample = 0; sample < 200; ++sample) {
      TbModelPosition p;
      ASSERT_TRUE(TbRandomEpPosition(c.table, c.side, rng, p));
      int king = -1, reference = -1;
      std::vector<int> first_pawns, second_pawns;
      for (const TbMan& m : p.men) {
        // The kings are told apart by the side to move, while the pawns keep their list, because
        // the code functions take them by list.
        if (m.kind == kKing) (m.list == c.side ? king : reference) = m.square;
        if (m.kind == kPawn) (m.list == 0 ? first_pawns : second_pawns).push_back(m.square);
      }
      int mover = king;
      // Pawns, kings and en passant square must all be mirrored by the same original king square,
      // or their files would no longer fit together.
      for (int& s : first_pawns) s = Normal(s, mover);
      for (int& s : second_pawns) s = Normal(s, mover);
      int e = Normal(p.ep_square, mover);
      int pair = pawn_king_pairs[Normal(king, mover)][Normal(reference, mover)];
      // En passant indexes start where the ordinary ones end, so subtracting the normal space
      // gives the place within the region.
      u64 offset = TbModelIndex(t, c.side, p) - TableNormalSpace(t, c.side);
      std::string name = c.table;
      if (name == "kpkp") {
        int capturer = c.side == 0 ? first_pawns[0] : second_pawns[0];
        // Each king pair has 14 places, one per capture code. Pair 229 with code 9 gives 229 * 14
        // + 9 = 3215.
        EXPECT_EQ(offset, u64(pair) * 14 + EpCaptureCode(capturer, e));
      } else if (name == "kppkp" && c.side == 0) {
        EXPECT_EQ(offset, u64(pair) * 616 + ComputeEpPairIndex1(first_pawns[1], first_pawns[0],
                                                                second_pawns[0], e));
      } else if (name == "kppkp") {
        // Either pawn may be the pushed one, so they are passed by square, not by role. Sorting
        // has to follow the mirroring, which can reverse two pawns on one rank.
        int low = std::min(first_pawns[0], first_pawns[1]),
            high = std::max(first_pawns[0], first_pawns[1]);
        EXPECT_EQ(offset, u64(pair) * 616 + ComputeEpPairIndex2(low, high, second_pawns[0], e));
      } else if (c.side == 0) {
        // The knight adds a digit above the pawn code, so only the remainder by 616 is compared.
        EXPECT_EQ(offset % 616,
                  ComputeEpPairIndex3(first_pawns[0], second_pawns[1], second_pawns[0], e));
      } else {
        // The first argument is -1 because the pushed pawn's square already follows from the en
        // passant square.
        EXPECT_EQ(offset % 616, ComputeEpPairIndex4(-1, second_pawns[1], second_pawns[0], e));
        // Above the pawn code there are 57 places for each king pair, so dividing by 616 and then
        // by 57 recovers the pair.
        EXPECT_EQ(offset / 616 / 57, u64(pair));
      }
    }
  }
}

// Two pawns of the side to move beside the pushed pawn: the lower captures.
TEST(TablebaseIndexScheme, LowerOfTwoNeighbouringPawnsCaptures) {
  // Side 0: pushed pawn d5, capturers c5 and e5.
  EXPECT_EQ(ComputeEpPairIndex1(TbSquare("e5"), TbSquare("c5"), TbSquare("d5"), TbSquare("d6")),
            EpCaptureCode(TbSquare("c5"), TbSquare("d6")) + 14 * u32(TbSquare("e5") - 8 - 2));
  // Side 1: pushed pawn d4, capturers c4 and e4 of the second side.
  EXPECT_EQ(ComputeEpPairIndex4(-1, TbSquare("e4"), TbSquare("c4"), TbSquare("d3")),
            EpCaptureCode(TbSquare("c4"), TbSquare("d3")) + 14 * u32(TbSquare("e4") - 8 - 4));
  // A capturer left of the en passant file adds 7 to its own file number, one to the right
  // subtracts 1: c5 gives 9 and e5 gives 3. In the first check above, the spare pawn e5 (36) loses
  // 8 for the first rank and 2 for c5 and d5 below it, so the result is 9 + 14 * 26 = 373.
  EXPECT_EQ(EpCaptureCode(TbSquare("c5"), TbSquare("d6")), 2u + 7);
  EXPECT_EQ(EpCaptureCode(TbSquare("e5"), TbSquare("d6")), 4u - 1);
}

}  // namespace
