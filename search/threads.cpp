#include "search/threads.h"

#include <cstdio>
#include <cstdlib>

[[noreturn]] void ExitAfterStoppingThreads(int status) {
  // No worker threads are started yet; the parallel search stops them here.
  std::fflush(stdout);
  std::exit(status);
}

int thread_limit;
int threads_started;
int idle_threads;
int split_min_nodes = 1000;
int threads_created;
SearchBlock* worker_block[kThreadGroups];
int root_split_allowed = 1;
int stop_threads_when_idle = 1;
int split_count, split_aborts, blocks_used_max;
