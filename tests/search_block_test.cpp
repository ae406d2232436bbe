/*
 * Checks three parts of the search on their own, without running one: where mate scores begin,
 * which moves enter the killer pair, and what ConstructSearchBlock leaves in raw memory. The tests
 * share no state, so each can run alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "search/search_block.h"

TEST(ScoreScale, MateThresholdIsExclusive) {
  // With a mate base of 32768 the bound lies 300 below it: 32468 is still an ordinary score and
  // 32469 the first mate score, with either sign.
  EXPECT_FALSE(IsMateScore(32468));
  EXPECT_FALSE(IsMateScore(-32468));
  EXPECT_TRUE(IsMateScore(32469));
  EXPECT_TRUE(IsMateScore(-32469));
  // Mated at ply 5 scores 5 - 32768; the mating side above gets the negation.
  EXPECT_TRUE(IsMateScore(5 - kMateBase));
  EXPECT_TRUE(IsMateScore(kMateBase - 5));
}

TEST(Killers, OnlyNewQuietMovesEnter) {
  KillerPair k{0, 0};
  const u32 quiet1 = MakeMove(12, 28, kPawn);
  const u32 quiet2 = MakeMove(6, 21, kKnight);
  UpdateKillers(k, quiet1);
  EXPECT_EQ(k.newest, i32(quiet1));
  EXPECT_EQ(k.older, 0);
  UpdateKillers(k, quiet1);  // equal to the newest: unchanged
  EXPECT_EQ(k.newest, i32(quiet1));
  EXPECT_EQ(k.older, 0);
  UpdateKillers(k, quiet2);
  EXPECT_EQ(k.newest, i32(quiet2));
  EXPECT_EQ(k.older, i32(quiet1));
  // Neither of these two enters, so the pair stays quiet2, quiet1.
  UpdateKillers(k, MakeMove(12, 21, kPawn, kKnight));         // capture
  UpdateKillers(k, MakeMove(52, 60, kPawn, kNone, kQueen));   // promotion
  EXPECT_EQ(k.newest, i32(quiet2));
  EXPECT_EQ(k.older, i32(quiet1));
}

TEST(SearchBlockStorage, ConstructedBlocksStartZeroed) {
  void* storage = std::malloc(sizeof(SearchBlock));
  // The fill makes the memory nonzero, so the zeros checked below can only come from the
  // construction.
  std::memset(storage, 0xAB, sizeof(SearchBlock));
  SearchBlock* block = ConstructSearchBlock(storage);
  EXPECT_EQ(block->in_use, 0);
  EXPECT_EQ(block->parent_block, nullptr);
  EXPECT_EQ(block->split_lock.held.load(), 0);
  EXPECT_EQ(block->node_count, 0u);
  EXPECT_EQ(block->move_buffer[kMoveBufferSize - 1], 0u);
  EXPECT_EQ(block->knight_mobility_score[10], 0);
  // Every block starts with the same stale mobility keys.
  for (int sq : {0, 27, 63}) {
    EXPECT_EQ(block->knight_mobility_key[sq], ~u64(0));
    EXPECT_EQ(block->bishop_mobility_key[0][sq], ~u64(0));
    EXPECT_EQ(block->rook_mobility_key[0][sq], ~u64(0));
    EXPECT_EQ(block->rook_mobility_key[1][sq], ~u64(0));
  }
  std::free(storage);
}
