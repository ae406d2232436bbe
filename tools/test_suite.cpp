#include "tools/test_suite.h"

#include <cstdio>
#include <cstring>

#include "book/book_file.h"
#include "position/board_diagram.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "base/format.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "position/move_text.h"
#include "search/search.h"
#include "search/search_block.h"
#include "search/time_control.h"
#include "search/tt.h"

namespace {

constexpr int kBannerWidth = 70;

struct SuiteTotals {
  int right = 0;
  int wrong = 0;
  u64 nodes = 0;
  i64 time = 0;
  double depth_sum = 0;
};

// The suites split their lines into buffers of their own: every command a
// suite executes reuses command_words.
struct WordList {
  char storage[kMaxCommandWords][kCommandWordSize];
  char* words[kMaxCommandWords];
  int count = 0;

  WordList() {
    for (int i = 0; i < kMaxCommandWords; i++) words[i] = storage[i];
  }
  void Split(const char* line, const char* delimiters) { count = SplitIntoWords(line, words, delimiters); }
};

WordList& SuiteWords() {
  static WordList list;
  return list;
}

// A line as read: cut at its newline, its first carriage return a blank.
void TrimLine(char* line) {
  if (char* newline = std::strchr(line, '\n')) *newline = 0;
  if (char* carriage = std::strchr(line, '\r')) *carriage = ' ';
}

// The suites run without books. The new-game restore copies
// normal_starter_book into starter_book, so every handle that pointed at
// a closed stream is cleared with it: none of them may be used again.
void CloseBooks() {
  DropBookFile(opening_book);
  DropBookFile(starter_book);
}

void PrintRule() {
  char rule[kBannerWidth + 1];
  std::memset(rule, '=', kBannerWidth);
  rule[kBannerWidth] = 0;
  EmitMessage(kAlwaysShow, "%s\n", rule);
}

// The padding of a banner goes to the console only, never into the log.
void PrintPadding(int count) {
  for (int i = 0; i < count; i++) std::putchar(' ');
}

void PrintIdBanner(const char* id) {
  PrintRule();
  EmitMessage(kAlwaysShow, "! %s ", id);
  PrintPadding(66 - int(std::strlen(id)));
  EmitMessage(kAlwaysShow, "!\n");
  PrintRule();
}

// The words of a "title" line after the first, as far as they fit.
void PrintTitleBanner(const WordList& line) {
  PrintRule();
  EmitMessage(kAlwaysShow, "! ");
  int total = 0;
  for (int i = 1; i < line.count; i++) {
    total += int(std::strlen(line.words[i])) + 1;
    if (total > 65) break;
    EmitMessage(kAlwaysShow, "%s ", line.words[i]);
  }
  if (total <= 66) PrintPadding(67 - total);
  EmitMessage(kAlwaysShow, "!\n");
  PrintRule();
}

void StartSolutionList() {
  epd_solution_count = 0;
  EmitMessage(kAlwaysShow, "solution ");
}

// One solution word; 0 when it ends the list ("c0", an EPD comment).
int AddSolutionWord(SearchBlock* block, char* word) {
  if (!std::strcmp(word, "c0")) return 0;
  const MoveWord move = ParseMoveText(block, word, 0, side_to_move, 0, 0);
  if (!move) {
    PrintBoardDiagram(stdout, block->position);
    return 1;
  }
  // The table holds kMaxSolutionMoves; further moves are ignored.
  if (epd_solution_count >= kMaxSolutionMoves) return 1;
  epd_solution_moves[epd_solution_count++] = move;
  EmitMessage(kAlwaysShow, "%d. %s", epd_solution_count, MoveToSAN(block, move, 0, side_to_move));
  EmitMessage(kAlwaysShow, epd_avoid_mode ? "? " : "  ");
  return 1;
}

void EndSolutionList() { EmitMessage(kAlwaysShow, "\n"); }

void SearchAndJudge(SearchBlock* block, SuiteTotals& totals) {
  ResetHashTables();
  previous_variation.found_at_depth = 0;
  search_active = 1;
  block->ply_status[1] = block->ply_status[0];
  IterativeDeepening(side_to_move, kSearchForMove, 0);
  search_active = 0;
  totals.nodes += block->node_count;
  totals.time += TimeBetween(search_started_at, pv_change_time);
  totals.depth_sum += current_iteration;

  // The move the program would play, as the early stop of the search
  // judges it too. Block 0's root line of ply 1 is not used: a best move
  // that a worker thread finds in a shared root search is recorded in
  // ply_path[0] only.
  const MoveWord chosen = MoveWord(block->ply_path[0].line_moves[1]);
  int listed = 0;
  for (int i = 0; i < epd_solution_count; i++)
    if (epd_solution_moves[i] == chosen) listed = 1;
  const int right = epd_avoid_mode ? !listed : listed;
  if (right)
    totals.right++;
  else
    totals.wrong++;
  EmitMessage(kAlwaysShow, "----------------------> solution %s (%d/%d).\n", right ? "correct" : "incorrect",
              totals.right, totals.right + totals.wrong);
}

void PrintSummary(const SuiteTotals& totals) {
  const int done = totals.right + totals.wrong;
  if (done) {
    const i64 time = totals.time > 0 ? totals.time : 1;
    EmitMessage(kAlwaysShow, "\n\n\n");
    EmitMessage(kAlwaysShow, "test results summary:\n\n");
    EmitMessage(kAlwaysShow, "total positions searched..........%12d\n", done);
    EmitMessage(kAlwaysShow, "number right......................%12d\n", totals.right);
    EmitMessage(kAlwaysShow, "number wrong......................%12d\n", totals.wrong);
    EmitMessage(kAlwaysShow, "percentage right..................%12d\n", totals.right * 100 / done);
    EmitMessage(kAlwaysShow, "percentage wrong..................%12d\n", totals.wrong * 100 / done);
    EmitMessage(kAlwaysShow, "total nodes searched..............%12llu\n", (unsigned long long)totals.nodes);
    EmitMessage(kAlwaysShow, "average search depth..............%12.1f\n", totals.depth_sum / done);
    EmitMessage(kAlwaysShow, "nodes per second..................%12d\n", int(totals.nodes * 100 / u64(time)));
    EmitMessage(kAlwaysShow, "total time........................%12s\n", FormatTimeFixed(u32(totals.time)));
  }
  epd_stop_after = 99;
  SetCommandSource(stdin);
}

FILE* OpenSuite(const char* file_name) {
  FILE* file = std::fopen(file_name, "r");
  if (!file) {
    std::printf("file %s does not exist.\n", file_name);
    std::fflush(stdout);
  }
  return file;
}

// The id's value: the text between the first two double quotes after
// "id"; without a quote the word after "id" (cut at a blank or ';'),
// empty when there is none.
void ReadIdValue(const char* id, char* value, size_t size) {
  const char* text = id + 2;
  const char* end;
  if (const char* quote = std::strchr(text, '"')) {
    text = quote + 1;
    end = std::strchr(text, '"');
    if (!end) end = text + std::strlen(text);
  } else {
    text += std::strspn(text, " \t");
    end = text + std::strcspn(text, " \t;");
  }
  size_t length = size_t(end - text);
  if (length >= size) length = size - 1;
  std::memcpy(value, text, length);
  value[length] = 0;
}

// The first text in line outside double-quoted operands, or nullptr: a
// comment such as c0 "no bm here" holds no operation.
char* FindOutsideQuotes(char* line, const char* text) {
  const size_t length = std::strlen(text);
  bool quoted = false;
  for (char* p = line; *p; ++p) {
    if (*p == '"') quoted = !quoted;
    else if (!quoted && !std::strncmp(p, text, length)) return p;
  }
  return nullptr;
}

void RunEpdLine(SearchBlock* block, char* line, SuiteTotals& totals) {
  char* field = FindOutsideQuotes(line, " bm ");
  if (!field) field = FindOutsideQuotes(line, " am ");
  if (!field) {
    EmitMessage(kAlwaysShow, "Error am/bm field missing, input string follows\n%s\n", line);
    return;
  }
  *field = 0;
  char* solutions = field + 1;
  char* id = FindOutsideQuotes(solutions, "id");
  if (!id) id = FindOutsideQuotes(line, "id");
  if (id) {
    char value[kInputLineSize];
    ReadIdValue(id, value, sizeof value);
    if (id > solutions) *id = 0;
    PrintIdBanner(value);
  }

  std::snprintf(input_line, kInputLineSize, "%s", line);
  ExecuteCommand(block);

  WordList& words = SuiteWords();
  words.Split(solutions, " ;");
  epd_avoid_mode = words.count > 0 && !std::strcmp(words.words[0], "am");
  StartSolutionList();
  for (int i = 1; i < words.count; i++)
    if (!AddSolutionWord(block, words.words[i])) break;
  EndSolutionList();
  SearchAndJudge(block, totals);
}

}  // namespace

void RunEpdSuite(const char* file_name) {
  FILE* file = OpenSuite(file_name);
  if (!file) return;
  CloseBooks();
  SearchBlock* block = search_blocks[0];
  SuiteTotals totals;
  static char line[kInputLineSize];
  while (std::fgets(line, sizeof line, file)) {
    TrimLine(line);
    RunEpdLine(block, line, totals);
  }
  std::fclose(file);
  PrintSummary(totals);
}

void RunTestSuite(const char* file_name) {
  EmitMessage(kAlwaysShow, "\n");
  FILE* file = OpenSuite(file_name);
  if (!file) return;
  static char line[kInputLineSize];
  if (!std::fgets(line, sizeof line, file) || !std::strstr(line, "title")) {
    std::fclose(file);
    RunEpdSuite(file_name);
    return;
  }
  CloseBooks();
  SearchBlock* block = search_blocks[0];
  SuiteTotals totals;
  WordList& words = SuiteWords();
  do {
    TrimLine(line);
    words.Split(line, " ;");
    if (words.count == 0) continue;
    const char* first = words.words[0];
    if (!std::strcmp(first, "end")) break;
    if (!std::strcmp(first, "title")) {
      PrintTitleBanner(words);
    } else if (!std::strcmp(first, "solution")) {
      epd_avoid_mode = 0;
      StartSolutionList();
      for (int i = 1; i < words.count; i++) {
        char* word = words.words[i];
        const size_t length = std::strlen(word);
        if (length && word[length - 1] == '?') {
          epd_avoid_mode = 1;
          word[length - 1] = 0;
        } else if (length && word[length - 1] == '!') {
          epd_avoid_mode = 0;
          word[length - 1] = 0;
        }
        if (!AddSolutionWord(block, word)) break;
      }
      EndSolutionList();
      SearchAndJudge(block, totals);
    } else {
      std::snprintf(input_line, kInputLineSize, "%s", line);
      ExecuteCommand(block);
    }
  } while (std::fgets(line, sizeof line, file));
  std::fclose(file);
  PrintSummary(totals);
}
