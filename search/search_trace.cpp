// A debugging trace of the search tree; no search routine calls it.
#include <cstdio>

#include "base/format.h"
#include "position/move_text.h"
#include "search/score_text.h"
#include "search/search.h"
#include "base/spin_lock.h"
#include "search/threads.h"

void PrintTraceLine(SearchBlock* block, int ply, int depth, int wtm, int alpha, int beta, const char* caller,
                    int phase) {
  LockSpin(output_lock);
  for (int i = 1; i < ply; ++i) std::printf("  ");
  // The score formatter reuses one buffer, so each score is printed alone.
  if (phase == -1) {
    std::printf("%d window/eval(%s) = {", ply, caller);
    std::printf("%s, ", FormatScoreColumn(alpha, 1));
    std::printf("%s, ", FormatScoreColumn(depth, 1));
    std::printf("%s}\n", FormatScoreColumn(beta, 1));
  } else {
    std::printf("%d  %s d:%2d [", ply, MoveToSAN(block, MoveWord(block->ply_move[ply]), ply, wtm), depth);
    std::printf("%s,", FormatScoreColumn(alpha, 1));
    std::printf("%s] n:%llu %s(%d)", FormatScoreColumn(beta, 1), (unsigned long long)block->node_count, caller, phase);
    if (thread_limit > 1) std::printf(" (t=%ld) ", long(block->owner_thread));
    std::printf("\n");
  }
  std::fflush(stdout);
  UnlockSpin(output_lock);
}
