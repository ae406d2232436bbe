#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "book/book_create.h"
#include "interface/analysis.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "commands/command_handlers.h"
#include "commands/commands_position.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "position/make_move.h"
#include "position/movegen.h"
#include "search/search_block.h"
#include "tools/annotate.h"
#include "tools/benchmark.h"
#include "tools/eval_symmetry.h"
#include "tools/perft.h"
#include "tools/test_suite.h"

namespace {

// Starts timing on a fresh tick of the processor clock, so that the coarse
// clock resolution does not shorten the measured time.
std::clock_t NextClockTick() {
  const std::clock_t previous = std::clock();
  std::clock_t now;
  while ((now = std::clock()) == previous) {
  }
  return now;
}

double SecondsSince(std::clock_t start) {
  return double(std::clock() - start) / CLOCKS_PER_SEC;
}

long long PerSecond(int count, double seconds) {
  return seconds > 0 ? (long long)(count / seconds) : 0;
}

// The ply arrays hold plies 0 to 64 and a perft to depth d plays moves up
// to ply d + 1.
constexpr int kMaxPerftDepth = 63;
constexpr int kPerfRounds = 4000000;

// Splits the line again at delimiters and copies its file name word: the
// tool splits lines of its own into command_words. False, after printing
// the usage line, when there is no file name.
bool TakeFileName(const char* delimiters, const char* usage, char (&file_name)[kCommandWordSize]) {
  ResplitCommandLine(delimiters);
  if (word_count < 2) {
    std::fputs(usage, stdout);
    std::fflush(stdout);
    return false;
  }
  if (!FileNameWordIsWhole(1)) return false;
  std::snprintf(file_name, sizeof file_name, "%s", command_words[1]);
  return true;
}

}  // namespace

int CommandBench(SearchBlock*) {
  RunBenchmark(0);
  return kCommandDone;
}
int CommandBenchLess1(SearchBlock*) {
  RunBenchmark(-1);
  return kCommandDone;
}
int CommandBenchLess2(SearchBlock*) {
  RunBenchmark(-2);
  return kCommandDone;
}
int CommandBenchMore1(SearchBlock*) {
  RunBenchmark(1);
  return kCommandDone;
}
int CommandBenchMore2(SearchBlock*) {
  RunBenchmark(2);
  return kCommandDone;
}

int CommandPerft(SearchBlock* block) {
  const std::clock_t start = NextClockTick();
  if (word_count < 2) {
    std::printf("usage:  perftest <depth>\n");
    std::fflush(stdout);
    return kCommandDone;
  }
  block->ply_status[1] = block->ply_status[0];
  block->list_end[0] = block->move_buffer;
  errno = 0;
  const long depth = std::strtol(command_words[1], nullptr, 10);
  if (depth < 1 || depth > kMaxPerftDepth || errno == ERANGE) {
    EmitMessage(kShowGeneral, "usage:  perft <maxply>\n");
    return kCommandDone;
  }
  perft_leaf_count = 0;
  CountLeafNodes(block, 1, int(depth), side_to_move);
  std::printf("total moves=%llu  time=%.2f\n", (unsigned long long)perft_leaf_count, SecondsSince(start));
  std::fflush(stdout);
  return kCommandDone;
}

int CommandPerf(SearchBlock* block) {
  MoveWord* const list = block->move_buffer;
  MoveWord* end = list;

  std::clock_t start = NextClockTick();
  for (int round = 0; round < kPerfRounds; round++) {
    end = ListCaptureMoves(block, 0, side_to_move, list);
    end = ListNonCaptureMoves(block, 0, side_to_move, end);
  }
  double seconds = SecondsSince(start);
  const int generated = int(end - list) * kPerfRounds;
  std::printf("generated %d moves, time=%.2f seconds\n", generated, seconds);
  std::printf("generated %lld moves per second\n", PerSecond(generated, seconds));

  start = NextClockTick();
  for (int round = 0; round < kPerfRounds; round++) {
    end = ListCaptureMoves(block, 0, side_to_move, list);
    end = ListNonCaptureMoves(block, 0, side_to_move, end);
    for (MoveWord* move = list; move < end; move++) {
      PlayMove(block, 0, *move, side_to_move);
      TakeBackMove(block, 0, *move, side_to_move);
    }
  }
  seconds = SecondsSince(start);
  std::printf("generated/made/unmade %d moves, time=%.2f seconds\n", generated, seconds);
  std::printf("generated/made/unmade %lld moves per second\n", PerSecond(generated, seconds));
  std::fflush(stdout);
  return kCommandDone;
}

int CommandAnalyze(SearchBlock*) {
  RunAnalysisLoop();
  return kCommandDone;
}

// "annotate", "annotateh" and "annotatet": the command word chooses the
// output.
int CommandAnnotate(SearchBlock*) {
  RunAnnotation();
  return kCommandDone;
}

int CommandEvtest(SearchBlock*) {
  // A line with few '/' was split at them too: the file name keeps its own.
  char file_name[kCommandWordSize];
  if (!TakeFileName(" \t;", "usage:  evtest <filename>\n", file_name)) return kCommandDone;
  CheckScoreSymmetry(file_name);
  ForgetPreviousLine();
  return kCommandDone;
}

int CommandTest(SearchBlock*) {
  // '/' is no separator here: it belongs to the file name.
  char file_name[kCommandWordSize];
  if (!TakeFileName("\t ;=", "usage:  test <filename> [exitcnt]\n", file_name)) return kCommandDone;
  if (word_count > 2) epd_stop_after = std::atoi(command_words[2]);
  RunTestSuite(file_name);
  ForgetPreviousLine();
  return kCommandDone;
}

int CommandBook(SearchBlock* block) {
  // Split again without '=' so that file names keep it.
  ResplitCommandLine(" \t;");
  // Building plays the games on block 0: not while a search uses it.
  if (word_count > 1 && !std::strcmp(command_words[1], "create") && (search_active || ponder_active))
    return kCommandNeedsIdle;
  if (word_count > 1 && !std::strcmp(command_words[1], "create") && (!FileNameWordIsWhole(0) || !FileNameWordIsWhole(2)))
    return kCommandDone;
  CreateBook(block, word_count, command_words);
  return kCommandDone;
}
