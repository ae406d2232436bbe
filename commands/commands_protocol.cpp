#include <cstdio>

#include "book/learning.h"
#include "commands/command.h"
#include "commands/command_handlers.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "commands/personality.h"
#include "search/threads.h"
#include "search/search_block.h"


int CommandEnd(SearchBlock*) {
  stop_requested = 1;
  exit_requested = 1;
  // final_search_score is already from the program's point of view.
  SetGameEndValue(final_search_score);
  if (moves_since_book != 0) WriteBookLearning();
  // A running search sees stop_requested; the search driver ends the
  // process once it returns, because exit_requested is set.
  if (search_active || ponder_active) return kCommandDone;
  ExitAfterStoppingThreads(0);
}

// A move-now request reaches the interpreter only when no search runs; the
// search's input handler acts on it during a search.
int CommandMoveNow(SearchBlock*) {
  return kCommandDone;
}

int CommandExit(SearchBlock*) {
  // A personality file's "exit" ends that file, wherever it was loaded from.
  if (personality_load_depth > 0) {
    personality_file_exit = 1;
    return kCommandDone;
  }
  // The analysis loop reads "exit" as its own end.
  if (analysis_loop_active) return kNotACommand;
  // What is left of a command file must not run, nor be glued to the next
  // line from standard input; lines typed ahead at the console are kept.
  if (command_source != stdin) {
    if (command_source == user_command_file) user_command_file = nullptr;
    std::fclose(command_source);
    ClearInputBuffer();
    SetCommandSource(stdin);
  }
  EmitMessage(kShowGeneral, "\n");
  return kCommandDone;
}
