// The index functions over many positions: every legal position lands
// inside its file, positions of different symmetry classes never share an
// index, and the symmetries the tables fold (colour reversal, like men in
// either order) never change it. Three-man tables are covered exhaustively,
// the others by seeded samples in which one or two men run over the board.
#include <gtest/gtest.h>

#include <unordered_map>

#include "tablebases/index_functions.h"
#include "tests/tb_position.h"
#include "tests/tb_position_model.h"

namespace {

// Records index -> class and reports the first index two classes share.
class ClassMap {
 public:
  bool Add(u64 index, u64 key) {
    auto [it, fresh] = seen_.emplace(index, key);
    return fresh || it->second == key;
  }
  size_t size() const { return seen_.size(); }

 private:
  std::unordered_map<u64, u64> seen_;
};

std::string Describe(const TbModelPosition& p) {
  std::string s;
  for (const TbMan& m : p.men) {
    s += "KPNBRQK"[m.kind == kKing ? 0 : m.kind];
    s += char('a' + FileOf(m.square));
    s += char('1' + RankOf(m.square));
    s += m.list == 0 ? "(1) " : "(2) ";
  }
  if (p.ep_square != kNoEpSquare) s += "ep " + std::to_string(p.ep_square);
  return s;
}

TEST(TablebaseIndexPositions, ThreeManTablesExhaustively) {
  for (int t = 1; t <= 5; ++t) {
    std::string name = table_descriptors[t].table_name;
    bool pawns = TbTableHasPawns(name);
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(name + " side " + std::to_string(side));
      const u64 count = table_descriptors[t].entry_count[side];
      ClassMap classes;
      u64 highest = 0;
      int failures = 0;
      TbModelPosition p = TbMaterial(name);
      for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b)
          for (int c = 0; c < 64; ++c) {
            p.men[0].square = a;
            p.men[1].square = b;
            p.men[2].square = c;
            if (!TbModelLegal(p, side)) continue;
            u64 index = TbModelIndex(t, side, p);
            highest = std::max(highest, index);
            bool ok = index < count && classes.Add(index, TbModelClassKey(p, pawns));
            if (pawns) ok = ok && TbModelIndexColoursReversed(t, side, p) == index;
            if (!ok && ++failures < 5) ADD_FAILURE() << Describe(p) << " index " << index;
          }
      EXPECT_EQ(failures, 0);
      // With the bare king to move every index of kpk is a legal position.
      if (name == "kpk" && side == 1) {
        EXPECT_EQ(classes.size(), 84012u);
        EXPECT_EQ(highest, 84011u);
      }
    }
  }
}

// Like men listed in another order, and the first list's men swapped
// within each kind, give the same index.
u64 IndexWithLikeMenReversed(int table, int side, const TbModelPosition& p) {
  TbSquareList lists[2] = {TbModelList(p, 0), TbModelList(p, 1)};
  for (TbSquareList& l : lists)
    for (int kind = kPawn; kind <= kQueen; ++kind) {
      int* s = l.square + TbKindSlot(kind);
      int n = 0;
      while (n < 3 && s[n] >= 0) ++n;
      std::reverse(s, s + n);
    }
  return GetIndexFunction(table, side)(lists[0], lists[1], p.ep_square, 0);
}

// Each sampled base position has two of its men (kings included) run over
// the whole board.
void ExpectSampledTablesInsideTheirFilesAndApart(int first_table, int last_table, int bases) {
  std::mt19937 rng(20 + first_table);
  for (int t = first_table; t <= last_table; ++t) {
    std::string name = table_descriptors[t].table_name;
    bool pawns = TbTableHasPawns(name);
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(name + " side " + std::to_string(side));
      const u64 count = table_descriptors[t].entry_count[side];
      const u64 normal = TableNormalSpace(t, side);
      ClassMap classes;
      int failures = 0;
      int checked = 0;
      auto check = [&](const TbModelPosition& p) {
        u64 index = TbModelIndex(t, side, p);
        bool ok = index < count && index < normal && classes.Add(index, TbModelClassKey(p, pawns));
        // The folded symmetries on a share of the positions.
        if (++checked % 8 == 1) {
          ok = ok && IndexWithLikeMenReversed(t, side, p) == index &&
               TbModelIndexColoursReversed(t, side, p) == index;
        }
        if (!ok && ++failures < 5) ADD_FAILURE() << Describe(p) << " index " << index;
      };
      for (int sample = 0; sample < bases; ++sample) {
        TbModelPosition base = TbRandomPosition(name, side, rng);
        check(base);
        int a = int(rng() % base.men.size()), b = int(rng() % base.men.size());
        if (a == b) b = (a + 1) % int(base.men.size());
        for (int sa = 0; sa < 64; ++sa)
          for (int sb = 0; sb < 64; ++sb) {
            TbModelPosition p = base;
            p.men[a].square = sa;
            p.men[b].square = sb;
            if (TbModelLegal(p, side)) check(p);
          }
      }
      EXPECT_EQ(failures, 0);
    }
  }
}

TEST(TablebaseIndexPositions, SampledFourManTables) {
  ExpectSampledTablesInsideTheirFilesAndApart(6, 35, 8);
}

TEST(TablebaseIndexPositions, SampledFiveManTables) {
  ExpectSampledTablesInsideTheirFilesAndApart(36, 145, 3);
}

TEST(TablebaseIndexPositions, SampledSixManTablesTwoAgainstTwo) {
  ExpectSampledTablesInsideTheirFilesAndApart(146, 265, 2);
}

TEST(TablebaseIndexPositions, SampledSixManTablesThreeAgainstOne) {
  ExpectSampledTablesInsideTheirFilesAndApart(266, 440, 2);
}

TEST(TablebaseIndexPositions, EnPassantPositionsFillTheirRegion) {
  std::mt19937 rng(21);
  int tables_with_region = 0;
  for (int t = 1; t <= kTableCount; ++t) {
    std::string name = table_descriptors[t].table_name;
    for (int side = 0; side < 2; ++side) {
      TbModelPosition base;
      if (!TbRandomEpPosition(name, side, rng, base)) {
        // Without pawns on both sides there is no capture and no region.
        EXPECT_EQ(TableIndexSpace(t, side), TableNormalSpace(t, side)) << name;
        continue;
      }
      tables_with_region += side == 0;
      SCOPED_TRACE(name + " side " + std::to_string(side));
      const u64 count = table_descriptors[t].entry_count[side];
      const u64 normal = TableNormalSpace(t, side);
      ClassMap classes;
      int failures = 0;
      auto check = [&](const TbModelPosition& p) {
        u64 index = TbModelIndex(t, side, p);
        TbModelPosition plain = p;
        plain.ep_square = kNoEpSquare;
        bool ok = index >= normal && index < count &&
                  classes.Add(index, TbModelClassKey(p, true)) &&
                  IndexWithLikeMenReversed(t, side, p) == index &&
                  TbModelIndexColoursReversed(t, side, p) == index &&
                  TbModelIndex(t, side, plain) < normal;
        if (!ok && ++failures < 5) ADD_FAILURE() << Describe(p) << " index " << index;
      };
      for (int sample = 0; sample < 20; ++sample) {
        if (sample > 0 && !TbRandomEpPosition(name, side, rng, base)) break;
        check(base);
        // Every man but the two pawns of the capture runs over the board.
        for (size_t m = 0; m < base.men.size(); ++m) {
          for (int s = 0; s < 64; ++s) {
            TbModelPosition p = base;
            p.men[m].square = s;
            int pushed = side == 0 ? p.ep_square - 8 : p.ep_square + 8;
            int origin = side == 0 ? p.ep_square + 8 : p.ep_square - 8;
            bool keeps_capture = false, origin_free = true;
            for (const TbMan& o : p.men) {
              origin_free &= o.square != origin;
              if (o.kind == kPawn && o.list == side && RankOf(o.square) == RankOf(pushed) &&
                  (FileOf(o.square) - FileOf(pushed) == 1 ||
                   FileOf(pushed) - FileOf(o.square) == 1))
                keeps_capture = true;
            }
            bool pushed_there = false;
            for (const TbMan& o : p.men)
              pushed_there |= o.kind == kPawn && o.list != side && o.square == pushed;
            if (keeps_capture && pushed_there && origin_free && TbModelLegal(p, side)) check(p);
          }
        }
      }
      EXPECT_EQ(failures, 0);
    }
  }
  EXPECT_EQ(tables_with_region, 1 + 5 + 15 + 15);
}

// In tables with pawns on one side only the en passant argument is unread.
TEST(TablebaseIndexPositions, TablesWithoutCapturesIgnoreTheEnPassantArgument) {
  std::mt19937 rng(22);
  for (int t = 1; t <= kTableCount; ++t) {
    std::string name = table_descriptors[t].table_name;
    for (int side = 0; side < 2; ++side) {
      if (TableIndexSpace(t, side) != TableNormalSpace(t, side)) continue;
      TbModelPosition p = TbRandomPosition(name, side, rng);
      u64 index = TbModelIndex(t, side, p);
      TbSquareList first = TbModelList(p, 0), second = TbModelList(p, 1);
      EXPECT_EQ(GetIndexFunction(t, side)(first, second, 20, 0), index) << name;
      if (!TbTableHasPawns(name)) {
        EXPECT_EQ(GetIndexFunction(t, side)(first, second, kNoEpSquare, 1), index) << name;
      }
    }
  }
}

// An en passant square with no pawn of the side to move beside the pushed
// pawn allows no capture: the position keeps its ordinary index.
TEST(TablebaseIndexPositions, EnPassantSquareWithoutACapturerKeepsTheOrdinaryIndex) {
  EXPECT_EQ(TbIndex("knpkp", 0, "Kb1 Nc3 Pa5", "Kh8 Pd5", "d6"),
            TbIndex("knpkp", 0, "Kb1 Nc3 Pa5", "Kh8 Pd5"));
  EXPECT_EQ(TbIndex("kppkpp", 1, "Kg1 Pd4 Pa2", "Kb8 Ph4 Pa6", "d3"),
            TbIndex("kppkpp", 1, "Kg1 Pd4 Pa2", "Kb8 Ph4 Pa6"));
}

}  // namespace
