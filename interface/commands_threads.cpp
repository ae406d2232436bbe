// The thread-count command of the parallel search.
#include <cstdio>
#include <cstdlib>

#include "interface/command.h"
#include "interface/command_handlers.h"
#include "interface/game_state.h"
#include "interface/messages.h"
#include "search/threads.h"
#include "search/search_block.h"

int CommandThreads(SearchBlock*) {
  if (word_count < 2) {
    std::printf("usage:  smpmt=<threads>\n");
    std::fflush(stdout);
    return kCommandDone;
  }
  // The threads a running search uses must not change under it.
  if (search_active || ponder_active || HandlingInputInTree()) return kCommandStopSearch;
  int threads = std::atoi(command_words[1]);
  if (threads > kThreadGroups) {
    EmitMessage(kAlwaysShow, "ERROR - Tamrik was compiled with CPUS=%d.", kThreadGroups);
    EmitMessage(kAlwaysShow, "  mt can not exceed this value.\n");
    threads = kThreadGroups;
  }
  // A negative count means no workers, as 0 does.
  if (threads < 0) threads = 0;
  thread_limit = threads;
  if (thread_limit == 0)
    EmitMessage(kShowGeneral, "parallel threads disabled.\n");
  else
    EmitMessage(kShowGeneral, "max threads set to %d.\n", thread_limit);
  EndSurplusThreads();
  return kCommandDone;
}
