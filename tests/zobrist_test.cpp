/*
 * Checks the Zobrist key tables as plain data: which entries must be zero, that the others do not
 * repeat, and that a few keep their exact values.
 */
#include <gtest/gtest.h>

#include <set>

#include "position/zobrist.h"

namespace {

TEST(ZobristKeys, ZeroEntriesFollowTheScheme) {
  for (int side = 0; side < 2; side++)
    for (int square = 0; square < 64; square++) {
      EXPECT_EQ(piece_keys[side][0][square], 0u);
      const int rank = square >> 3;
      EXPECT_EQ(piece_keys[side][1][square] == 0, rank == 0 || rank == 7) << side << " " << square;
      for (int kind = 2; kind <= 6; kind++) EXPECT_NE(piece_keys[side][kind][square], 0u);
    }
  for (int square = 0; square < 64; square++) {
    const int rank = square >> 3;
    EXPECT_EQ(ep_keys[square] != 0, rank == 2 || rank == 5) << square;
  }
  for (u64 key : castle_keys) EXPECT_NE(key, 0u);
}

TEST(ZobristKeys, AllNonZeroKeysAreDistinct) {
  std::set<u64> keys;
  int count = 0;
  auto add = [&](u64 key) {
    if (key == 0) return;
    keys.insert(key);
    count++;
  };
  for (const auto& side : piece_keys)
    for (const auto& kind : side)
      for (u64 key : kind) add(key);
  for (u64 key : ep_keys) add(key);
  for (u64 key : castle_keys) add(key);
  // Each side has 48 pawn keys and 5 x 64 keys for the other kinds, 368 together; two sides give
  // 736, and 16 en passant and 4 castling keys make 756.
  EXPECT_EQ(count, 756);
  EXPECT_EQ(keys.size(), 756u);
}

// Book files hold keys built from these numbers.
TEST(ZobristKeys, FixedEntries) {
  EXPECT_EQ(castle_keys[0], 0x557723689550B69Bull);
  EXPECT_EQ(castle_keys[1], 0xA92C541EFA336C6Cull);
  EXPECT_EQ(castle_keys[2], 0xC7BEDAB779D5361Bull);
  EXPECT_EQ(castle_keys[3], 0x3BB70E80435E60B7ull);
  // Side 1 is white, and squares count from a1 = 0 along the ranks, so a2 is 8 and e8 is 60.
  EXPECT_EQ(piece_keys[1][1][8], 0x6B90680243C4B54Cull);    // white pawn a2
  EXPECT_EQ(piece_keys[1][6][4], 0xECB6D461DD6C8568ull);    // white king e1
  EXPECT_EQ(piece_keys[0][6][60], 0x9B7A5005D064DD92ull);   // black king e8
  EXPECT_EQ(ep_keys[16], 0xF2C1412F44C13C98ull);            // a3
}

}  // namespace
