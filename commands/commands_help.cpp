// The "help" command: pages through a topic of the help file.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/command.h"
#include "commands/command_handlers.h"
#include "interface/input.h"

namespace {

// Output stops for a keypress line after this many lines of the topic, with the prompt itself not
// counted.
constexpr int kHelpPageLines = 23;

// Collects characters until a line feed, so a line may have any length. A blank line returns true
// with an empty string, and a last line without a line feed still counts; false means the file
// ended with nothing read.
bool ReadHelpLine(FILE* file, std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(file)) != EOF && c != '\n') line += char(c);
  return c != EOF || !line.empty();
}

}  // namespace

int CommandHelp(SearchBlock*) {
  FILE* help = std::fopen("tamrik.hlp", "r");
  if (!help) {
    std::printf("ERROR.  Unable to open \"tamrik.hlp\" -- help unavailable\n");
    std::fflush(stdout);
    return kCommandDone;
  }
  std::string line;
  if (word_count > 1) {
    const char* topic = command_words[1];
    // The topic may stand anywhere in a line that begins with '<', and the first such line wins.
    // For a blank line line[0] is the null character, so it can't match.
    bool found = false;
    while (!found && ReadHelpLine(help, line)) found = line[0] == '<' && line.find(topic) != std::string::npos;
    if (!found) {
      std::printf("Sorry, no help available for \"%s\"\n", topic);
      std::fflush(stdout);
      std::fclose(help);
      return kCommandDone;
    }
  }
  // Reading goes on from just below the heading found, or from the top of the file when no topic
  // was given.
  int shown = 0;
  while (ReadHelpLine(help, line) && line != "<end>") {
    std::printf("%s\n", line.c_str());
    if (++shown < kHelpPageLines) continue;
    std::printf("<return> for more...");
    std::fflush(stdout);
    // The end of input ends the paging too.
    if (TakeBufferedLine(1, input_line) < 0) break;
    shown = 0;
  }
  std::fflush(stdout);
  std::fclose(help);
  return kCommandDone;
}
