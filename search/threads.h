// Worker threads of the parallel search: their start, their idle loop, the
// split points that share a node's moves among them, and the orderly exit
// that stops them.
//
// Locks nest in one order: parallel_lock, then a parent block's
// split_lock, then its children's; a split_lock before best_line_lock;
// best_line_lock before output_lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "search/orderly_exit.h"
#include "search/search_constants.h"
#include "base/spin_lock.h"

struct SearchBlock;


// Thread counters, work slots, split offers and merges.
extern SpinLock parallel_lock;

// Threads that may search, the main thread included; 0 or 1: no workers;
// at most kThreadGroups. Changed only while no search runs.
extern int thread_limit;
// Threads that have finished their start-up (the main thread counts).
extern std::atomic<int> threads_started;
// Threads waiting for work; a node offers a split only while one is idle.
extern ExclusiveLineInt idle_threads;
// Worker threads alive.
extern std::atomic<int> threads_created;

// Work slot per thread: null while idle, a block to search, or
// kWorkerQuit to make the thread end.
extern std::atomic<SearchBlock*> worker_block[kThreadGroups];
inline SearchBlock* const kWorkerQuit = reinterpret_cast<SearchBlock*>(~std::uintptr_t(0));

// Counters of one search, all changed under parallel_lock: splits that got
// a helper, fail highs inside split blocks, the most split blocks in use at
// once, and the block-allocation warnings printed.
extern int split_count, split_aborts, blocks_used_max;
extern int block_warning_count;

// Settings of the parallel search. The two that worker threads read may be
// changed by a command during a search, so they are atomic.
extern std::atomic<int> split_worker_limit;  // most threads joining one split below the root ("smpgroup")
extern int root_split_allowed;               // 1: the root may be split as well ("smproot")
extern std::atomic<int> split_min_nodes;     // nodes a node must have searched before it offers a split ("smpsn")
extern int stop_threads_when_idle;           // 1: the workers end after a search when pondering is off ("smpnice")

// Start-up, before any search: frees the global locks and block 0's.
void PrepareThreadSync();

// At a search start: creates the workers thread_limit asks for beyond
// those running, and returns once every thread has started.
void StartWorkerThreads();
// Tells every worker to quit and returns once none is left.
void EndWorkerThreads();
// Spins until threads_started reaches thread_limit.
void SpinUntilWorkersReady();
// After thread_limit was lowered: sends the threads numbered thread_limit
// and above the quit value and returns once they have ended, so that a
// later start never meets a leaving thread in its slot.
void EndSurplusThreads();

// Hands the remaining moves of the block's node to idle threads, with the
// split words already set by the caller; 1 when the split searched them.
int OfferSplitPoint(SearchBlock* block);
// 1 when the root's remaining moves may be shared out now.
int CanShareRootWork();
// The block's index in search_blocks, or -1.
int IndexOfSearchBlock(const SearchBlock* block);

// The time test and the input handling of a node inside the tree. Both
// read the root list and root score that a root split changes under
// best_line_lock, and the input handler reports block 0's node count,
// which merges change under block 0's split_lock; so both run under those
// locks.
int ShouldStopInTree(SearchBlock* block);
void HandleInputInTree(int ply);
// 1 while the calling thread runs the input handler inside the tree: a
// search is running then, whatever the mode flags say.
int HandlingInputInTree();
