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
