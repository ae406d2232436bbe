// The benchmark's six positions searched to their fixed depths with 1, 2,
// 4 and 8 threads, as "bench" runs them after "mt": nodes per second and
// the time to reach the depths, with the gain over one thread.
//
// Usage: smp_bench [depth adjustment [runs [thread counts...]]]; the
// adjustment is added to each position's depth as the "bench" variants do
// (default -1, about 15 seconds for one thread). Each count runs `runs`
// times (default 3) and the fastest run is shown, since other work on the
// machine only ever slows a run down.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "book/book_select.h"
#include "interface/clock.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "interface/thinking_output.h"
#include "base/messages.h"
#include "search/root.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/time_control.h"
#include "search/tt.h"
#include "tests/fen_board.h"
#include "tools/benchmark.h"

namespace {

void* Aligned(size_t alignment, size_t bytes) {
  void* storage = std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
  if (!storage) {
    std::fprintf(stderr, "out of memory\n");
    std::exit(1);
  }
  return storage;
}

// Start-up's part that the search needs: tables, blocks, locks and hash
// tables (64 MB of transposition table, as a real game would use).
void PrepareEngine() {
  testing_board::BuildTablesOnce();
  search_blocks[0] = ConstructSearchBlock(Aligned(2048, sizeof(SearchBlock)));
  search_blocks[0]->in_use = 1;
  search_blocks[0]->split_ply = 1;
  search_blocks[0]->list_end[0] = search_blocks[0]->move_buffer;
  for (int i = 1; i < kSearchBlockCount; ++i)
    search_blocks[i] = ConstructSearchBlock(Aligned(2048, sizeof(SearchBlock)));
  PrepareThreadSync();
  threads_started = 1;
  trans_log2 = 22;
  trans_entries = 1 << trans_log2;
  trans_mask = (1u << (trans_log2 - 2)) - 1;
  trans_table = static_cast<TransBucket*>(Aligned(64, size_t(trans_entries) * sizeof(TransEntry)));
  pawn_log2 = 16;
  pawn_entries = 1 << pawn_log2;
  pawn_table_mask = u32(pawn_entries - 1);
  pawn_table = static_cast<PawnTableEntry*>(Aligned(32, size_t(pawn_entries) * sizeof(PawnTableEntry)));
  verbosity_mask = 0;
  batch_mode = 1;
  fixed_move_time = 90000;
  // The searches run as in the program, through the interface's hooks.
  InstallSearchHooks();
}

struct RunResult {
  unsigned long long nodes = 0;
  double seconds = 0;
  int splits = 0;
};

RunResult RunAllPositions(int threads, int adjustment) {
  RunResult result;
  thread_limit = threads;
  EndSurplusThreads();
  for (const BenchmarkPosition& p : benchmark_positions) {
    const std::string fen = BenchmarkFen(p);
    SearchBlock* block = search_blocks[0];
    const int side = testing_board::SetUpFen(block, fen.c_str());
    depth_limit = p.depth + adjustment < 1 ? 1 : p.depth + adjustment;
    ResetHashTables();
    previous_variation = VariationRecord{};
    search_active = 1;
    const auto start = std::chrono::steady_clock::now();
    IterativeDeepening(side, kSearchForMove, 0);
    result.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    search_active = 0;
    result.nodes += block->node_count;
    result.splits += split_count;
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int adjustment = argc > 1 ? std::atoi(argv[1]) : -1;
  const int runs = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 3;
  std::vector<int> counts;
  for (int i = 3; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {1, 2, 4, 8};
  PrepareEngine();

  std::printf("depth adjustment %d, %d positions, fastest of %d runs\n", adjustment, kBenchmarkPositionCount, runs);
  std::printf("threads        nodes      nps   time(s)   splits   nps gain   time gain\n");
  double base_nps = 0, base_seconds = 0;
  for (int threads : counts) {
    RunResult r = RunAllPositions(threads, adjustment);
    for (int run = 1; run < runs; ++run) {
      const RunResult again = RunAllPositions(threads, adjustment);
      if (again.seconds < r.seconds) r = again;
    }
    const double nps = r.seconds > 0 ? double(r.nodes) / r.seconds : 0;
    if (base_nps == 0) {
      base_nps = nps;
      base_seconds = r.seconds;
    }
    std::printf("%7d %12llu %8.0f %9.2f %8d %9.2fx %10.2fx\n", threads, r.nodes, nps, r.seconds, r.splits,
                base_nps > 0 ? nps / base_nps : 0, r.seconds > 0 ? base_seconds / r.seconds : 0);
    std::fflush(stdout);
  }
  thread_limit = 0;
  EndSurplusThreads();
}
