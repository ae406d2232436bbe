/*
 * Checks the order in which the move picker hands out moves, and the phase it reports with each.
 * PickAll builds a position from a FEN string, plants a hash move and killers at ply 1, and calls
 * PickMove or PickEvasion until the returned phase is 0. The picker keeps its progress in
 * next_status[1] and leaves each move in ply_move[1], so both must belong to the same block
 * throughout. The tests then compare positions, phases and counts in the collected list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/move_picker.h"
#include "tests/fen_board.h"

using namespace testing_board;

namespace {

struct Picked {
  u32 move;
  int phase;
};

// Sets the position up at ply 1 with the given hash move and killers and
// collects everything the picker hands out.
std::vector<Picked> PickAll(const char* fen, u32 hash_move, u32 killer_newest = 0, u32 killer_older = 0,
                            bool evasion = false) {
  BlockPtr block = NewBlock();
  const int side = SetUpFen(block.get(), fen);
  // The picker is called for ply 1, so that ply needs the position found at ply 0.
  block->ply_status[1] = block->ply_status[0];
  // No moves are stored for ply 0, so the list of ply 1 starts at the front of the buffer.
  block->list_end[0] = block->move_buffer;
  block->list_end[1] = block->move_buffer;
  block->probe_move[1] = i32(hash_move);
  block->killer_moves[1] = {i32(killer_newest), i32(killer_older)};
  // The picker resumes from this phase on each call, so it has to start at the hash move for the
  // full sequence to run.
  block->next_status[1].phase = kPickHashMove;
  std::vector<Picked> picked;
  while (const int phase = evasion ? PickEvasion(block.get(), 1, side) : PickMove(block.get(), 1, side)) {
    picked.push_back({u32(block->ply_move[1]), phase});
    // Stops a picker that never finishes; the oversized list then fails the size and count checks
    // instead of hanging the test.
    if (picked.size() > 500) break;
  }
  return picked;
}

int CountOf(const std::vector<Picked>& picked, u32 move) {
  return int(std::count_if(picked.begin(), picked.end(), [&](const Picked& p) { return p.move == move; }));
}

// Gives the first position of the move, or -1 when it was not handed out; a repeated move is found
// at its earlier place.
int IndexOf(const std::vector<Picked>& picked, u32 move) {
  for (size_t i = 0; i < picked.size(); ++i)
    if (picked[i].move == move) return int(i);
  return -1;
}

// Counts squares from a1 = 0 along the ranks to h8 = 63: "e4" gives 3 * 8 + 4 = 28.
constexpr int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

TEST(PickMove, CapturingHashMoveComesOnce) {
  // The five king steps include d1 and d2, which the queen attacks along the open file: PickMove
  // does not filter out moves into check.
  const char* fen = "4k3/8/8/3q4/4P3/8/8/4K3 w - -";
  const u32 exd5 = MakeMove(sq("e4"), sq("d5"), kPawn, kQueen);
  const auto picked = PickAll(fen, exd5);
  ASSERT_FALSE(picked.empty());
  EXPECT_EQ(picked[0].move, exd5);
  EXPECT_EQ(picked[0].phase, kPickHashMove);
  EXPECT_EQ(CountOf(picked, exd5), 1);
  // Everything else still comes: the pawn push and five king steps.
  EXPECT_EQ(picked.size(), 7u);
}

TEST(PickMove, CapturesBySortKeyThenLosingCapturesFirstAmongTheRest) {
  // dxe5 (queen) before dxc5 (rook); Qxh6 loses the queen to g7 and waits.
  const char* fen = "4k3/6p1/7p/2r1q3/3P4/8/8/4K2Q w - -";
  const u32 dxe5 = MakeMove(sq("d4"), sq("e5"), kPawn, kQueen);
  const u32 dxc5 = MakeMove(sq("d4"), sq("c5"), kPawn, kRook);
  const u32 qxh6 = MakeMove(sq("h1"), sq("h6"), kQueen, kPawn);
  const auto picked = PickAll(fen, 0);
  ASSERT_GE(picked.size(), 4u);
  EXPECT_EQ(picked[0].move, dxe5);
  EXPECT_EQ(picked[0].phase, kPickGoodCapture);
  EXPECT_EQ(picked[1].move, dxc5);
  EXPECT_EQ(picked[1].phase, kPickGoodCapture);
  // Qxh6 is withheld from the good captures but not dropped: it opens the remaining phase, ahead
  // of the quiet moves.
  EXPECT_EQ(picked[2].move, qxh6);
  EXPECT_EQ(picked[2].phase, kPickRemaining);
  // From here on no capture may appear, so the two good captures are not repeated with the rest.
  for (size_t i = 3; i < picked.size(); ++i) {
    EXPECT_EQ(picked[i].phase, kPickRemaining);
    EXPECT_FALSE(IsCaptureOrPromotion(picked[i].move));
  }
  EXPECT_EQ(CountOf(picked, qxh6), 1);
}

TEST(PickMove, KillersComeAfterCapturesAndSkipTheHashMove) {
  const char* fen = "4k3/8/8/8/8/8/3p4/4K3 w - -";
  const u32 kxd2 = MakeMove(sq("e1"), sq("d2"), kKing, kPawn);
  const u32 kf1 = MakeMove(sq("e1"), sq("f1"), kKing);
  const u32 kf2 = MakeMove(sq("e1"), sq("f2"), kKing);
  const u32 ke2 = MakeMove(sq("e1"), sq("e2"), kKing);
  // Newest killer equals the hash move: skipped in phase 4.
  auto picked = PickAll(fen, kf1, kf1, kf2);
  ASSERT_GE(picked.size(), 4u);
  EXPECT_EQ(picked[0].move, kf1);
  EXPECT_EQ(picked[0].phase, kPickHashMove);
  EXPECT_EQ(picked[1].move, kxd2);
  EXPECT_EQ(picked[1].phase, kPickGoodCapture);
  EXPECT_EQ(picked[2].move, kf2);
  EXPECT_EQ(picked[2].phase, kPickKiller2);
  EXPECT_EQ(picked[3].phase, kPickRemaining);
  // A quiet hash move and the killers come again with the rest.
  EXPECT_EQ(CountOf(picked, kf1), 2);
  EXPECT_EQ(CountOf(picked, kf2), 2);

  // With no hash move, Kxd2 comes first at index 0 and both killers follow it, the newest before
  // the older.
  picked = PickAll(fen, 0, ke2, kf2);
  ASSERT_GE(picked.size(), 3u);
  EXPECT_EQ(picked[1].move, ke2);
  EXPECT_EQ(picked[1].phase, kPickKiller1);
  EXPECT_EQ(picked[2].move, kf2);
  EXPECT_EQ(picked[2].phase, kPickKiller2);

  // A killer that cannot be played here is passed over.
  picked = PickAll(fen, 0, MakeMove(sq("a1"), sq("a2"), kRook));
  // The older killer is 0, meaning none, so both killer phases yield nothing and index 1, right
  // after Kxd2, is already one of the rest.
  EXPECT_EQ(picked[1].phase, kPickRemaining);
}

TEST(PickMove, WithoutCapturesOrKillersTheRestFollowsTheHashMove) {
  const char* fen = "4k3/8/8/8/8/8/8/4K3 w - -";
  const u32 kd1 = MakeMove(sq("e1"), sq("d1"), kKing);
  const auto picked = PickAll(fen, kd1);
  // Five king steps plus the hash move make six: the quiet Kd1 is handed out first and then again
  // among the rest.
  ASSERT_EQ(picked.size(), 6u);
  EXPECT_EQ(picked[0].phase, kPickHashMove);
  EXPECT_EQ(picked[1].phase, kPickRemaining);
}

TEST(PickMove, HashMoveThatDoesNotFitIsNotHandedOut) {
  const char* fen = "4k3/8/8/8/8/8/8/4K3 w - -";
  // There is no rook on a1, so the picker must check the hash move against the board before
  // handing it out; the five king steps remain.
  const u32 bogus = MakeMove(sq("a1"), sq("a8"), kRook);
  const auto picked = PickAll(fen, bogus);
  EXPECT_EQ(CountOf(picked, bogus), 0);
  EXPECT_EQ(picked.size(), 5u);
}

TEST(PickMove, BadPhaseIsReported) {
  BlockPtr block = NewBlock();
  const int side = SetUpFen(block.get(), "4k3/8/8/8/8/8/8/4K3 w - -");
  block->list_end[0] = block->move_buffer;
  // Each picker is given a phase that only the other one handles. It must print its own name and
  // the phase number, then return kPickDone instead of guessing a move.
  block->next_status[1].phase = kPickGenerateEvasions;
  testing::internal::CaptureStdout();
  EXPECT_EQ(PickMove(block.get(), 1, side), kPickDone);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "oops!  next_status.phase is bad! [normal 7]\n");
  block->next_status[1].phase = kPickGoodCapture;
  testing::internal::CaptureStdout();
  EXPECT_EQ(PickEvasion(block.get(), 1, side), kPickDone);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "oops!  next_status.phase is bad! [evasion 3]\n");
}

TEST(PickEvasion, CaptureOfCheckerThenInterpositionsThenKingSteps) {
  // The rook on e6 checks; dxe6 takes it, the bishop can block on e4 (lost
  // to the rook) or e2 (covered by the king), and the king can step aside.
  const char* fen = "k7/8/4r3/3P4/8/5B2/8/4K3 w - -";
  const u32 dxe6 = MakeMove(sq("d5"), sq("e6"), kPawn, kRook);
  const u32 be4 = MakeMove(sq("f3"), sq("e4"), kBishop);
  const u32 be2 = MakeMove(sq("f3"), sq("e2"), kBishop);
  const auto picked = PickAll(fen, 0, 0, 0, true);
  // Seven is one capture, two interpositions and four king steps. The step to e2 is missing
  // because the rook covers it, so unlike PickMove this picker leaves out such king moves.
  ASSERT_EQ(picked.size(), 7u);
  EXPECT_EQ(picked[0].move, dxe6);
  const int first_king = 3;
  // The test does not fix the order of the two interpositions, only that both come before the king
  // steps.
  EXPECT_LT(IndexOf(picked, be4), first_king);
  EXPECT_LT(IndexOf(picked, be2), first_king);
  for (int i = first_king; i < 7; ++i) EXPECT_EQ(MovePiece(picked[i].move), kKing);
  for (const Picked& p : picked) EXPECT_EQ(p.phase, kPickRemaining);
}

TEST(PickEvasion, HashMoveFirstAndOnlyOnce) {
  const char* fen = "k7/8/4r3/3P4/8/5B2/8/4K3 w - -";
  const u32 kd1 = MakeMove(sq("e1"), sq("d1"), kKing);
  const auto picked = PickAll(fen, kd1, 0, 0, true);
  // The total stays at seven because the evasion picker skips the hash move later on, even a quiet
  // one, which PickMove would hand out twice.
  ASSERT_EQ(picked.size(), 7u);
  EXPECT_EQ(picked[0].move, kd1);
  EXPECT_EQ(picked[0].phase, kPickHashMove);
  EXPECT_EQ(CountOf(picked, kd1), 1);
  EXPECT_EQ(picked[1].move, MakeMove(sq("d5"), sq("e6"), kPawn, kRook));
}

}  // namespace
