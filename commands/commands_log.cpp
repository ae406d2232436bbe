// The "log" command: switching the log file on and off, choosing the
// number of the file pair before logging starts, and showing the end of
// the current log.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/command_handlers.h"
#include "base/command_words.h"
#include "interface/game_history.h"
#include "interface/game_state.h"
#include "base/messages.h"

namespace {

// One line of a text file without its line feed; false at the end.
bool ReadTextLine(FILE* file, std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(file)) != EOF && c != '\n') line += char(c);
  return c != EOF || !line.empty();
}

// The game so far goes into the new game-history file, so that switching
// files never loses a move; the old file is closed.
FILE* MoveGameRecordTo(const char* name) {
  FILE* fresh = std::fopen(name, "w+");
  if (!fresh) return nullptr;
  if (game_record_file) {
    std::fflush(game_record_file);
    std::rewind(game_record_file);
    char bytes[4096];
    size_t got;
    while ((got = std::fread(bytes, 1, sizeof bytes, game_record_file)) > 0) std::fwrite(bytes, 1, got, fresh);
    std::fflush(fresh);
    std::fclose(game_record_file);
  }
  return fresh;
}

void StartLogging() {
  // Already logging: opening another pair would leak the open files.
  if (message_log) return;
  SetGameFileNames(NextLogNumber());
  message_log = std::fopen(log_file_name, "w");
  if (FILE* record = MoveGameRecordTo(game_file_name)) game_record_file = record;
}

void StopLogging() {
  // Nothing is logged: there is no current pair to delete.
  if (!message_log) return;
  std::fclose(message_log);
  message_log = nullptr;
  std::remove(log_file_name);
  // The open game-history stream keeps the game after its name is gone:
  // "history", "savegame" and take-backs still read it.
  std::remove(game_file_name);
}

void ShowLogTail(int count, const char* target) {
  FILE* log = std::fopen(log_file_name, "r");
  if (!log) return;
  std::vector<std::string> lines;
  std::string line;
  while (ReadTextLine(log, line)) {
    const size_t cr = line.find('\r');
    if (cr != std::string::npos) line[cr] = ' ';
    lines.push_back(line);
  }
  std::fclose(log);
  FILE* out = stdout;
  if (target) {
    out = std::fopen(target, "w");
    if (!out) return;
  }
  const size_t wanted = count > 0 ? size_t(count) : 0;
  const size_t first = lines.size() > wanted ? lines.size() - wanted : 0;
  for (size_t i = first; i < lines.size(); i++) std::fprintf(out, "%s\n", lines[i].c_str());
  if (out != stdout) std::fclose(out);
  std::fflush(stdout);
}

}  // namespace

int CommandLog(SearchBlock*) {
  if (word_count < 2) {
    std::printf("usage:  log on|off|n [filename]\n");
    std::fflush(stdout);
    return kCommandDone;
  }
  const char* word = command_words[1];
  const bool switching = !std::strcmp(word, "on") || !std::strcmp(word, "off");
  // The search threads write into the open log.
  if (switching && (search_active || ponder_active)) return kCommandNeedsIdle;
  if (!std::strcmp(word, "on")) {
    StartLogging();
  } else if (!std::strcmp(word, "off")) {
    StopLogging();
  } else if (word[0] >= '0' && word[0] <= '9') {
    if (log_number == 0) log_number = std::atoi(word);
  } else {
    const int count = std::atoi(word);
    // The target file keeps its '/': the interpreter's split would cut a
    // path into words and write to another file.
    ResplitCommandLine(" \t;=");
    ShowLogTail(count, word_count > 2 ? command_words[2] : nullptr);
  }
  return kCommandDone;
}
