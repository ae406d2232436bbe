// Nodes per second of a fixed-depth search over the six benchmark
// positions, each searched from a cleared hash table by deepening one ply
// at a time from ply 1. Usage: search_bench [depth adjustment], added to
// each position's depth as the "bench" variants do (default 0: about half
// a minute); the node counts are the same on every run.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/fen_board.h"
#include "tools/benchmark.h"
#include "tests/search_harness.h"

int main(int argc, char** argv) {
  const int adjustment = argc > 1 ? std::atoi(argv[1]) : 0;
  search_harness::HashTablesForTest tables(20);
  u64 total_nodes = 0;
  double total_seconds = 0;
  for (const BenchmarkPosition& p : benchmark_positions) {
    const std::string fen = BenchmarkFen(p);
    testing_board::BlockPtr block = testing_board::NewBlock();
    const int side = testing_board::SetUpFen(block.get(), fen.c_str());
    ResetHashTables();
    const int depth = p.depth + adjustment < 1 ? 1 : p.depth + adjustment;
    const auto start = std::chrono::steady_clock::now();
    const int score = search_harness::SearchToDepth(block.get(), side, depth);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total_nodes += block->node_count;
    total_seconds += seconds;
    std::printf("depth %2d  score %6d  nodes %12llu  %7.2fs  %s\n", depth, score,
                (unsigned long long)block->node_count, seconds, fen.c_str());
  }
  std::printf("Total nodes: %llu\n", (unsigned long long)total_nodes);
  std::printf("Nodes per second: %.0f\n", total_seconds > 0 ? double(total_nodes) / total_seconds : 0.0);
  std::printf("Total elapsed time: %.2f\n", total_seconds);
}
