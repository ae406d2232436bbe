// Leaves per second of the perft count: make, attack test and unmake at
// every leaf, on one core. Usage: perft_bench [depth reduction]
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/fen_board.h"
#include "tools/perft.h"

using namespace testing_board;

// Runs each position at its depth less the reduction, so a reduction of 1 gives depths 5 and 4.
// The exit status is 1 when a checked count differs from the expected one.
int main(int argc, char** argv) {
  const int reduction = argc > 1 ? std::atoi(argv[1]) : 0;
  struct Case {
    const char* fen;
    int depth;
    u64 expected;
  } const cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 6, 119060324},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5, 193690690},
  };
  BlockPtr block = NewBlock();
  u64 total = 0;
  double total_seconds = 0;
  int status = 0;
  for (const Case& c : cases) {
    const int depth = c.depth - reduction;
    // A reduction of 5 leaves depths 1 and 0, and the second case is skipped.
    if (depth < 1) continue;
    const int side = SetUpFen(block.get(), c.fen);
    // Counting starts at ply 1, while the set-up status is read from ply 0.
    block->ply_status[1] = block->ply_status[0];
    // The counter is global, so it is reset for each case's count to stand alone.
    perft_leaf_count = 0;
    const auto start = std::chrono::steady_clock::now();
    CountLeafNodes(block.get(), 1, depth, side);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The expected totals belong to the full depths, so a changed depth is timed but not checked.
    const bool checked = reduction == 0;
    if (checked && perft_leaf_count != c.expected) status = 1;
    std::printf("%-66s depth %d: %llu leaves%s in %.3f s, %.1f million leaves per second\n", c.fen, depth,
                (unsigned long long)perft_leaf_count,
                checked ? (perft_leaf_count == c.expected ? " (correct)" : " (WRONG)") : "", seconds,
                perft_leaf_count / seconds / 1e6);
    total += perft_leaf_count;
    total_seconds += seconds;
  }
  std::printf("total: %llu leaves in %.3f s, %.1f million leaves per second\n", (unsigned long long)total,
              total_seconds, total / total_seconds / 1e6);
  return status;
}
