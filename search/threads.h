// Worker threads of the parallel search and the orderly exit that stops them.
#pragma once

#include "search/search_block.h"

// Ends the process with the status once no worker thread is left.
[[noreturn]] void ExitAfterStoppingThreads(int status);

// Threads that may search, the main thread included; 0 or 1: no workers.
extern int thread_limit;
// Threads that have finished their start-up (the main thread counts).
extern int threads_started;
// Threads waiting for work; a node offers a split only while one is idle.
extern int idle_threads;
// Nodes a node must have searched before it offers a split ("smpsn").
extern int split_min_nodes;
// Hands the remaining moves of the block's node to idle threads, with the
// split words already set by the caller; 1 when the split searched them.
int OfferSplitPoint(SearchBlock* block);
// Worker threads alive.
extern int threads_created;
// Work slot per thread: null while idle, else the block it must search.
extern SearchBlock* worker_block[kThreadGroups];
// Counters of one search's splits: splits that got a helper, fail highs
// inside split blocks, and the most split blocks in use at once.
extern int split_count, split_aborts, blocks_used_max;
// 1: the root node may be split as well ("smproot").
extern int root_split_allowed;
// 1: the workers end after a search when pondering is off ("smpnice").
extern int stop_threads_when_idle;

// At a search start: creates the workers thread_limit asks for beyond
// those running, and returns once every thread has started.
void StartWorkerThreads();
// Tells every worker to quit and returns once none is left.
void EndWorkerThreads();
// 1 when the root's remaining moves may be shared out now.
int CanShareRootWork();
