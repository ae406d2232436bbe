// The directory commands: where the books, the log and game-history files
// and the tablebases are found.
#include <cstdio>
#include <cstring>

#include "commands/command.h"
#include "commands/command_handlers.h"
#include "interface/game_history.h"
#include "base/messages.h"
#include "interface/startup.h"

namespace {

// Sets a directory setting from the line's directory word. A word with
// '(' holds a list, "(/a;/b)", and is taken without its parentheses.
int SetDirectory(char* setting) {
  ResplitCommandLine(" \t=");
  if (word_count < 2) {
    std::printf("usage:  bookpath|perspath|logpath|tbpath <path>\n");
    std::fflush(stdout);
    return kCommandDone;
  }
  const char* word = command_words[1];
  char directory[kCommandWordSize];
  if (std::strchr(word, '(')) {
    const char* close = std::strchr(word, ')');
    if (!close) {
      EmitMessage(kAlwaysShow, "ERROR multiple paths must be enclosed in ( and )\n");
      return kCommandDone;
    }
    const int length = close > word ? int(close - word - 1) : 0;
    std::snprintf(directory, sizeof directory, "%.*s", length, word + 1);
  } else {
    std::snprintf(directory, sizeof directory, "%s", word);
  }
  SetPathSetting(setting, directory);
  return kCommandDone;
}

// The books and the log files are opened once at start-up, from the
// directories set then; a later change would only seem to work, so it is
// refused and the setting kept.
int SetStartupDirectory(char* setting) {
  if (message_log || game_record_file) {
    EmitMessage(kAlwaysShow, "ERROR -- this must be used on command line only\n");
    return kCommandDone;
  }
  return SetDirectory(setting);
}

}  // namespace

int CommandBookpath(SearchBlock*) { return SetStartupDirectory(book_dir); }
int CommandLogpath(SearchBlock*) { return SetStartupDirectory(log_dir); }

// The tablebase directory only takes effect at the first "egtb", which
// reads it; setting it opens nothing.
int CommandTbpath(SearchBlock*) { return SetDirectory(tablebase_dir); }
