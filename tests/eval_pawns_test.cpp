// Pawn structure terms, the file and shelter bytes, and the pawn hash:
// probe, store, torn slots, cleared slots and a missing table.
#include "eval_test_support.h"
#include "evaluation/evaluate.h"
#include "evaluation/pawns.h"
#include "evaluation/weights.h"

namespace {

using evaltest::EvalTest;
using evaltest::NewBlock;
using evaltest::ScopedPawnTable;
using evaltest::ScopedValue;
using evaltest::SetupFen;

class Pawns : public EvalTest {
 protected:
  // The pawn entry of a position, computed afresh.
  const PawnTableEntry& Entry(const std::string& fen) {
    Setup(fen);
    block_->pawn_entry_copy.key = 0;
    LoadPawnEntry(block_.get());
    return block_->pawn_entry_copy;
  }
};

TEST_F(Pawns, IsolatedDoubledPawnsPayOnlyTheIsolatedPenalty) {
  // a2 and a3, no black pawn on the a-file: one and a half times the
  // isolated penalty each, no doubled penalty; a3 is worth 1 on the table.
  const PawnTableEntry& open = Entry("4k3/8/8/8/8/P7/P7/4K3 w - -");
  EXPECT_EQ(open.pawn_mg, 1 - 2 * (12 + 6));
  EXPECT_EQ(open.pawn_eg, 1 - 2 * (18 + 9));
  // With a black a-pawn the half penalties go, and black pays for its own
  // isolated pawn.
  const PawnTableEntry& closed = Entry("4k3/p7/8/8/8/P7/P7/4K3 w - -");
  EXPECT_EQ(closed.pawn_mg, (1 - 2 * 12) + 12);
  EXPECT_EQ(closed.pawn_eg, (1 - 2 * 18) + 18);
}

TEST_F(Pawns, DoubledPenaltyGoesToEachPawnOfTheFile) {
  const std::string fen = "4k3/8/8/8/8/P7/PP6/4K3 w - -";
  const PawnTableEntry with = Entry(fen);
  ScopedValue<int> mg(doubled_pawn_values[0], 0), eg(doubled_pawn_values[1], 0);
  const PawnTableEntry without = Entry(fen);
  EXPECT_EQ(without.pawn_mg - with.pawn_mg, 2 * 5);
  EXPECT_EQ(without.pawn_eg - with.pawn_eg, 2 * 6);
}

TEST_F(Pawns, FileBytesMarkPawnsPassersAndEmptyFiles) {
  const PawnTableEntry& e = Entry("4k3/1p6/8/8/4P3/8/P7/4K3 w - -");
  EXPECT_EQ(e.pawn_files[kWhite], 0x11);
  EXPECT_EQ(e.pawn_files[kBlack], 0x02);
  EXPECT_EQ(e.passer_files[kWhite], 0x10);  // e4; a2 has b7 ahead of it
  EXPECT_EQ(e.passer_files[kBlack], 0x00);
  EXPECT_EQ(e.pawnless_files, 0xEC);
  EXPECT_EQ(e.key, block_->position.pawn_hash_key);
}

TEST_F(Pawns, CandidateNeedsAsManySupportersAsAttackers) {
  // b4 beside c4 against a6: b5 is attacked once and covered once by c4.
  const PawnTableEntry& e = Entry("4k3/8/p7/8/1PP5/8/8/4K3 w - -");
  EXPECT_EQ(e.candidate_files[kWhite], 0x02);
  EXPECT_EQ(e.passer_files[kWhite], 0x04);
  // b4 with a3 behind it: a4 is the safe square that covers b5. Against
  // a6 alone that suffices; a6 and c6 attack b5 twice.
  EXPECT_EQ(Entry("4k3/8/p7/8/1P6/P7/8/4K3 w - -").candidate_files[kWhite], 0x02);
  EXPECT_EQ(Entry("4k3/8/p1p5/8/1P6/P7/8/4K3 w - -").candidate_files[kWhite], 0x00);
}

TEST_F(Pawns, APawnOnTheSeventhAddsNoSafeSquare) {
  // e7 is defended by d6, so it would make e6 sound if it were a safe
  // square of its own; it is not, and e6 is weak like d6. e7 itself is
  // sound (d6 defends it), passed, and no candidate.
  const std::string fen = "4k3/4P3/3PP3/8/8/8/8/4K3 w - -";
  const PawnTableEntry with = Entry(fen);
  EXPECT_EQ(with.passer_files[kWhite], 0x18);
  EXPECT_EQ(with.candidate_files[kWhite], 0);
  ScopedValue<int> mg(pawn_weak_values[0], 0), eg(pawn_weak_values[1], 0);
  const PawnTableEntry without = Entry(fen);
  EXPECT_EQ(without.pawn_mg - with.pawn_mg, 2 * (16 + 8));
  EXPECT_EQ(without.pawn_eg - with.pawn_eg, 2 * 24);
}

TEST_F(Pawns, HiddenPasserNeedsAFreeWingBesideIt) {
  struct Case {
    const char* fen;
    int bonus_eg;
  } cases[] = {
      {"4k3/2p5/2P5/3P4/8/8/8/4K3 w - -", 40},   // d5 breaks through on d6
      {"4k3/2p1p3/2P5/3P4/8/8/8/4K3 w - -", 0},  // e7 guards the wing
      {"4k3/2p5/2P5/1P6/8/8/8/4K3 w - -", 40},   // b5, to the left
      {"4k3/8/8/8/8/1p6/2P5/4K3 w - -", 0},       // not on the sixth
  };
  for (const Case& c : cases) {
    const int with = Entry(c.fen).pawn_eg;
    ScopedValue<int> eg(hidden_passer_values[1], 0);
    EXPECT_EQ(with - Entry(c.fen).pawn_eg, c.bonus_eg) << c.fen;
  }
}

TEST_F(Pawns, ShelterBytesForBothSidesEvenWithoutPawns) {
  // White f2 g2 h2 only. White: files a-e open (6 5 4 4 4), f 0+1, g 0+2,
  // h 0+2. Black, without pawns: f 0+3, g 0+4, h 0+4.
  const PawnTableEntry& e = Entry("4k3/8/8/8/8/8/5PPP/4K3 w - -");
  EXPECT_EQ(e.qside_shelter_gaps[kWhite], 15);
  EXPECT_EQ(e.dfile_shelter_gaps[kWhite], 12);
  EXPECT_EQ(e.efile_shelter_gaps[kWhite], 9);
  EXPECT_EQ(e.kside_shelter_gaps[kWhite], 5);
  EXPECT_EQ(e.qside_shelter_gaps[kBlack], 15);
  EXPECT_EQ(e.dfile_shelter_gaps[kBlack], 12);
  EXPECT_EQ(e.efile_shelter_gaps[kBlack], 11);
  EXPECT_EQ(e.kside_shelter_gaps[kBlack], 11);
}

TEST_F(Pawns, FileShelterDefects) {
  struct Case {
    const char* fen;
    int file, side, defects;
  } cases[] = {
      {"4k3/8/8/8/8/8/5PPP/4K3 w - -", 6, kWhite, 1 + 2 + 2},
      {"4k3/8/8/8/8/6P1/5P1P/4K3 w - -", 6, kWhite, 1 + 3 + 2},   // g3: 1 + 2
      {"4k3/8/8/8/6P1/8/5P1P/4K3 w - -", 6, kWhite, 1 + 4 + 2},   // g4: 2 + 2
      {"4k3/8/8/8/8/6p1/5PPP/4K3 w - -", 6, kWhite, 1 + 3 + 2},   // storm from g3
      {"4k3/8/6p1/8/8/8/5PPP/4K3 w - -", 6, kWhite, 1 + 0 + 2},   // g6 is far
      // A storming pawn on the third with no own pawn on a rook file: 3 + 4;
      // with the b- and c-files open the window reaches 16.
      {"4k3/8/8/8/8/p7/8/4K3 w - -", 0, kWhite, 7 + 5},
      {"4k3/8/8/8/8/p7/8/4K3 w - -", 1, kWhite, 7 + 5 + 4},
      // Black's view of the same storm: the a3 pawn is its own.
      {"4k3/8/8/8/8/p7/8/4K3 w - -", 1, kBlack, 2 + 2 + 5 + 4},
  };
  for (const Case& c : cases) {
    Setup(c.fen);
    EXPECT_EQ(ScoreKingFileShelter(block_.get(), c.file, c.side), c.defects) << c.fen << " file " << c.file;
  }
  EXPECT_EQ(Entry("4k3/8/8/8/8/p7/8/4K3 w - -").qside_shelter_gaps[kWhite], 16);
}

TEST_F(Pawns, TableSlotIsStoredEncodedAndReadBack) {
  ScopedPawnTable table(10);
  const std::string fen = "4k3/pp3ppp/8/8/8/8/PPP2PPP/4K3 w - -";
  const int wtm = Setup(fen);
  const int score = ComputeStaticScore(block_.get(), 1, wtm, -99999, 99999);
  const u64 key = block_->position.pawn_hash_key;
  PawnTableEntry& slot = table.SlotFor(key);
  EXPECT_EQ(slot.key ^ PawnEntryDataXor(slot), key);
  EXPECT_NE(slot.key, key);

  // A consistent slot is trusted: plant another pawn score in it.
  slot.pawn_mg += 500;
  slot.pawn_eg += 500;
  slot.key = key ^ PawnEntryDataXor(slot);
  auto other = NewBlock();
  SetupFen(other.get(), fen);
  EXPECT_EQ(ComputeStaticScore(other.get(), 1, wtm, -99999, 99999), score + 500);
}

TEST_F(Pawns, TornSlotIsRecomputed) {
  ScopedPawnTable table(10);
  const std::string fen = "4k3/pp3ppp/8/8/8/8/PPP2PPP/4K3 w - -";
  const int wtm = Setup(fen);
  const int score = ComputeStaticScore(block_.get(), 1, wtm, -99999, 99999);
  PawnTableEntry& slot = table.SlotFor(block_->position.pawn_hash_key);
  const PawnTableEntry good = slot;
  // One word changed (as if half written by another thread).
  slot.pawn_mg += 500;
  auto other = NewBlock();
  SetupFen(other.get(), fen);
  EXPECT_EQ(ComputeStaticScore(other.get(), 1, wtm, -99999, 99999), score);
  EXPECT_EQ(slot.pawn_mg, good.pawn_mg);
  EXPECT_EQ(slot.key, good.key);
  // The file bytes too: a torn shelter word is caught the same way.
  slot.kside_shelter_gaps[kWhite] ^= 0x10;
  auto third = NewBlock();
  SetupFen(third.get(), fen);
  ComputeStaticScore(third.get(), 1, wtm, -99999, 99999);
  EXPECT_EQ(third->pawn_entry_copy.kside_shelter_gaps[kWhite], good.kside_shelter_gaps[kWhite]);
}

TEST_F(Pawns, ClearedSlotsNeverMatchAPawnKeyOfZero) {
  ScopedPawnTable table(4);
  // Pawn keys of ranks 1 and 8 are zero: this structure's key is 0, the
  // key a cleared slot and a new block's copy decode to.
  const int wtm = Setup("4k3/8/8/8/8/8/8/P3K3 w - -");
  ASSERT_EQ(block_->position.pawn_hash_key, 0u);
  ComputeStaticScore(block_.get(), 1, wtm, -99999, 99999);
  EXPECT_EQ(block_->pawn_entry_copy.pawn_files[kWhite], 0x01);
  EXPECT_EQ(block_->pawn_entry_copy.pawn_mg, -(12 + 6));
  // Such a structure is not stored either.
  const PawnTableEntry& slot = table.SlotFor(0);
  EXPECT_EQ(slot.key, 0u);
  EXPECT_EQ(slot.pawn_files[kWhite], 0);
}

TEST_F(Pawns, NoTableAfterAFailedAllocation) {
  // The fixture runs without a table (null, 0 entries, mask 0).
  ASSERT_EQ(pawn_table, nullptr);
  const std::string fen = "4k3/pp3ppp/8/8/8/8/PPP2PPP/4K3 w - -";
  const int wtm = Setup(fen);
  const int without = ComputeStaticScore(block_.get(), 1, wtm, -99999, 99999);
  EXPECT_EQ(ComputeStaticScore(block_.get(), 1, wtm, -99999, 99999), without);
  ScopedPawnTable table(10);
  auto other = NewBlock();
  SetupFen(other.get(), fen);
  EXPECT_EQ(ComputeStaticScore(other.get(), 1, wtm, -99999, 99999), without);
}

}  // namespace
