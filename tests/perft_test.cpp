#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fen_board.h"
#include "tools/perft.h"

using namespace testing_board;

namespace {

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
const char* const kKiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
const char* const kRookEndgame = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -";
const char* const kPromotions = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -";
const char* const kMiddlegame = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -";

struct PerftCase {
  const char* fen;
  std::vector<u64> counts;   // by depth, from 1
};

u64 Perft(const char* fen, int depth) {
  BlockPtr block = NewBlock();
  const int side = SetUpFen(block.get(), fen);
  // As the perft command does: the count starts at ply 1.
  block->ply_status[1] = block->ply_status[0];
  perft_leaf_count = 0;
  CountLeafNodes(block.get(), 1, depth, side);
  return perft_leaf_count;
}

TEST(Perft, PublishedCountsOfWellKnownPositions) {
  const PerftCase cases[] = {
      {kStart, {20, 400, 8902, 197281, 4865609}},
      {kKiwipete, {48, 2039, 97862, 4085603}},
      {kRookEndgame, {14, 191, 2812, 43238, 674624}},
      {kPromotions, {6, 264, 9467, 422333}},
      {kMiddlegame, {44, 1486, 62379}},
      // Black to move, mirrored colours of the promotion position.
      {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -", {6, 264, 9467, 422333}},
  };
  for (const PerftCase& c : cases)
    for (size_t depth = 1; depth <= c.counts.size(); ++depth)
      EXPECT_EQ(Perft(c.fen, int(depth)), c.counts[depth - 1]) << c.fen << " depth " << depth;
}

TEST(Perft, RestoresThePositionAndKeepsListsInTheBuffer) {
  BlockPtr block = NewBlock();
  const int side = SetUpFen(block.get(), kKiwipete);
  block->ply_status[1] = block->ply_status[0];
  const BoardState before = block->position;
  const int fills[2] = {block->repetition_fill[0], block->repetition_fill[1]};
  perft_leaf_count = 0;
  CountLeafNodes(block.get(), 1, 3, side);
  EXPECT_TRUE(SamePosition(block->position, before));
  EXPECT_EQ(block->repetition_fill[0], fills[0]);
  EXPECT_EQ(block->repetition_fill[1], fills[1]);
  EXPECT_GE(block->list_end[1], block->move_buffer);
  EXPECT_LE(block->list_end[3], block->move_buffer + kMoveBufferSize);
}

// A side that leaves its king in check is never counted: at the last ply
// through the attack test, deeper through the king capture. The bishop is
// pinned, so only the four king steps count, each answered by 15 moves.
TEST(Perft, CountsOnlyLegalSequences) {
  const char* const pinned = "4r2k/8/8/8/8/8/4B3/4K3 w - -";
  EXPECT_EQ(Perft(pinned, 1), 4u);
  EXPECT_EQ(Perft(pinned, 2), 60u);
}

// The deep counts of the benchmark positions: minutes under the
// sanitizers, so disabled; .ci/run runs them in its release pass
// (--gtest_also_run_disabled_tests).
TEST(Perft, DISABLED_DeepCounts) {
  EXPECT_EQ(Perft(kStart, 6), 119060324u);
  EXPECT_EQ(Perft(kKiwipete, 5), 193690690u);
  EXPECT_EQ(Perft(kRookEndgame, 6), 11030083u);
  EXPECT_EQ(Perft(kPromotions, 5), 15833292u);
  EXPECT_EQ(Perft(kMiddlegame, 4), 2103487u);
}

}  // namespace
