// Nodes per second of a fixed-depth search over the six benchmark
// positions, each searched from a cleared hash table by deepening one ply
// at a time from ply 1. Usage: search_bench [depth adjustment], added to
// each position's depth as the "bench" variants do (default 0: about half
// a minute); the node counts are the same on every run.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/fen_board.h"
#include "tests/search_harness.h"

namespace {

struct BenchPosition {
  const char* fen;
  int depth;
};

// The benchmark positions with the "bench" command's depths.
constexpr BenchPosition kPositions[] = {
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - -", 15},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq -", 15},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - -", 18},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -", 15},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - -", 16},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq -", 15},
};

}  // namespace

int main(int argc, char** argv) {
  const int adjustment = argc > 1 ? std::atoi(argv[1]) : 0;
  search_harness::HashTablesForTest tables(20);
  u64 total_nodes = 0;
  double total_seconds = 0;
  for (const BenchPosition& p : kPositions) {
    testing_board::BlockPtr block = testing_board::NewBlock();
    const int side = testing_board::SetUpFen(block.get(), p.fen);
    ResetHashTables();
    const int depth = p.depth + adjustment < 1 ? 1 : p.depth + adjustment;
    const auto start = std::chrono::steady_clock::now();
    const int score = search_harness::SearchToDepth(block.get(), side, depth);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total_nodes += block->node_count;
    total_seconds += seconds;
    std::printf("depth %2d  score %6d  nodes %12llu  %7.2fs  %s\n", depth, score,
                (unsigned long long)block->node_count, seconds, p.fen);
  }
  std::printf("Total nodes: %llu\n", (unsigned long long)total_nodes);
  std::printf("Nodes per second: %.0f\n", total_seconds > 0 ? double(total_nodes) / total_seconds : 0.0);
  std::printf("Total elapsed time: %.2f\n", total_seconds);
}
