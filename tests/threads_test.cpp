// The parallel search. Every suite here is named Threads..., which the
// thread-sanitizer pass of the CI selects.
#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "book/book_select.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/thinking_output.h"
#include "position/move_text.h"
#include "search/move_picker.h"
#include "search/root.h"
#include "search/search.h"
#include "search/split_point.h"
#include "search/threads.h"
#include "search/time_control.h"
#include "tests/fen_board.h"
#include "tests/search_harness.h"

using namespace testing_board;

namespace {

// Maps a square name to 0..63 by rank and then file: a1 is 0, and h5 is 4 * 8 + 7 = 39. The name
// must be a valid lower-case square, as nothing is checked.
constexpr int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// The 512 split blocks and the locks, as start-up makes them; made once
// for the whole test program, as the engine never frees them either.
void PrepareSplitBlocksOnce() {
  // The static initialiser runs the start-up once, whichever fixture comes first, and later calls
  // find it done.
  static const bool ready = [] {
    BuildTablesOnce();
    // Index 0 is left out because the fixtures bring their own block for the main thread.
    for (int i = 1; i < kSearchBlockCount; ++i) {
      // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up
      // to the next 2048: 5000 bytes would become 6144.
      void* storage = std::aligned_alloc(2048, (sizeof(SearchBlock) + 2047) / 2048 * 2048);
      search_blocks[i] = ConstructSearchBlock(storage);
    }
    PrepareThreadSync();
    // The main thread counts as started, so three workers later bring the count to 4.
    threads_started = 1;
    AllocateCommandWords();
    return true;
  }();
  (void)ready;
}

// The process clock adds up the processor time of all threads, which is what shows whether idle
// workers spin.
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
    // The searches print through the program's printers, as in a game.
    InstallSearchHooks();
    saved_verbosity_ = verbosity_mask;
    // Block 0 is marked as taken and as splitting at ply 1, the root, before any search starts.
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
    // A low node minimum lets the shallow searches of these tests split at all.
    split_min_nodes = 1000;
    root_split_allowed = 1;
  }
  void TearDown() override {
    // A limit of 0 makes every worker surplus. They must be gone before the fixture's members are
    // destroyed, because workers use the block and the hash tables; the check on threads_created
    // proves it.
    thread_limit = 0;
    EndSurplusThreads();
    EXPECT_EQ(threads_created, 0);
    idle_threads = 0;
    verbosity_mask = saved_verbosity_;
    batch_mode = 0;
    depth_limit = 0;
    stop_threads_when_idle = 1;
    previous_variation = VariationRecord{};
    root_candidate_count = 0;
    current_iteration = 0;
  }

  // Clearing the tables and the previous variation keeps one search from steering the next, so
  // results with different thread counts can be compared. Returns the side to move.
  int SetUpPosition(const char* fen) {
    ResetHashTables();
    previous_variation = VariationRecord{};
    return SetUpFen(block_.get(), fen);
  }
  // The best move of a search to the depth with the given thread count.
  MoveWord SearchWith(int threads, const char* fen, int depth) {
    const int side = SetUpPosition(fen);
    // The limit includes the main thread: 4 means three workers. The best move is read from the
    // root variation, whose first move stands at index 1, not 0.
    thread_limit = threads;
    depth_limit = depth;
    IterativeDeepening(side, kSearchForMove, 0);
    return MoveWord(block_->ply_path[0].line_moves[1]);
  }
  // This sets the board up again in block_, so a test must take its search results out of the
  // block before asking for SAN.
  std::string San(const char* fen, MoveWord move) {
    const int side = SetUpFen(block_.get(), fen);
    block_->ply_status[1] = block_->ply_status[0];
    return MoveToSAN(block_.get(), move, 1, side);
  }

  // The order of these members matters: game_block_ takes the pointer of block_, so the block is
  // made first and, as members are destroyed in reverse, freed after the scope has ended.
  BlockPtr block_ = NewBlock();
  search_harness::HashTablesForTest tables_{20};
  GameBlockScope game_block_{block_.get()};
  int saved_verbosity_ = 0;
};

// Node counts and scores of a parallel search can change from run to run, so only the best move is
// compared. San runs after both searches because it overwrites the board.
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
    // This also holds in later rounds, after a search that did split, so the count must start from
    // zero with each search.
    EXPECT_EQ(split_count, 0);
    const MoveWord shared = SearchWith(4, c.fen, c.depth);
    EXPECT_GT(split_count, 0) << c.fen;
    EXPECT_EQ(San(c.fen, alone), c.best) << c.fen;
    EXPECT_EQ(San(c.fen, shared), c.best) << c.fen;
  }
}

// Limits 0 and 1 both leave the main thread to search alone, with no worker made and none counted
// as idle.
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

  // With the setting off, the three workers of a four-thread search stay alive. The next search
  // turns it on again but allows pondering, which takes precedence.
  stop_threads_when_idle = 0;
  SearchWith(4, fen, 7);
  EXPECT_EQ(threads_created, 3);
  ponder_allowed = 1;
  stop_threads_when_idle = 1;
  SearchWith(4, fen, 7);
  EXPECT_EQ(threads_created, 3) << "pondering keeps them";
  // TearDown does not reset this flag, so the test does it itself.
  ponder_allowed = 0;
}

TEST_F(ThreadsSearch, RaisingTheCountStartsOnlyTheMissingThreads) {
  stop_threads_when_idle = 0;
  SearchWith(2, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", 5);
  ASSERT_EQ(threads_created, 1);
  // Wait until the worker sits in its idle loop again.
  while (idle_threads != 1) std::this_thread::yield();

  // Output is switched on only around the direct call, so the capture holds just the start
  // messages. Worker 1 is still alive, so the new threads are numbered 2 and 3.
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
  // Raising the limit starts nothing until the next search, while lowering it ends the surplus at
  // once. After two threads one worker lives, so mt 8 still shows 1 and the search brings it to 7;
  // mt 1 ends all seven. Later mt 3 keeps two of seven, and mt 12 leaves those two until the
  // search.
  for (const Step& step : steps) {
    snprintf(input_line, kInputLineSize, "mt %d", step.threads);
    ASSERT_EQ(ExecuteCommand(block_.get()), kCommandDone);
    EXPECT_EQ(threads_created, step.alive) << step.threads;
    // Slots from the limit upwards must be marked as quit, or a later start could meet a thread
    // still using one. Slot 0 belongs to the main thread, so the loop starts at 1 even for a limit
    // of 0.
    for (int t = std::max(thread_limit, 1); t < kThreadGroups; ++t) EXPECT_EQ(worker_block[t], kWorkerQuit) << t;
    // The search takes thread_limit and not step.threads, because the command cuts 12 down to 8.
    SearchWith(thread_limit, fen, 6);
    EXPECT_EQ(threads_created, std::max(thread_limit - 1, 0)) << step.threads;
  }
}

TEST_F(ThreadsSearch, IdleWorkersUseNoProcessor) {
  stop_threads_when_idle = 0;
  SearchWith(8, "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", 6);
  ASSERT_EQ(threads_created, 7);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));   // past the short spin
  // Over 0.3 seconds seven spinning workers could use up to 2.1 seconds of processor time. The
  // bound of 0.1 leaves room for small wake-ups and for the main thread.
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
  // A move time makes the search run its clock checks. The time is long enough that depth should
  // end the search, which the checks on current_iteration and stop_requested confirm.
  fixed_move_time = 90000;
  int splits = 0;
  for (const auto& p : positions) {
    search_active = 1;
    const MoveWord best = SearchWith(4, p.fen, p.depth - 3);
    search_active = 0;
    EXPECT_NE(best, 0u) << p.fen;
    EXPECT_EQ(current_iteration, p.depth - 3) << p.fen;
    EXPECT_EQ(stop_requested, 0);
    // The count starts again with each search, so it is added up here. A single position need not
    // split; the six together must.
    splits += split_count;
  }
  fixed_move_time = 0;
  EXPECT_GT(splits, 0);
}

// With the root progress line and thinking lines on, the root split's
// workers print them, and the progress line adds up every block in use.
TEST_F(ThreadsSearch, ProgressAndThinkingLinesFromTheRootSplit) {
  const int saved_threshold = output_node_threshold;
  // With a threshold of 0, thinking lines appear from the first nodes on instead of waiting for a
  // long search.
  output_node_threshold = 0;
  verbosity_mask = kShowMoves | kShowChanges | kShowVariation;
  testing::internal::CaptureStdout();
  SearchWith(8, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 8);
  const std::string out = testing::internal::GetCapturedStdout();
  output_node_threshold = saved_threshold;
  EXPECT_GT(split_count, 0);
  // The order of lines depends on how the threads run, so the test only looks for a piece of the
  // progress line and for an iteration line of the final depth, 8.
  EXPECT_NE(out.find("nps)"), std::string::npos);
  EXPECT_NE(out.find(" 8-> "), std::string::npos) << out;
}

// Four threads add 100000 each, so the sum is 400000 exactly. If two threads were ever inside the
// lock together, an increment could be lost and the sum fall short.
TEST(ThreadsSpinLock, KeepsACountExactUnderContention) {
  SpinLock lock;
  long count = 0;   // a plain word: only the lock orders the updates
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 100000; ++i) {
        LockSpin(lock);
        ++count;
        UnlockSpin(lock);
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(count, 400000);
  EXPECT_EQ(lock.held.load(), 0);
}

// Split points built by hand on a parent block, without worker threads.
class ThreadsSplitPoint : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareSplitBlocksOnce();
    // The searches print through the program's printers, as in a game.
    InstallSearchHooks();
    saved_limit_ = thread_limit;
    // Four threads means that block groups 0 to 3 may be used, though no worker is started.
    thread_limit = 4;
    block_warning_count = 0;
    blocks_used_max = 0;
    split_aborts = 0;
  }
  // A block may be listed twice if it was merged and then taken again; the in_use test keeps it
  // from being merged a second time. Merging with -kInfinity gives the block back without offering
  // a better result.
  void TearDown() override {
    // Taken blocks go back through the merge, which keeps the count of
    // blocks in use; those marked by hand are cleared by hand.
    for (SearchBlock* block : acquired_)
      if (block->in_use) MergeWorkerResults(parent_.get(), block, -kInfinity);
    for (int i = 1; i < kSearchBlockCount; ++i) {
      search_blocks[i]->in_use = 0;
      search_blocks[i]->cancelled = 0;
    }
    thread_limit = saved_limit_;
    block_warning_count = 0;
    stop_requested = 0;
  }
  // The parent's node at ply 2 of the position, with split words set.
  int SetUpNode(const char* fen, int alpha, int beta, int depth) {
    const int side = SetUpFen(parent_.get(), fen);
    // The node sits at ply 2 but the board is set up at ply 0, so the status words are copied to
    // both plies above it.
    parent_->ply_status[1] = parent_->ply_status[2] = parent_->ply_status[0];
    // The end of ply 1's list is where ply 2's moves begin, so generation for the node starts at
    // the head of the buffer.
    parent_->list_end[1] = parent_->move_buffer;
    parent_->ply_in_check[2] = u8(InCheck(parent_.get(), side));
    // Move picking starts with the hash move, and probe_move 0 says there is none; a test that
    // wants one sets it afterwards.
    parent_->next_status[2].phase = kPickHashMove;
    parent_->probe_move[2] = 0;
    parent_->split_alpha = parent_->split_value = alpha;
    parent_->split_beta = beta;
    parent_->split_side = side;
    parent_->split_depth = depth;
    parent_->split_ply = 2;
    // The result starts at alpha, so a merged child has to beat alpha before it becomes the best.
    parent_->split_result = alpha;
    parent_->cancelled = 0;
    return side;
  }
  SearchBlock* Acquire(SearchBlock* parent, int t) {
    SearchBlock* block = AcquireSmpBlock(parent, t);
    // Failed requests are not recorded, because TearDown reads each listed block without a null
    // check.
    if (block) acquired_.push_back(block);
    return block;
  }
  // Links parent and child both ways by hand, as a real split needs: the parent's slot t leads
  // down to the child, and the child knows its owner and its parent. A free block must exist,
  // since the result is used unchecked.
  SearchBlock* Join(SearchBlock* parent, int t) {
    SearchBlock* child = Acquire(parent, t);
    parent->child_block[t] = child;
    child->owner_thread = t;
    child->parent_block = parent;
    return child;
  }
  // Block 0 lies outside the groups, so index 1 is the first block of group 0 and index
  // kBlocksPerGroup its last.
  int GroupOf(const SearchBlock* block) { return (IndexOfSearchBlock(block) - 1) / kBlocksPerGroup; }

  BlockPtr parent_ = NewBlock();
  search_harness::HashTablesForTest tables_;
  int saved_limit_ = 0;
  std::vector<SearchBlock*> acquired_;
};

TEST_F(ThreadsSplitPoint, AcquiredBlockIsACopyOfTheSplitNode) {
  SetUpNode("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", -30, 40, 5);
  // The planted numbers are not real moves or keys; they only need to be recognisable in the copy.
  parent_->killer_moves[3] = {1234, 5678};
  parent_->repetition_keys[1][0] = 99;
  parent_->repetition_fill[1] = 1;
  parent_->ply_move[1] = 4321;
  strcpy(parent_->current_move_text, "Nf3");

  SearchBlock* child = Acquire(parent_.get(), 2);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GroupOf(child), 2) << "a thread's own group comes first";
  EXPECT_EQ(child->in_use, 1);
  EXPECT_EQ(child->cancelled, 0);
  EXPECT_EQ(child->position.hash_key, parent_->position.hash_key);
  EXPECT_EQ(child->killer_moves[3].newest, 1234);
  EXPECT_EQ(child->repetition_fill[1], 1);
  EXPECT_EQ(child->repetition_keys[1][0], 99u);
  EXPECT_EQ(child->ply_move[1], 4321);
  EXPECT_EQ(child->ply_in_check[2], parent_->ply_in_check[2]);
  EXPECT_EQ(child->split_alpha, -30);
  EXPECT_EQ(child->split_beta, 40);
  EXPECT_EQ(child->split_depth, 5);
  EXPECT_EQ(child->split_ply, 2);
  EXPECT_STREQ(child->current_move_text, "Nf3");
  EXPECT_EQ(child->list_end[2], child->move_buffer) << "the child's lists start in its own buffer";
  // The child's counts start at zero although the rest is copied. Merging adds them to the parent,
  // so copied counts would be counted twice.
  EXPECT_EQ(child->node_count, 0u);
  EXPECT_EQ(child->cutoff_count, 0u);

  SearchBlock* second = Acquire(parent_.get(), 2);
  EXPECT_NE(second, child);
  EXPECT_EQ(blocks_used_max, 1) << "blocks in use before the second was taken";
}

TEST_F(ThreadsSplitPoint, FullGroupBorrowsAndWarnsFiveTimesAtMost) {
  SetUpNode("4k3/8/8/8/8/8/8/4K3 w - -", 0, 1, 3);
  thread_limit = 2;
  // With a limit of 2 only groups 0 and 1 can serve. Group 0 is marked full and group 1 free, so
  // thread 0 has to borrow from group 1.
  for (int i = 1; i <= 2 * kBlocksPerGroup; ++i) search_blocks[i]->in_use = i <= kBlocksPerGroup;
  verbosity_mask = kShowGeneral;

  testing::internal::CaptureStdout();
  SearchBlock* borrowed = Acquire(parent_.get(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "WARNING.  optimal SMP block cannot be allocated, thread 0\n");
  ASSERT_NE(borrowed, nullptr);
  EXPECT_EQ(GroupOf(borrowed), 1);

  // Now group 1 is full as well, so each further request fails. The borrowed block already used up
  // the first of five warnings; attempts 2 to 5 print a warning and an error, and 6 and 7 return
  // null silently.
  for (int i = kBlocksPerGroup + 1; i <= 2 * kBlocksPerGroup; ++i) search_blocks[i]->in_use = 1;
  testing::internal::CaptureStdout();
  for (int attempt = 2; attempt <= 7; ++attempt) EXPECT_EQ(Acquire(parent_.get(), 1), nullptr);
  const std::string out = testing::internal::GetCapturedStdout();
  verbosity_mask = kDefaultVerbosity;
  std::string expected;
  for (int attempt = 2; attempt <= 5; ++attempt)
    expected += "WARNING.  optimal SMP block cannot be allocated, thread 1\nERROR.  no SMP block can be allocated\n";
  EXPECT_EQ(out, expected) << "the sixth and seventh failures print nothing";
}

TEST_F(ThreadsSplitPoint, MergeKeepsTheBestChildAndCountsEveryNode) {
  // Alpha is 10, so the first child's value of 30 beats the starting result and brings its move,
  // variation and killers into the parent.
  SetUpNode("4k3/8/8/8/8/8/8/4K3 w - -", 10, 50, 3);
  SearchBlock* better = Join(parent_.get(), 1);
  SearchBlock* cancelled = Join(parent_.get(), 2);
  SearchBlock* idle = Join(parent_.get(), 3);
  better->node_count = 100;
  better->cutoff_count = 7;
  better->ply_move[2] = 111;
  better->ply_path[2].line_moves[2] = 111;
  better->ply_path[2].pathl = 2;
  better->killer_moves[4] = {222, 0};
  cancelled->node_count = 50;
  cancelled->ply_move[2] = 333;
  cancelled->cancelled = 1;

  MergeWorkerResults(parent_.get(), better, 30);
  MergeWorkerResults(parent_.get(), cancelled, 45);   // a better value, but from a cancelled block
  MergeWorkerResults(parent_.get(), idle, 49);        // no node searched
  EXPECT_EQ(parent_->split_result, 30);
  EXPECT_EQ(parent_->split_best_move, 111);
  EXPECT_EQ(parent_->ply_path[2].line_moves[2], 111);
  EXPECT_EQ(parent_->killer_moves[4].newest, 222);
  // Nodes of the cancelled block still count, 100 + 50 + 0, because that work was done even though
  // its value is ignored.
  EXPECT_EQ(parent_->node_count, 150u);
  EXPECT_EQ(parent_->cutoff_count, 7u);
  EXPECT_EQ(better->in_use, 0);
  EXPECT_EQ(cancelled->in_use, 0);
  EXPECT_EQ(idle->in_use, 0);

  // A value of 20 lies above the first alpha of 10 but below the result of 30 already merged, so
  // the best move must stay.
  SearchBlock* worse = Join(parent_.get(), 1);
  worse->node_count = 1;
  worse->ply_move[2] = 444;
  MergeWorkerResults(parent_.get(), worse, 20);
  EXPECT_EQ(parent_->split_best_move, 111);
}

TEST_F(ThreadsSplitPoint, StopReachesEveryBlockBelowAndSkipsEmptySlots) {
  SetUpNode("4k3/8/8/8/8/8/8/4K3 w - -", 0, 1, 3);
  SearchBlock* first = Join(parent_.get(), 1);
  SearchBlock* second = Join(parent_.get(), 3);   // slots 0 and 2 stay empty
  first->split_ply = 3;
  // This makes a tree three levels deep: the parent has children in slots 1 and 3, and the first
  // of them has its own child in slot 2. The stop must go down through first to reach it.
  SearchBlock* grandchild = Join(first, 2);
  StopBlockTree(parent_.get());
  EXPECT_EQ(parent_->cancelled, 1);
  EXPECT_EQ(first->cancelled, 1);
  EXPECT_EQ(second->cancelled, 1);
  EXPECT_EQ(grandchild->cancelled, 1);
  EXPECT_EQ(parent_->split_lock.held.load(), 0);
}

TEST_F(ThreadsSplitPoint, NoSplitWithoutAnIdleThreadOrForACancelledNode) {
  SetUpNode("4k3/8/8/8/8/8/8/4K3 w - -", 0, 1, 3);
  parent_->owner_thread = 0;
  // Slot 0 holds the searching parent and the other slots are marked as quit, so nobody can help.
  // A refused offer must leave the parent in its slot, because its thread goes on searching that
  // block.
  worker_block[0] = parent_.get();
  for (int t = 1; t < kThreadGroups; ++t) worker_block[t] = kWorkerQuit;
  EXPECT_EQ(OfferSplitPoint(parent_.get()), 0);
  EXPECT_EQ(worker_block[0], parent_.get());

  // A null slot stands for an idle worker. A helper is now available, so the refusal can only come
  // from the cancelled mark, and the idle slot must not have been given work.
  worker_block[1] = nullptr;
  parent_->cancelled = 1;
  EXPECT_EQ(OfferSplitPoint(parent_.get()), 0);
  EXPECT_EQ(worker_block[0], parent_.get());
  EXPECT_EQ(worker_block[1], nullptr);
  // The slots are program-wide and parent_ is freed with the fixture, so its pointer must not stay
  // behind.
  worker_block[0] = nullptr;
  for (int t = 1; t < kThreadGroups; ++t) worker_block[t] = nullptr;
}

// A split node in check whose hash move does not answer the check: the
// move is skipped as the node search skips it, before it can be searched
// (it would give check and be extended).
TEST_F(ThreadsSplitPoint, HashMoveInCheckIsTestedForLegality) {
  const int side = SetUpNode("4r1k1/8/8/7N/8/8/8/4K3 w - -", -kInfinity, kInfinity, 1);
  ASSERT_EQ(parent_->ply_in_check[2], 1);
  // The rook on e8 checks the king on e1. The knight move to f6 neither blocks the e-file nor
  // takes the rook, so it is illegal here, yet it would itself give check to the king on g8.
  parent_->probe_move[2] = i32(MakeMove(sq("h5"), sq("f6"), kKnight));
  SearchBlock* child = Join(parent_.get(), 1);
  stop_requested = 0;
  // The large countdown keeps the search from reaching a time check, for which this hand-made
  // setup has no clock prepared.
  time_check_countdown = 1 << 30;
  const int v = SearchSplitBlock(child, -kInfinity, kInfinity, -kInfinity, side, 1, 2);
  // An extension would show that the illegal knight move had been searched. The legal moves are
  // the king's steps to d1, d2, f1 and f2, and none of them gives check.
  EXPECT_EQ(child->check_extension_count, 0u);
  EXPECT_GT(child->node_count, 4u) << "the four king moves are searched";
  EXPECT_GT(v, -kInfinity);
}

TEST_F(ThreadsSplitPoint, FailHighCancelsTheSiblingsAndTheirSplits) {
  const int side = SetUpNode("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -", -kInfinity,
                             -kInfinity + 1, 2);
  SearchBlock* searcher = Join(parent_.get(), 1);
  SearchBlock* sibling = Join(parent_.get(), 2);
  // The sibling has split further itself, at ply 4, so cancelling it has to reach the nephew too.
  sibling->split_ply = 4;
  SearchBlock* nephew = Join(sibling, 3);
  stop_requested = 0;
  time_check_countdown = 1 << 30;
  // Beta is one above -kInfinity, so an ordinary score of the first move already fails high and
  // makes the siblings' work useless.
  const int v = SearchSplitBlock(searcher, -kInfinity, -kInfinity + 1, -kInfinity, side, 2, 2);
  EXPECT_GE(v, -kInfinity + 1);
  EXPECT_EQ(split_aborts, 1);
  // The block that found the cutoff must not cancel itself, since its value still has to be
  // merged.
  EXPECT_EQ(searcher->cancelled, 0);
  EXPECT_EQ(sibling->cancelled, 1);
  EXPECT_EQ(nephew->cancelled, 1);
  // Both locks must be free again, or the next split or merge would wait for ever.
  EXPECT_EQ(parallel_lock.held.load(), 0);
  EXPECT_EQ(parent_->split_lock.held.load(), 0);
}

// CanShareRootWork takes no arguments: it reads the candidates, root_score and completed_score.
// These are saved here and restored at the end because the test has no fixture.
TEST(ThreadsRoot, SharingTheRootWaitsForLargeSubtreesAndAGoodScore) {
  const int saved_count = root_candidate_count, saved_root = root_score, saved_completed = completed_score;
  struct Case {
    int handed_out;       // entries handed out, from the first
    bool next_is_large;   // the next entry has the large-subtree bit
    int root_score;
    bool shared;
  } cases[] = {
      {1, false, 0, true},      // the score holds: share
      {1, false, -40, false},   // dropping, and few moves done
      {4, false, -40, true},    // a third of the moves done: share anyway
      {1, true, 0, false},      // a large subtree is next: search it alone first
      {9, false, -40, true},    // every move handed out
  };
  root_candidate_count = 9;
  completed_score = 0;
  for (const Case& c : cases) {
    for (int i = 0; i < root_candidate_count; ++i) {
      // The plain assignment clears flags left by the previous case. With nine entries handed out
      // there is no next entry, so the large-subtree bit is never set.
      root_candidates[i].search_flags = i < c.handed_out ? kRootHandedOut : 0;
      if (i == c.handed_out && c.next_is_large) root_candidates[i].search_flags |= kRootLargeSubtree;
    }
    root_score = c.root_score;
    EXPECT_EQ(CanShareRootWork(), c.shared) << c.handed_out << " " << c.root_score;
  }
  root_candidate_count = saved_count;
  root_score = saved_root;
  completed_score = saved_completed;
}

TEST_F(ThreadsSearch, ThreadCommandMessagesAndLimits) {
  verbosity_mask = kDefaultVerbosity;
  struct Case {
    const char* line;
    int result;
    int limit;
    const char* out;
  } cases[] = {
      {"mt", kCommandDone, 2, "usage:  smpmt=<threads>\n"},
      {"mt 12", kCommandDone, 8,
       "ERROR - Tamrik was compiled with CPUS=8.  mt can not exceed this value.\nmax threads set to 8.\n"},
      {"smpmt=3", kCommandDone, 3, "max threads set to 3.\n"},
      // A negative count is refused and the limit kept.
      {"mt -3", kCommandDone, 3, "ERROR.  -3 is no thread count; threads unchanged.\n"},
      {"mt 0", kCommandDone, 0, "parallel threads disabled.\n"},
      {"mt 1", kCommandDone, 1, "max threads set to 1.\n"},
  };
  thread_limit = 2;
  // The rows run in order and share the limit: it starts at 2, a bare mt keeps it, 12 is cut to 8,
  // and -3 leaves the 3 set before it. The equals sign separates words just as a blank does.
  for (const Case& c : cases) {
    snprintf(input_line, kInputLineSize, "%s", c.line);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExecuteCommand(block_.get()), c.result) << c.line;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.line;
    EXPECT_EQ(thread_limit, c.limit) << c.line;
  }
  // The last row left a limit of 1, so all worker slots must be marked as quit.
  for (int t = 1; t < kThreadGroups; ++t) EXPECT_EQ(worker_block[t], kWorkerQuit) << t;

  // During a search the command asks for the search to stop and changes
  // nothing.
  search_active = 1;
  snprintf(input_line, kInputLineSize, "mt 4");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ExecuteCommand(block_.get()), kCommandStopSearch);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(thread_limit, 1);
  search_active = 0;
}

TEST_F(ThreadsSearch, SplitSettingCommands) {
  verbosity_mask = kDefaultVerbosity;
  struct Case {
    const char* line;
    const char* out;
    int group, root, min_nodes, nice;   // the settings afterwards
  } cases[] = {
      {"smpgroup", "usage:  smpgroup <threads>\n", 4, 1, 1000, 1},
      {"smpgroup 2", "maximum thread group size set to 2.\n", 2, 1, 1000, 1},
      // Outside 0..8 the group size is refused and kept.
      {"smpgroup -1", "ERROR.  thread group size must be 0 to 8; it stays 2.\n", 2, 1, 1000, 1},
      {"s 9", "ERROR.  thread group size must be 0 to 8; it stays 2.\n", 2, 1, 1000, 1},
      {"smpgroup 8", "maximum thread group size set to 8.\n", 8, 1, 1000, 1},
      {"smproot 0", "SMP search split at ply > 1.\n", 8, 0, 1000, 1},
      {"smproot=1", "SMP search split at ply >= 1.\n", 8, 1, 1000, 1},
      {"smproot", "usage:  smproot 0|1\n", 8, 1, 1000, 1},
      {"smpsn 250", "minimum nodes before a split 250.\n", 8, 1, 250, 1},
      {"smpsn", "usage:  smpsn <nodes>\n", 8, 1, 250, 1},
      {"smpnice 0", "SMP keep extra threads spinning when idle.\n", 8, 1, 250, 0},
      {"smpnice 1", "SMP terminate extra threads when idle.\n", 8, 1, 250, 1},
      {"smpnice", "usage:  smpnice 0|1\n", 8, 1, 250, 1},
  };
  // The four settings carry over from row to row, starting from SetUp's 4, 1, 1000 and 1. Checking
  // all of them after each command also shows that a refused value or a bare name changes nothing,
  // and that no command touches another's setting.
  for (const Case& c : cases) {
    snprintf(input_line, kInputLineSize, "%s", c.line);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExecuteCommand(block_.get()), kCommandDone) << c.line;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.line;
    EXPECT_EQ(split_worker_limit, c.group) << c.line;
    EXPECT_EQ(root_split_allowed, c.root) << c.line;
    EXPECT_EQ(split_min_nodes, c.min_nodes) << c.line;
    EXPECT_EQ(stop_threads_when_idle, c.nice) << c.line;
  }
  // They are read at the next split, so they may change during a search.
  search_active = 1;
  snprintf(input_line, kInputLineSize, "smpgroup 3");
  testing::internal::CaptureStdout();
  // Unlike mt, this returns kCommandDone while a search is active, so the search is not asked to
  // stop.
  EXPECT_EQ(ExecuteCommand(block_.get()), kCommandDone);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(split_worker_limit, 3);
  search_active = 0;
}

}  // namespace
