// The "log" command: switching the log file on and off, choosing the
// number of the file pair before logging starts, and showing the end of
// the current log.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command.h"
#include "commands/command_handlers.h"
#include "base/command_words.h"
#include "base/file_output.h"
#include "interface/game_history.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "base/number_argument.h"

namespace {

constexpr long long kHighestLogNumber = 999999;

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
    // The record in memory is the whole game even when the old file could
    // not be written.
    CopyGameRecordTo(fresh);
    std::fclose(game_record_file);
  } else {
    ClearGameRecord();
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

void ShowLogTail(long long count, const char* target) {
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
  WholeFileWrite write;
  if (target) {
    if (!BeginWholeFile(&write, target, "w")) return;
    out = write.file;
  }
  const size_t wanted = count > 0 ? size_t(count) : 0;
  const size_t first = lines.size() > wanted ? lines.size() - wanted : 0;
  for (size_t i = first; i < lines.size(); i++) std::fprintf(out, "%s\n", lines[i].c_str());
  if (out != stdout) FinishWholeFile(&write);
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
    // Each new game takes the next number: the highest one leaves room to
    // count on, and every number still fits the names.
    long long number = 0;
    if (log_number == 0 && ReadNumberInRange(word, 0, kHighestLogNumber, "log number", &number))
      log_number = int(number);
  } else {
    const long long count = ReadNumber(word);
    // The target file keeps its '/': the interpreter's split would cut a
    // path into words and write to another file.
    ResplitCommandLine(" \t;=");
    if (!FileNameWordIsWhole(2)) return kCommandDone;
    ShowLogTail(count, word_count > 2 ? command_words[2] : nullptr);
  }
  return kCommandDone;
}
