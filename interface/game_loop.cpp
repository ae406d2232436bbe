#include "interface/game_loop.h"

#include <cstring>

#include "interface/command.h"
#include "interface/engine_state.h"
#include "interface/input.h"
#include "search/search_block.h"
#include "search/threads.h"

[[noreturn]] void RunGameLoop(int /*last_score*/) {
  for (;;) {
    const int got = TakeBufferedLine(1, input_line);
    if (got < 0) {
      // Only the end of standard input ends the program; a command file's
      // end just returns reading to standard input.
      if (!input_end_was_stdin) continue;
      std::strcpy(input_line, "end");
      ExecuteCommand(search_blocks[0]);
      ExitAfterStoppingThreads(0);
    }
    // The shell escape is for what a person typed at the console or put in
    // a command file named by "input", never for a protocol interface.
    input_line_from_user = !protocol_mode || command_source != stdin;
    ExecuteCommand(search_blocks[0]);
  }
}
