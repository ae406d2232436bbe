// Commands that decide what the engine prints.
#include <cstdio>
#include <cstdlib>

#include "interface/command.h"
#include "interface/command_handlers.h"
#include "interface/messages.h"
#include "interface/thinking_output.h"
#include "interface/number_argument.h"

// The argument is a count of nodes. A refused value leaves the threshold as it was, and the upper
// bound of 2000000000 fits an int, so the cast below loses nothing.
int CommandNoise(SearchBlock*) {
  if (word_count < 2) {
    std::printf("usage:  noise <n>\n");
    return kCommandDone;
  }
  long long nodes;
  if (!ReadNumberInRange(command_words[1], 0, 2000000000, "noise level", &nodes)) return kCommandDone;
  output_node_threshold = int(nodes);
  EmitMessage(kShowGeneral, "noise level set to %d.\n", output_node_threshold);
  return kCommandDone;
}
