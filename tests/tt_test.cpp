/*
 * Checks the transposition table on a small table of the tests' own, from the packing of one data
 * word up to storing, probing, replacing, scrubbing and resetting. A test sets a hash key in a
 * search block, stores through that block, then probes or reads the bucket's words directly. The
 * engine reaches the table through globals, which the fixture redirects and puts back. Ages come
 * from search_generation, which a reset sets to 0, so entries have age 0 unless the test raised
 * the generation first.
 */
#include <gtest/gtest.h>

#include <memory>

#include "search/tt.h"

namespace {

// A 64-entry table (16 buckets) in place of the engine's, restored after.
class TransTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_table_ = trans_table;
    saved_entries_ = trans_entries;
    saved_log2_ = trans_log2;
    saved_mask_ = trans_mask;
    saved_generation_ = search_generation;
    table_ = std::make_unique<TransBucket[]>(16);
    trans_table = table_.get();
    trans_entries = 64;
    trans_log2 = 6;
    // 64 entries are 2^6 and a bucket holds four, so there are 2^(6 - 2) = 16 buckets and the mask
    // is 15.
    trans_mask = (1u << (6 - 2)) - 1;
    // Runs after the swap, so that it clears the test's table and not the engine's; it also zeroes
    // search_generation, which the expected ages rely on.
    ResetHashTables();
    block_ = std::make_unique<SearchBlock>();
  }
  void TearDown() override {
    trans_table = saved_table_;
    trans_entries = saved_entries_;
    trans_log2 = saved_log2_;
    trans_mask = saved_mask_;
    search_generation = saved_generation_;
  }
  // Keys differing above bit 31 share a bucket.
  void SetKey(u64 high, u32 low = 5) { block_->position.hash_key = (high << 32) | low; }
  TransBucket& Bucket(u32 low = 5) { return trans_table[low & trans_mask]; }
  u64 Data(int slot, u32 low = 5) { return Bucket(low).entries[slot].data_word.load(); }
  int Probe(int ply, int depth, int wtm, int& alpha, int beta) {
    return ProbeTransTable(block_.get(), ply, depth, wtm, &alpha, beta);
  }

  std::unique_ptr<TransBucket[]> table_;
  std::unique_ptr<SearchBlock> block_;
  TransBucket* saved_table_;
  i32 saved_entries_, saved_log2_, saved_generation_;
  u32 saved_mask_;
};

constexpr u32 kSomeMove = MakeMove(12, 28, kPawn);
constexpr u32 kOtherMove = MakeMove(6, 21, kKnight);

TEST(TransPacking, FieldsRoundTripInTheirBits) {
  struct Case { int value, draft; u32 move; int bound, age; };
  const Case cases[] = {
      {0, 0, 0, 0, 0},
      {-kInfinity, 1, kSomeMove, 1, 7},
      {kInfinity, 255, kMoveBits, 2, 3},
      {kMateBase - 1, 256, MakeMove(52, 60, kPawn, kRook, kQueen), 3, 5},
      {-65536, 32767, kOtherMove, 3, 1},
      {65535, 12, 0, 0, 6},
  };
  for (const Case& c : cases) {
    const u64 d = PackTransData(c.value, c.draft, c.move, c.bound, c.age);
    EXPECT_EQ(TransValue(d), c.value);
    EXPECT_EQ(TransDraft(d), c.draft);
    EXPECT_EQ(TransMove(d), c.move);
    EXPECT_EQ(TransBound(d), c.bound);
    EXPECT_EQ(TransAge(d), c.age);
    EXPECT_EQ(d & (u64(0x3f) << 53), 0u) << "bits 53-58 stay clear";
  }
  // The exact layout: value + 65536 low, then draft, move, bound, age.
  EXPECT_EQ(PackTransData(0, 0, 0, 0, 0), 65536u);
  // A value of -65536 packs to 0, so each word below shows one field alone: the draft from bit 17,
  // the move from 32, the bound from 59, the age from 61.
  EXPECT_EQ(PackTransData(-65536, 3, 0, 0, 0), u64(3) << 17);
  EXPECT_EQ(PackTransData(-65536, 0, 1, 0, 0), u64(1) << 32);
  EXPECT_EQ(PackTransData(-65536, 0, 0, 2, 0), u64(2) << 59);
  EXPECT_EQ(PackTransData(-65536, 0, 0, 0, 4), u64(4) << 61);
}

TEST_F(TransTableTest, EntryStoresKeyXorData) {
  SetKey(0x1234, 5);
  StoreTransTable(block_.get(), 1, 7, 1, kBoundExact, 42, kSomeMove);
  const TransEntry& e = Bucket().entries[0];
  // The check word is the key XORed with the data, so both words together give back the key. Words
  // from two different stores would give some other key, and the probe would miss.
  EXPECT_EQ(e.check_word.load() ^ e.data_word.load(), block_->position.hash_key);
  EXPECT_EQ(e.data_word.load(), PackTransData(42, 7, kSomeMove, kBoundExact, 0));
}

// Mate scores count plies from the root, so they must shift with the node's ply. In the first row
// mate comes at ply 12, two below the storing node at ply 10; probed at ply 4 it is mate at ply 6,
// hence kMateBase - 6. The threshold itself is not shifted.
TEST_F(TransTableTest, MateScoresAreRebasedByPly) {
  struct Case { int stored, store_ply, probe_ply, expected; };
  const Case cases[] = {
      {kMateBase - 12, 10, 4, kMateBase - 6},       // mate two plies below either node
      {-(kMateBase - 12), 10, 4, -(kMateBase - 6)},
      {kMateBase - 5, 3, 9, kMateBase - 11},
      {kMateThreshold, 10, 4, kMateThreshold},      // not a mate score: unchanged
      {-kMateThreshold, 10, 4, -kMateThreshold},
      {kMateThreshold + 1, 1, 1, kMateThreshold + 1},
      {123, 10, 4, 123},
  };
  u64 high = 1;
  for (const Case& c : cases) {
    SetKey(high++);
    StoreTransTable(block_.get(), c.store_ply, 5, 1, kBoundExact, c.stored, kSomeMove);
    int alpha = -kInfinity;
    EXPECT_EQ(Probe(c.probe_ply, 5, 1, alpha, kInfinity), kProbeExact);
    EXPECT_EQ(alpha, c.expected) << "stored " << c.stored;
    ResetHashTables();
  }
}

// A cut needs a draft of at least the probe's depth and a bound that settles the window, such as a
// lower bound of 100 against beta 50. An entry that cannot cut but keeps the score below beta
// advises against a null move: an upper bound of 20 does so, one of 60 does not.
TEST_F(TransTableTest, ProbeCodes) {
  struct Case { int bound, draft, value, depth, alpha, beta, code, value_out; };
  // The rows hold only for a reduction of 1 to 3: the exact row with draft 3 needs 3 >= 5 - R - 1,
  // and the draft 5 - R - 2 must not be negative.
  const int R = null_move_reduction;
  const Case cases[] = {
      {kBoundLower, 5, 100, 5, 0, 50, kProbeLowerCut, 0},
      {kBoundLower, 5, 40, 5, 0, 50, kProbeMiss, 0},
      {kBoundLower, 4, 100, 5, 0, 50, kProbeMiss, 0},              // too shallow
      {kBoundUpper, 5, -10, 5, 0, 50, kProbeUpperCut, 0},
      {kBoundUpper, 5, 0, 5, 0, 50, kProbeUpperCut, 0},            // value <= alpha
      {kBoundUpper, 5, 20, 5, 0, 50, kProbeAvoidNull, 0},          // no cut, but veto
      {kBoundUpper, 5 - R - 1, -10, 5, 0, 50, kProbeAvoidNull, 0}, // veto needs depth - R - 1 only
      {kBoundUpper, 5 - R - 2, -10, 5, 0, 50, kProbeMiss, 0},
      {kBoundUpper, 5, 60, 5, 0, 50, kProbeMiss, 0},               // value >= beta: no veto
      {kBoundExact, 6, 30, 5, 0, 50, kProbeExact, 30},
      {kBoundExact, 6, 90, 5, 0, 50, kProbeExact, 90},             // exact even outside the window
      {kBoundExact, 3, 30, 5, 0, 50, kProbeAvoidNull, 0},
      {kBoundExact, kTablebaseDraft, 0, 5, 0, 50, kProbeTablebase, 0},
      {kBoundNone, 9, 0, 5, -50, 50, kProbeMiss, -50},
  };
  u64 high = 1;
  for (const Case& c : cases) {
    SetKey(high++);
    StoreTransTable(block_.get(), 1, c.draft, 1, c.bound, c.value, kSomeMove);
    int alpha = c.alpha;
    const int code = Probe(1, c.depth, 1, alpha, c.beta);
    EXPECT_EQ(code, c.code) << "bound " << c.bound << " draft " << c.draft << " value " << c.value;
    if (code == kProbeExact || code == kProbeTablebase) EXPECT_EQ(alpha, c.value_out);
    else EXPECT_EQ(alpha, c.alpha) << "alpha is written only for exact entries";
    // The move is handed out on a key match even when the code is a miss, so a shallow entry still
    // gives the search a move to try.
    EXPECT_EQ(block_->probe_move[1], i32(kSomeMove));
    ResetHashTables();
  }
}

TEST_F(TransTableTest, MissClearsProbeMoveAndSidesUseComplementedKeys) {
  SetKey(0x77);
  StoreTransTable(block_.get(), 2, 4, 1, kBoundExact, 10, kSomeMove);
  block_->probe_move[2] = 99;
  int alpha = 0;
  EXPECT_EQ(Probe(2, 4, 0, alpha, 50), kProbeMiss) << "black to move is another position";
  EXPECT_EQ(block_->probe_move[2], 0);
  EXPECT_EQ(TransKey(block_.get(), 0), ~TransKey(block_.get(), 1));
  EXPECT_EQ(Probe(2, 4, 1, alpha, 50), kProbeExact);
}

TEST_F(TransTableTest, HitRefreshesAge) {
  SetKey(0x55);
  StoreTransTable(block_.get(), 1, 4, 1, kBoundLower, 10, kSomeMove);
  search_generation = 6;
  int alpha = 0;
  // The lower bound 10 does not reach beta 50, so nothing is cut, yet the match alone moves the
  // age from 0 to 6. The check word must change with it, or the XOR below would no longer give the
  // key.
  Probe(1, 4, 1, alpha, 50);
  const TransEntry& e = Bucket().entries[0];
  EXPECT_EQ(TransAge(e.data_word.load()), 6);
  EXPECT_EQ(e.check_word.load() ^ e.data_word.load(), block_->position.hash_key);
}

// Fills the bucket with four keys (high words 1..4) of the given drafts and
// ages, then stores key 9 and reports which slot it took.
int SlotTakenByNewStore(SearchBlock* block, const int drafts[4], const int ages[4], int new_draft, int generation) {
  // An empty slot has draft 0, so with drafts above 0 these stores fill slots 0 to 3 in order; the
  // expected slot numbers depend on that.
  for (int i = 0; i < 4; ++i) {
    search_generation = ages[i];
    block->position.hash_key = (u64(i + 1) << 32) | 5;
    StoreTransTable(block, 1, drafts[i], 1, kBoundLower, 0, kSomeMove);
  }
  search_generation = generation;
  block->position.hash_key = (u64(9) << 32) | 5;
  StoreTransTable(block, 1, new_draft, 1, kBoundExact, 0, kOtherMove);
  for (int i = 0; i < 4; ++i) {
    const TransEntry& e = trans_table[5 & trans_mask].entries[i];
    if ((e.check_word.load() ^ e.data_word.load()) == block->position.hash_key) return i;
  }
  return -1;
}

TEST_F(TransTableTest, ReplacementPrefersOlderSearchesThenShallowDrafts) {
  struct Case { int drafts[4]; int ages[4]; int new_draft, generation, slot; };
  const Case cases[] = {
      {{9, 3, 7, 5}, {2, 2, 2, 2}, 1, 2, 1},    // all current: shallowest, even by a shallower result
      {{9, 3, 3, 5}, {2, 2, 2, 2}, 1, 2, 1},    // first of equal drafts
      {{9, 3, 7, 5}, {2, 2, 1, 2}, 20, 2, 2},   // the only older entry, though deeper
      {{9, 3, 7, 5}, {1, 2, 1, 2}, 20, 2, 2},   // shallowest among the older ones
      {{4, 3, 4, 5}, {1, 2, 1, 2}, 20, 2, 0},   // first of equal older drafts
  };
  for (const Case& c : cases) {
    // Keys 1 to 4 come back in each row; if they were still in the bucket, they would be
    // overwritten where the row before had left them.
    ResetHashTables();
    EXPECT_EQ(SlotTakenByNewStore(block_.get(), c.drafts, c.ages, c.new_draft, c.generation), c.slot);
  }
}

TEST_F(TransTableTest, SameKeyIsOverwrittenInPlace) {
  const int drafts[4] = {9, 3, 7, 5};
  for (int i = 0; i < 4; ++i) {
    SetKey(i + 1);
    StoreTransTable(block_.get(), 1, drafts[i], 1, kBoundLower, 0, kSomeMove);
  }
  SetKey(3);   // slot 2, draft 7: replaced although slot 1 is shallower
  // A match goes before the replacement order, so that one key does not take up two slots of its
  // bucket.
  StoreTransTable(block_.get(), 1, 1, 1, kBoundUpper, -20, kOtherMove);
  EXPECT_EQ(Data(2), PackTransData(-20, 1, kOtherMove, kBoundUpper, 0));
  EXPECT_EQ(TransDraft(Data(1)), 3);
}

TEST_F(TransTableTest, ScrubKeepsMovesButNeverCutsOff) {
  const int bounds[] = {kBoundLower, kBoundUpper, kBoundExact};
  for (int i = 0; i < 3; ++i) {
    SetKey(i + 1);
    StoreTransTable(block_.get(), 1, 10 + i, 1, bounds[i], i == 1 ? -500 : 500, kSomeMove + i);
  }
  search_generation = 3;
  ScrubTransScores();
  for (int i = 0; i < 3; ++i) {
    const u64 d = Data(i);
    EXPECT_EQ(TransDraft(d), 10 + i);
    EXPECT_EQ(TransAge(d), 0) << "the age is kept";
    EXPECT_EQ(TransValue(d), 0);
    EXPECT_EQ(TransBound(d), kBoundNone);
    SetKey(i + 1);
    int alpha = 0;
    // The drafts of 10 to 12 would do for depth 1, and a value of 0 as an upper bound would cut at
    // alpha 0; only the cleared bound makes this a miss.
    EXPECT_EQ(Probe(1, 1, 1, alpha, 1), kProbeMiss);
    EXPECT_EQ(block_->probe_move[1], i32(kSomeMove + i));
  }
}

TEST_F(TransTableTest, PathMoveUpdatesAMatchOrTakesTheShallowestSlot) {
  SetKey(1);
  StoreTransTable(block_.get(), 1, 8, 1, kBoundExact, 77, kSomeMove);
  search_generation = 4;
  StorePathMoveInHash(block_.get(), 1, kOtherMove);
  EXPECT_EQ(Data(0), PackTransData(77, 8, kOtherMove, kBoundExact, 0)) << "only the move changes";

  // No match: the shallowest slot of the bucket, whatever its age.
  const int drafts[3] = {6, 2, 2};
  // Slot 0 keeps draft 8, and these stores put drafts 6, 2 and 2 into slots 1 to 3. The path move
  // then takes slot 2, the first of the two shallowest.
  for (int i = 1; i < 4; ++i) {
    search_generation = 4;
    SetKey(i + 1);
    StoreTransTable(block_.get(), 1, drafts[i - 1], 1, kBoundLower, 0, kSomeMove);
  }
  search_generation = 5;
  SetKey(9);
  StorePathMoveInHash(block_.get(), 1, kSomeMove);
  const u64 key = block_->position.hash_key;
  EXPECT_EQ(Bucket().entries[2].check_word.load() ^ Data(2), key);
  EXPECT_EQ(Data(2), PackTransData(0, 0, kSomeMove, kBoundNone, 5));
  int alpha = -kInfinity;
  EXPECT_EQ(Probe(1, 1, 1, alpha, kInfinity), kProbeMiss) << "a move-only entry never cuts off";
  EXPECT_EQ(block_->probe_move[1], i32(kSomeMove));
}

TEST_F(TransTableTest, ResetClearsBothTables) {
  auto pawns = std::make_unique<PawnTableEntry[]>(4);
  // The fixture does not cover the pawn table, so the test swaps it itself. The checks below are
  // EXPECT because a failing ASSERT would return before the restore and leave pawn_table pointing
  // at freed memory.
  PawnTableEntry* saved_pawns = pawn_table;
  const i32 saved_pawn_entries = pawn_entries;
  pawn_table = pawns.get();
  pawn_entries = 4;
  pawns[3].key = 0x99;
  pawns[3].pawn_mg = 12;
  SetKey(1);
  StoreTransTable(block_.get(), 1, 3, 1, kBoundExact, 5, kSomeMove);
  search_generation = 5;
  ResetHashTables();
  EXPECT_EQ(search_generation, 0);
  EXPECT_EQ(Data(0), 0u);
  EXPECT_EQ(pawns[3].key, 0u);
  EXPECT_EQ(pawns[3].pawn_mg, 0);
  pawn_table = saved_pawns;
  pawn_entries = saved_pawn_entries;
}

TEST_F(TransTableTest, MissingTableIsNeverTouched) {
  struct Case { TransBucket* table; i32 entries; };
  // A stray access through a null table would crash. The last row has real memory but no entries:
  // with the mask below, the low key 5 would pick bucket 5 of 16, and the final loop would see the
  // write.
  const Case cases[] = {{nullptr, 0}, {nullptr, 65536}, {table_.get(), 0}};
  for (const Case& c : cases) {
    trans_table = c.table;
    trans_entries = c.entries;
    trans_log2 = 0;
    trans_mask = 0xffffffffu;   // what a zero log size derives
    SetKey(1);
    StoreTransTable(block_.get(), 1, 5, 1, kBoundExact, 5, kSomeMove);
    StorePathMoveInHash(block_.get(), 1, kSomeMove);
    ScrubTransScores();
    block_->probe_move[1] = 7;
    int alpha = 0;
    EXPECT_EQ(Probe(1, 1, 1, alpha, 50), kProbeMiss);
    EXPECT_EQ(block_->probe_move[1], 0);
    search_generation = 3;
    ResetHashTables();
    EXPECT_EQ(search_generation, 0);
  }
  for (int b = 0; b < 16; ++b) {
    for (const TransEntry& e : table_[b].entries) EXPECT_EQ(e.data_word.load(), 0u);
  }
}

}  // namespace
