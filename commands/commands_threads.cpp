// The thread commands of the parallel search: the thread count and the
// settings of its splits.
#include <cstdio>
#include <cstdlib>

#include "commands/command.h"
#include "commands/command_handlers.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "base/number_argument.h"
#include "search/threads.h"
#include "search/search_block.h"

// A count above kThreadGroups is lowered to that limit with a message, whereas a negative one is
// refused and leaves thread_limit as it was. Zero is a valid count and turns parallel threads off.
int CommandThreads(SearchBlock*) {
  if (word_count < 2) return PrintUsage("smpmt=<threads>");
  // The threads a running search uses must not change under it.
  if (search_active || ponder_active || HandlingInputInTree()) return kCommandStopSearch;
  const long long typed = ReadNumber(command_words[1]);
  if (typed < 0) {
    EmitMessage(kAlwaysShow, "ERROR.  %lld is no thread count; threads unchanged.\n", typed);
    return kCommandDone;
  }
  // The comparison is made on the long long, so a huge number becomes kThreadGroups + 1 before it
  // is narrowed to int. That value is still over the limit and triggers the message below.
  int threads = typed > kThreadGroups ? kThreadGroups + 1 : int(typed);
  if (threads > kThreadGroups) {
    EmitMessage(kAlwaysShow, "ERROR - Tamrik was compiled with CPUS=%d.", kThreadGroups);
    EmitMessage(kAlwaysShow, "  mt can not exceed this value.\n");
    threads = kThreadGroups;
  }
  thread_limit = threads;
  if (thread_limit == 0)
    EmitMessage(kShowGeneral, "parallel threads disabled.\n");
  else
    EmitMessage(kShowGeneral, "max threads set to %d.\n", thread_limit);
  // The new value must already be in thread_limit here, since the call takes no argument that says
  // how many threads may stay.
  EndSurplusThreads();
  return kCommandDone;
}

int CommandSmpGroup(SearchBlock*) {
  if (word_count < 2) return PrintUsage("smpgroup <threads>");
  const long long threads = ReadNumber(command_words[1]);
  // An oversized group is refused, not lowered to the limit as a thread count is.
  if (threads < 0 || threads > kThreadGroups) {
    EmitMessage(kAlwaysShow, "ERROR.  thread group size must be 0 to %d; it stays %d.\n", kThreadGroups,
                split_worker_limit.load());
    return kCommandDone;
  }
  split_worker_limit = int(threads);
  EmitMessage(kShowGeneral, "maximum thread group size set to %d.\n", int(threads));
  return kCommandDone;
}

int CommandSmpRoot(SearchBlock*) {
  if (word_count < 2) return PrintUsage("smproot 0|1");
  // atoi yields 0 for a word that does not start with a number, so such a word selects splits at
  // ply > 1; a nonzero number selects ply >= 1.
  root_split_allowed = std::atoi(command_words[1]);
  EmitMessage(kShowGeneral, root_split_allowed ? "SMP search split at ply >= 1.\n" : "SMP search split at ply > 1.\n");
  return kCommandDone;
}

int CommandSmpSn(SearchBlock*) {
  if (word_count < 2) return PrintUsage("smpsn <nodes>");
  split_min_nodes = std::atoi(command_words[1]);
  EmitMessage(kShowGeneral, "minimum nodes before a split %d.\n", split_min_nodes.load());
  return kCommandDone;
}

int CommandSmpNice(SearchBlock*) {
  if (word_count < 2) return PrintUsage("smpnice 0|1");
  stop_threads_when_idle = std::atoi(command_words[1]);
  EmitMessage(kShowGeneral, stop_threads_when_idle ? "SMP terminate extra threads when idle.\n"
                                                   : "SMP keep extra threads spinning when idle.\n");
  return kCommandDone;
}
