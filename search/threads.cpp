// The worker threads' lives: start at a search, the idle loop that waits
// for split blocks, the end after a search or on a lowered thread count,
// and the exit of the process.
#include "search/threads.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>

#include "base/messages.h"
#include "search/search_hooks.h"
#include "search/split_point.h"
#include "search/time_control.h"
#include "search/search_block.h"

alignas(64) SpinLock parallel_lock;
int thread_limit;
std::atomic<int> threads_started{0};
std::atomic<int> threads_created{0};
ExclusiveLineInt idle_threads{0};
std::atomic<SearchBlock*> worker_block[kThreadGroups];
int split_count, split_aborts, blocks_used_max;
int block_warning_count;
std::atomic<int> split_worker_limit{4};
int root_split_allowed = 1;
std::atomic<int> split_min_nodes{1000};
int stop_threads_when_idle = 1;

namespace {

pthread_attr_t detached_spawn_config;

// The thread count a start waits for, as the creating thread saw it: a
// thread count changed right after a short search must not be read by a
// worker still finishing its start-up.
std::atomic<int> start_target{0};

thread_local int thread_number = 0;
// Set while the main thread handles input inside the tree, so that an
// exit from there can free the locks the workers still need to finish.
thread_local bool input_locks_held = false;

// An idle worker spins this many pauses (a few milliseconds) before it
// sleeps until its slot changes: within a search work comes far sooner,
// between searches an idle engine should use no processor.
constexpr int kIdleSpinsBeforeSleep = 1 << 16;

void SetWorkerSlot(int t, SearchBlock* value) {
  worker_block[t].store(value, std::memory_order_release);
  worker_block[t].notify_one();
}

// Sends the slots of the threads numbered first and above the quit value;
// under parallel_lock.
void SendQuitToWorkers(int first) {
  for (int t = first; t < kThreadGroups; ++t)
    if (worker_block[t].load(std::memory_order_relaxed) != kWorkerQuit) SetWorkerSlot(t, kWorkerQuit);
}

void WaitUntilWorkersAtMost(int alive) {
  while (threads_created.load(std::memory_order_acquire) > alive) CpuPause();
}

void WaitForWork(int t, SearchBlock* awaited) {
  if (awaited) {
    // The thread's own split point is running: it must see the end at once.
    while (worker_block[t].load(std::memory_order_acquire) == nullptr &&
           awaited->worker_count.load(std::memory_order_acquire) != 0)
      CpuPause();
    return;
  }
  for (int spins = 0; worker_block[t].load(std::memory_order_acquire) == nullptr; ++spins) {
    if (spins < kIdleSpinsBeforeSleep)
      CpuPause();
    else
      worker_block[t].wait(nullptr, std::memory_order_acquire);
  }
}

void SearchThreadMain(int t) {
  thread_number = t;
  for (int i = 1; i <= kBlocksPerGroup; ++i) ConstructSearchBlock(search_blocks[t * kBlocksPerGroup + i]);
  LockSpin(parallel_lock);
  threads_started.fetch_add(1, std::memory_order_release);
  UnlockSpin(parallel_lock);
  const int target = start_target.load(std::memory_order_acquire);
  while (threads_started.load(std::memory_order_acquire) < target) CpuPause();
  WorkerIdleLoop(t, nullptr);
  LockSpin(parallel_lock);
  threads_created.fetch_sub(1, std::memory_order_release);
  UnlockSpin(parallel_lock);
}

void* SearchThreadEntry(void* number) {
  SearchThreadMain(int(reinterpret_cast<std::intptr_t>(number)));
  return nullptr;
}

}  // namespace

int CurrentThreadNumber() { return thread_number; }

int HandlingInputInTree() { return input_locks_held; }

void PrepareThreadSync() {
  UnlockSpin(parallel_lock);
  UnlockSpin(output_lock);
  UnlockSpin(best_line_lock);
  if (search_blocks[0]) UnlockSpin(search_blocks[0]->split_lock);
  pthread_attr_init(&detached_spawn_config);
  pthread_attr_setdetachstate(&detached_spawn_config, PTHREAD_CREATE_DETACHED);
}

void SpinUntilWorkersReady() {
  while (threads_started.load(std::memory_order_acquire) < thread_limit) CpuPause();
}

void StartWorkerThreads() {
  const int running = threads_created.load(std::memory_order_relaxed);
  threads_started.store(1 + running, std::memory_order_relaxed);
  start_target.store(thread_limit, std::memory_order_release);
  for (int i = running + 1; i < thread_limit; ++i) {
    EmitMessage(kShowGeneral, "starting thread %d\n", i);
    SetWorkerSlot(i, nullptr);
    pthread_t thread;
    if (pthread_create(&thread, &detached_spawn_config, SearchThreadEntry, reinterpret_cast<void*>(std::intptr_t(i)))) {
      // Waiting for threads that never start would hang the search: the
      // missing ones are counted as started and get no work.
      EmitMessage(kShowGeneral, "ERROR.  unable to start thread %d\n", i);
      LockSpin(parallel_lock);
      for (int missing = i; missing < thread_limit; ++missing) SetWorkerSlot(missing, kWorkerQuit);
      threads_started.fetch_add(thread_limit - i, std::memory_order_release);
      UnlockSpin(parallel_lock);
      break;
    }
    LockSpin(parallel_lock);
    threads_created.fetch_add(1, std::memory_order_relaxed);
    UnlockSpin(parallel_lock);
  }
  SpinUntilWorkersReady();
}

void EndWorkerThreads() {
  EmitMessage(kShowGeneral, "terminating SMP processes.\n");
  LockSpin(parallel_lock);
  SendQuitToWorkers(1);
  UnlockSpin(parallel_lock);
  WaitUntilWorkersAtMost(0);
  idle_threads.store(0, std::memory_order_relaxed);
}

void EndSurplusThreads() {
  LockSpin(parallel_lock);
  SendQuitToWorkers(thread_limit > 1 ? thread_limit : 1);
  UnlockSpin(parallel_lock);
  // Threads are numbered 1 to threads_created; a thread start counts on
  // that, so the surplus ones must be gone before the next search.
  WaitUntilWorkersAtMost(thread_limit > 1 ? thread_limit - 1 : 0);
}

int WorkerIdleLoop(int t, SearchBlock* awaited) {
  for (;;) {
    LockSpin(parallel_lock);
    idle_threads.fetch_add(1, std::memory_order_relaxed);
    UnlockSpin(parallel_lock);

    WaitForWork(t, awaited);

    LockSpin(parallel_lock);
    if (worker_block[t].load(std::memory_order_relaxed) == nullptr) SetWorkerSlot(t, awaited);
    SearchBlock* const block = worker_block[t].load(std::memory_order_relaxed);
    idle_threads.fetch_sub(1, std::memory_order_relaxed);
    UnlockSpin(parallel_lock);
    if (block == awaited || block == kWorkerQuit) return 0;

    const int v = SearchSplitBlock(block, block->split_alpha, block->split_beta, block->split_value, block->split_side,
                                   block->split_depth, block->split_ply);

    LockSpin(parallel_lock);
    SearchBlock* parent = block->parent_block;
    LockSpin(parent->split_lock);
    MergeWorkerResults(parent, block, v);
    parent->child_block[t] = nullptr;
    parent->worker_count.fetch_sub(1, std::memory_order_release);
    UnlockSpin(parent->split_lock);
    // A quit that came while the block was searched stays in the slot.
    if (worker_block[t].load(std::memory_order_relaxed) == block) SetWorkerSlot(t, nullptr);
    UnlockSpin(parallel_lock);
  }
}

int ShouldStopInTree(SearchBlock* block) {
  LockSpin(best_line_lock);
  const int stop = ShouldStopOnTime(block, 0);
  UnlockSpin(best_line_lock);
  return stop;
}

void HandleInputInTree(int ply) {
  SearchBlock* root = search_blocks[0];
  LockSpin(root->split_lock);
  LockSpin(best_line_lock);
  input_locks_held = true;
  AnswerSearchInput(ply);
  input_locks_held = false;
  UnlockSpin(best_line_lock);
  UnlockSpin(root->split_lock);
}

[[noreturn]] void ExitAfterStoppingThreads(int status) {
  if (thread_number != 0) {
    // A worker cannot wait for itself to leave; the others end with the
    // process, and what was printed reaches its readers first.
    stop_requested.store(1, std::memory_order_relaxed);
    std::fflush(nullptr);
    std::_Exit(status);
  }
  if (input_locks_held) {
    input_locks_held = false;
    UnlockSpin(best_line_lock);
    UnlockSpin(search_blocks[0]->split_lock);
  }
  if (threads_created.load(std::memory_order_acquire) != 0) {
    // Workers still inside a search unwind first and reach their idle
    // loops, whose merges may clear a slot: the quit is sent until all
    // have gone.
    stop_requested.store(1, std::memory_order_relaxed);
    while (threads_created.load(std::memory_order_acquire) != 0) {
      LockSpin(parallel_lock);
      SendQuitToWorkers(1);
      UnlockSpin(parallel_lock);
      CpuPause();
    }
  }
  std::exit(status);
}
