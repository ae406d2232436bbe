// The directory commands: where the books, the log and game-history files
// and the tablebases are found.
#include <unistd.h>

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
// late_log_dir: the log directory changes after start-up.
int SetDirectory(char* setting, bool late_log_dir = false) {
  ResplitCommandLine(" \t=");
  if (word_count < 2) {
    std::printf("usage:  bookpath|perspath|logpath|tbpath <path>\n");
    std::fflush(stdout);
    return kCommandDone;
  }
  if (!FileNameWordIsWhole(1)) return kCommandDone;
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
  if (late_log_dir) {
    // The next new game opens its files there and cannot go on without
    // them: a directory that takes no files would end the program then.
    if (access(directory, W_OK | X_OK) != 0) {
      EmitMessage(kAlwaysShow, "ERROR.  log directory %s cannot take the log files; %s kept.\n", directory, log_dir);
      return kCommandDone;
    }
    SetPathSetting(setting, directory);
    SkipLogNumbersInUse();
    return kCommandDone;
  }
  SetPathSetting(setting, directory);
  return kCommandDone;
}

// The books and the log files are opened at start-up from the directories
// set then. A later change is reported, since the open files stay where
// they are, and is used from then on: the next new game's log files, a
// book opened again, a special player's book.
int SetStartupDirectory(char* setting) {
  const bool started = message_log || game_record_file;
  if (started) EmitMessage(kAlwaysShow, "ERROR -- this must be used on command line only\n");
  return SetDirectory(setting, started && setting == log_dir);
}

}  // namespace

int CommandBookpath(SearchBlock*) { return SetStartupDirectory(book_dir); }
int CommandLogpath(SearchBlock*) { return SetStartupDirectory(log_dir); }

// The tablebase directory only takes effect at the first "egtb", which
// reads it; setting it opens nothing.
int CommandTbpath(SearchBlock*) { return SetDirectory(tablebase_dir); }
