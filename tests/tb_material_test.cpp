// The material trie: a registered table is found by its counts, with the
// sign telling which colour holds the first-named side.
#include <gtest/gtest.h>

#include "tests/tb_position.h"

namespace {

MaterialCounts Counts(std::initializer_list<int> ten) {
  MaterialCounts c{};
  int i = 0;
  for (int v : ten) c.count[i++] = v;
  return c;
}

TEST(TablebaseMaterial, RegisteredTablesAreFoundWithTheirColourSign) {
  BuildMaterialTrie();
  // White king, rook and knight against black king and knight.
  const MaterialCounts krnkn = Counts({0, 1, 0, 1, 0, 0, 1, 0, 0, 0});
  const MaterialCounts knkrn = Counts({0, 1, 0, 0, 0, 0, 1, 0, 1, 0});
  EXPECT_EQ(LookupMaterialTable(krnkn), 0);
  RegisterTableMaterial(72, "krnkn.qbw");
  EXPECT_EQ(LookupMaterialTable(krnkn), 72);
  EXPECT_EQ(LookupMaterialTable(knkrn), -72);
  EXPECT_EQ(FindTableByName("krnkn"), 72);
  const int rook_knight[2] = {kRook, kKnight}, knight[1] = {kKnight};
  EXPECT_EQ(FindTableByPieceTypes(rook_knight, knight, 2, 1), 72);
  EXPECT_EQ(FindTableByPieceTypes(knight, rook_knight, 1, 2), -72);

  // A symmetric table has no colour-swapped entry.
  RegisterTableMaterial(TbTableNumber("kbkb"), "kbkb.qbw");
  EXPECT_EQ(FindTableByName("kbkb"), 11);
  EXPECT_EQ(LookupMaterialTable(Counts({0, 0, 1, 0, 0, 0, 0, 1, 0, 0})), 11);

  // kpkp has equal halves but two files: the colour-swapped write lands on
  // the same leaf, so the probe reads it with the first-named side black
  // whichever colour is to move.
  RegisterTableMaterial(6, "kpkp.qbw");
  EXPECT_EQ(FindTableByName("kpkp"), -6);
}

TEST(TablebaseMaterial, MoreMenThanAnyTableFindNothing) {
  BuildMaterialTrie();
  RegisterTableMaterial(TbTableNumber("kqqqkq"), "kqqqkq.qbw");
  EXPECT_EQ(FindTableByName("kqqqkq"), TbTableNumber("kqqqkq"));
  // Seven and more men: some count passes its node's bound.
  EXPECT_EQ(LookupMaterialTable(Counts({0, 0, 0, 0, 3, 0, 0, 0, 0, 2})), 0);
  EXPECT_EQ(LookupMaterialTable(Counts({5, 0, 0, 0, 0, 0, 0, 0, 0, 0})), 0);
  EXPECT_EQ(LookupMaterialTable(Counts({1, 1, 1, 1, 1, 0, 0, 0, 0, 0})), 0);
}

TEST(TablebaseMaterial, SideAvailableLooksAtTheSidesParts) {
  const int kbkb = TbTableNumber("kbkb"), krbknp = TbTableNumber("krbknp");
  char path[] = "x";
  EXPECT_EQ(TableSideAvailable(kbkb, 1), 0);
  table_descriptors[kbkb].part_path[0][0] = path;
  // A symmetric table's second side is served by the first side's file.
  EXPECT_EQ(TableSideAvailable(kbkb, 1), 1);
  table_descriptors[kbkb].part_path[0][0] = nullptr;

  // Side 1 of krbknp has 16 parts: a path in slot 16 lies beyond them.
  EXPECT_EQ(TablePartCount(krbknp, 1), 16);
  table_descriptors[krbknp].part_path[1][16] = path;
  EXPECT_EQ(TableSideAvailable(krbknp, 1), 0);
  table_descriptors[krbknp].part_path[1][16] = nullptr;
  table_descriptors[krbknp].part_path[1][15] = path;
  EXPECT_EQ(TableSideAvailable(krbknp, 1), 1);
  EXPECT_EQ(TableSideAvailable(krbknp, 0), 0);
  table_descriptors[krbknp].part_path[1][15] = nullptr;
  EXPECT_EQ(TableSideAvailable(krbknp, 1), 0);
}

TEST(TablebaseMaterial, IndexFunctionsComeFromTheDescriptor) {
  for (int t = 1; t <= kTableCount; ++t)
    for (int side = 0; side < 2; ++side) {
      ASSERT_NE(GetIndexFunction(t, side), nullptr);
      EXPECT_EQ(GetIndexFunction(t, side), table_descriptors[t].index_fn[side]);
    }
}

}  // namespace
