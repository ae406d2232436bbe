// The parallel search. Every suite here is named Threads..., which the
// thread-sanitizer pass of the CI selects.
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "book/book_select.h"
#include "interface/clock.h"
#include "interface/command.h"
#include "interface/engine_state.h"
#include "interface/input.h"
#include "interface/messages.h"
#include "position/move_text.h"
#include "search/root.h"
#include "search/search.h"
#include "search/split_point.h"
#include "search/threads.h"
#include "search/time_control.h"
#include "tests/fen_board.h"
#include "tests/search_harness.h"

using namespace testing_board;

namespace {

constexpr int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// The 512 split blocks and the locks, as start-up makes them; made once
// for the whole test program, as the engine never frees them either.
void PrepareSplitBlocksOnce() {
  static const bool ready = [] {
    BuildTablesOnce();
    for (int i = 1; i < kSearchBlockCount; ++i) {
      void* storage = std::aligned_alloc(2048, (sizeof(SearchBlock) + 2047) / 2048 * 2048);
      search_blocks[i] = ConstructSearchBlock(storage);
    }
    PrepareThreadSync();
    threads_started = 1;
    AllocateCommandWords();
    return true;
  }();
  (void)ready;
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Block 0 is a fresh block with private hash tables; searches run to a
// fixed depth with nothing printed and no input polled.
class ThreadsSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareSplitBlocksOnce();
    saved_block_ = search_blocks[0];
    saved_verbosity_ = verbosity_mask;
    search_blocks[0] = block_.get();
    block_->in_use = 1;
    block_->split_ply = 1;
    verbosity_mask = 0;
    batch_mode = 1;
    depth_limit = node_limit = only_move = fixed_move_time = 0;
    search_active = ponder_active = ponder_pick_active = analysis_loop_active = annotating = book_search_active = 0;
    ponder_allowed = 0;
    previous_variation = VariationRecord{};
    prior_search_score = mate_score_seen = 0;
    stop_threads_when_idle = 1;
    split_worker_limit = 4;
    split_min_nodes = 1000;
    root_split_allowed = 1;
  }
  void TearDown() override {
    thread_limit = 0;
    EndSurplusThreads();
    EXPECT_EQ(threads_created, 0);
    idle_threads = 0;
    search_blocks[0] = saved_block_;
    verbosity_mask = saved_verbosity_;
    batch_mode = 0;
    depth_limit = 0;
    stop_threads_when_idle = 1;
    previous_variation = VariationRecord{};
    root_candidate_count = 0;
    current_iteration = 0;
  }

  int SetUpPosition(const char* fen) {
    ResetHashTables();
    previous_variation = VariationRecord{};
    return SetUpFen(block_.get(), fen);
  }
  // The best move of a search to the depth with the given thread count.
  MoveWord SearchWith(int threads, const char* fen, int depth) {
    const int side = SetUpPosition(fen);
    thread_limit = threads;
    depth_limit = depth;
    IterativeDeepening(side, kSearchForMove, 0);
    return MoveWord(block_->ply_path[0].line_moves[1]);
  }
  std::string San(const char* fen, MoveWord move) {
    const int side = SetUpFen(block_.get(), fen);
    block_->ply_status[1] = block_->ply_status[0];
    return MoveToSAN(block_.get(), move, 1, side);
  }

  BlockPtr block_ = NewBlock();
  search_harness::HashTablesForTest tables_{20};
  SearchBlock* saved_block_ = nullptr;
  int saved_verbosity_ = 0;
};

TEST_F(ThreadsSearch, FourThreadsFindTheMoveOneThreadFinds) {
  struct Case {
    const char* fen;
    int depth;
    const char* best;
  } cases[] = {
      {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -", 8, "Qg6"},
      {"5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - -", 8, "Rg3"},
      {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - -", 8, "Qxh7+"},
      {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - -", 8, "Qc4+"},
  };
  for (const Case& c : cases) {
    const MoveWord alone = SearchWith(1, c.fen, c.depth);
    EXPECT_EQ(split_count, 0);
    const MoveWord shared = SearchWith(4, c.fen, c.depth);
    EXPECT_GT(split_count, 0) << c.fen;
    EXPECT_EQ(San(c.fen, alone), c.best) << c.fen;
    EXPECT_EQ(San(c.fen, shared), c.best) << c.fen;
  }
}

TEST_F(ThreadsSearch, OneThreadOrNoneMakesNoThreadAndNoSplit) {
  for (int threads : {0, 1}) {
    SearchWith(threads, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", 6);
    EXPECT_EQ(threads_created, 0);
    EXPECT_EQ(split_count, 0);
    EXPECT_EQ(idle_threads, 0);
  }
}

TEST_F(ThreadsSearch, WorkersEndAfterTheSearchUnlessKept) {
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -";
  SearchWith(4, fen, 7);
  EXPECT_EQ(threads_created, 0) << "smpnice ends them";

  stop_threads_when_idle = 0;
  SearchWith(4, fen, 7);
  EXPECT_EQ(threads_created, 3);
  ponder_allowed = 1;
  stop_threads_when_idle = 1;
  SearchWith(4, fen, 7);
  EXPECT_EQ(threads_created, 3) << "pondering keeps them";
  ponder_allowed = 0;
}

TEST_F(ThreadsSearch, RaisingTheCountStartsOnlyTheMissingThreads) {
  stop_threads_when_idle = 0;
  SearchWith(2, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", 5);
  ASSERT_EQ(threads_created, 1);
  // Wait until the worker sits in its idle loop again.
  while (idle_threads != 1) std::this_thread::yield();

  thread_limit = 4;
  testing::internal::CaptureStdout();
  verbosity_mask = kShowGeneral;
  StartWorkerThreads();
  verbosity_mask = 0;
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "starting thread 2\nstarting thread 3\n");
  EXPECT_EQ(threads_created, 3);
  EXPECT_GE(threads_started, 4);
}

// The thread count changes between searches; a lowered count waits for
// the surplus threads to leave, so the next start numbers its new threads
// after those still alive and never gives one slot to two threads.
TEST_F(ThreadsSearch, ChangingTheCountLeavesNoStrayThread) {
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -";
  stop_threads_when_idle = 0;
  struct Step {
    int threads;
    int alive;   // workers once the command has returned
  } steps[] = {{2, 0}, {8, 1}, {1, 0}, {8, 0}, {3, 2}, {12, 2}, {0, 0}};
  for (const Step& step : steps) {
    snprintf(input_line, kInputLineSize, "mt %d", step.threads);
    ASSERT_EQ(ExecuteCommand(block_.get()), kCommandDone);
    EXPECT_EQ(threads_created, step.alive) << step.threads;
    for (int t = std::max(thread_limit, 1); t < kThreadGroups; ++t) EXPECT_EQ(worker_block[t], kWorkerQuit) << t;
    SearchWith(thread_limit, fen, 6);
    EXPECT_EQ(threads_created, std::max(thread_limit - 1, 0)) << step.threads;
  }
}

TEST_F(ThreadsSearch, IdleWorkersUseNoProcessor) {
  stop_threads_when_idle = 0;
  SearchWith(8, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", 6);
  ASSERT_EQ(threads_created, 7);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));   // past the short spin
  const double before = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double used = ProcessCpuSeconds() - before;
  EXPECT_LT(used, 0.1) << "seven spinning workers would use about 2 seconds";

  // Sleeping workers still wake for the next search.
  const MoveWord best = SearchWith(8, "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -", 7);
  EXPECT_EQ(San("2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - -", best), "Qg6");
  EXPECT_GT(split_count, 0);
}

// The benchmark's six positions (three plies short of their depths, to stay
// quick) searched as "bench" does after "mt 4": each from a cleared hash
// table, as a timed search.
TEST_F(ThreadsSearch, BenchmarkPositionsWithFourThreads) {
  const struct {
    const char* fen;
    int depth;
  } positions[] = {
      {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - -", 15},
      {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq -", 15},
      {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - -", 18},
      {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - -", 15},
      {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b - -", 16},
      {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq -", 15},
  };
  fixed_move_time = 90000;
  int splits = 0;
  for (const auto& p : positions) {
    search_active = 1;
    const MoveWord best = SearchWith(4, p.fen, p.depth - 3);
    search_active = 0;
    EXPECT_NE(best, 0u) << p.fen;
    EXPECT_EQ(current_iteration, p.depth - 3) << p.fen;
    EXPECT_EQ(stop_requested, 0);
    splits += split_count;
  }
  fixed_move_time = 0;
  EXPECT_GT(splits, 0);
}

}  // namespace
