/*
 * Takes one line from input_line, splits it into words, picks a table entry and runs its handler.
 * ExecuteCommand deals with blank lines, '#' comments and '!' escapes before FindCommand sees the
 * words, then checks the entry's busy rule. Handlers may call ExecuteCommand again, so the flags
 * saying whose line is running are cleared on entry or saved and restored.
 */
#include "commands/command.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/command_handlers.h"
#include "commands/command_table.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "search/threads.h"

int input_line_from_user;
int command_line_from_user;
FILE* user_command_file;

int CommandSourceIsUsers() {
  return command_source == stdin || (user_command_file && command_source == user_command_file);
}

// "disp" fits "display" but "displays" does not. An empty typed word fits everything, so callers
// must have a real word.
int AbbreviationFits(const char* command, const char* typed) {
  const size_t length = std::strlen(typed);
  return length <= std::strlen(command) && std::strncmp(command, typed, length) == 0;
}

int CountCharInString(const char* text, char character) {
  int count = 0;
  for (; *text; text++) count += *text == character;
  return count;
}

// The first match wins, so table order decides which command an ambiguous abbreviation selects.
// The line must already be split.
const CommandEntry* FindCommand() {
  const char* typed = command_words[0];
  for (int i = 0; i < command_table_size; i++) {
    const CommandEntry& entry = command_table[i];
    bool matches = false;
    switch (entry.match) {
      case kMatchAbbreviable:
        // The exclusion compares the whole typed word, so other abbreviations of the same command
        // still match.
        matches = AbbreviationFits(entry.word, typed) && !(entry.excluded && !std::strcmp(typed, entry.excluded));
        break;
      case kMatchWhole:
        matches = !std::strcmp(typed, entry.word);
        break;
      case kMatchSecondCreate:
        matches = word_count > 1 && !std::strcmp(command_words[1], "create");
        break;
      case kMatchFenLine:
        matches = CountCharInString(typed, '/') >= 4;
        break;
    }
    if (matches) return &entry;
  }
  return nullptr;
}

// The text after the '!' goes to the shell, but only when the user himself
// sent the line: files the program reads on its own (the rc file, the
// default personality, an opponent's personality, test suites, PGN tags)
// must not be able to run programs.
static void RunShellEscape(int from_user) {
  if (protocol_mode) return;
  if (!from_user) {
    EmitMessage(kAlwaysShow, "ERROR.  \"!\" runs shell commands only from the console or a file the user named by \"input\"; ignored.\n");
    return;
  }
  // Pushes out buffered output so that it appears before anything the shell command prints.
  std::fflush(stdout);
  const int status = std::system(input_line + 1);
  (void)status;
}

int PrintUsage(const char* text) {
  std::printf("usage:  %s\n", text);
  std::fflush(stdout);
  return kCommandDone;
}

int ExecuteCommand(SearchBlock* block) {
  // Read and cleared before any return, so a blank or rejected line cannot pass its flag to the
  // next one.
  const int from_user = input_line_from_user;
  input_line_from_user = 0;
  input_line[kInputLineSize - 1] = 0;

  // A FEN placement has exactly 7 '/': there '/' must stay inside the word.
  const char* delimiters = CountCharInString(input_line, '/') > 6 ? " \t;=" : " \t;=/";
  word_count = SplitIntoWords(input_line, command_words, delimiters);
  if (word_count == 0) return kCommandDone;
  if (command_words[0][0] == '#') return kCommandDone;
  // Handled ahead of the busy test, so an escape also runs during a search.
  if (input_line[0] == '!') {
    RunShellEscape(from_user);
    return kCommandDone;
  }

  const CommandEntry* entry = FindCommand();
  // Tells the caller to try the text as a move.
  if (!entry) return kNotACommand;
  const bool busy = search_active || ponder_active;
  if (busy && (entry->busy == kNeedsIdle || (entry->busy == kNeedsIdleOutsideProtocol && !protocol_mode)))
    return kCommandNeedsIdle;
  // Kept on the stack, so nesting works at any depth: a user's line whose handler runs a file line
  // sees 1, then 0, then 1 again.
  const int outer_line_from_user = command_line_from_user;
  command_line_from_user = from_user;
  const int result = entry->handler(block);
  command_line_from_user = outer_line_from_user;
  return result;
}
