// The command interpreter seen from outside: position set-up, perft and
// perf, the exit commands, the shell escape and awkward input lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

e2e::Options WithTimeout(e2e::Duration timeout) {
  e2e::Options options;
  options.timeout = timeout;
  return options;
}

// The counts every "total moves=N  time=S.SS" line of the output reports,
// in order.
std::vector<long long> PerftTotals(const std::string& out) {
  std::vector<long long> totals;
  for (const std::string& line : e2e::Lines(e2e::WithoutPrompts(out))) {
    long long total = 0;
    double seconds = 0;
    char tail = 0;
    if (std::sscanf(line.c_str(), "total moves=%lld  time=%lf%c", &total, &seconds, &tail) == 2) totals.push_back(total);
  }
  return totals;
}

// The count and the time of a "generated... N moves, time=S.SS seconds"
// line, or -1 when no line begins with the prefix.
long long CountAfter(const std::string& out, const std::string& prefix) {
  for (const std::string& line : e2e::Lines(e2e::WithoutPrompts(out))) {
    if (line.rfind(prefix, 0) != 0) continue;
    long long count = -1;
    double seconds = 0;
    if (std::sscanf(line.c_str() + prefix.size(), "%lld moves, time=%lf seconds", &count, &seconds) == 2) return count;
  }
  return -1;
}

TEST(TypedWords, EachSelectsTheFirstFittingCommand) {
  // What the real program does with a typed word: a command shows by what
  // it prints; a word that selects nothing is tried as a move. Commands
  // still to be built only have to be taken as commands.
  struct Case {
    const char* line;
    const char* printed;  // "": only that it is not tried as a move
    bool is_command;
  };
  const Case cases[] = {
      {"ha", "pondering enabled.\n", true},   // "hard" comes before "hash"
      {"hashp 1M", "", true},
      {"reada x", "", true},
      {"xx create yy", "", true},              // any first word, second word "create"
      {"e", "pondering disabled.\n", true},   // "easy"
      {"st 5", "search time set to 5.00.\n", true},
      {"sta", "Illegal move: sta\n", false},  // "st" must be typed whole
      {"ed", "Illegal move: ed\n", false},    // not "edit"
      {"?", "", true},
      {"??", "Illegal move", false},
  };
  for (const Case& c : cases) {
    const auto run = e2e::RunBatch({c.line, "quit"});
    const std::string out = e2e::WithoutPrompts(run.out);
    EXPECT_EQ(run.status, 0) << c.line;
    EXPECT_THAT(out, HasSubstr(c.printed)) << c.line;
    EXPECT_EQ(out.find("Illegal move") != std::string::npos, !c.is_command) << c.line << "\n" << out;
  }

  // 'whit' is the second "white" test: after "black" it gives white the
  // move back, as the prompt shows.
  const auto run = e2e::RunBatch({"black", "whit", "quit"});
  EXPECT_THAT(run.out, HasSubstr("White(1): Black(1): White(1): "));
}

TEST(PerftCommand, PublishedCountsAfterSetboardAndBareFenLines) {
  struct Case {
    const char* setup;  // "" keeps the start position
    int depth;
    long long total;
  };
  const Case cases[] = {
      {"", 4, 197281},
      {"setboard r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, 43238},
      {"setboard r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3, 9467},
      // Black to move: the game record starts with white's pass.
      {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -", 3, 9467},
      {"setboard rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3, 62379},
  };
  std::vector<std::string> lines;
  std::vector<long long> expected;
  for (const Case& c : cases) {
    if (*c.setup) lines.push_back(c.setup);
    lines.push_back("perft " + std::to_string(c.depth));
    expected.push_back(c.total);
  }
  lines.push_back("quit");
  const auto run = e2e::RunBatch(lines, WithTimeout(120s));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(PerftTotals(run.out), expected) << run.out;
  EXPECT_THAT(run.File("game.001"), HasSubstr("     pass\n"));
}

TEST(PerftCommand, UsageLinesForMissingOrUnusableDepths) {
  const auto run = e2e::RunBatch({"perft", "perft 0", "perft 64", "perft -3", "perft x", "perft 1", "quit"});
  EXPECT_EQ(run.status, 0);
  const std::string usage = "usage:  perft <maxply>\n";
  EXPECT_THAT(e2e::WithoutPrompts(run.out), HasSubstr("usage:  perftest <depth>\n" + usage + usage + usage + usage + "total moves=20  "));
}

TEST(PerftCommand, SetboardWithTooFewWordsKeepsThePosition) {
  const auto run = e2e::RunBatch({"setboard 8/8/8/8/8/8/8/K6k", "perft 2", "quit"});
  EXPECT_THAT(run.out, HasSubstr("usage:  setboard <fen>\n"));
  EXPECT_EQ(PerftTotals(run.out), std::vector<long long>{400});
}

TEST(PerfCommand, StartPositionCountsTwentyMovesFourMillionTimes) {
  const auto run = e2e::RunBatch({"perf", "quit"}, WithTimeout(180s));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(CountAfter(run.out, "generated "), 80000000) << run.out;
  EXPECT_EQ(CountAfter(run.out, "generated/made/unmade "), 80000000) << run.out;
  EXPECT_THAT(run.out, HasSubstr(" moves per second\ngenerated/made/unmade "));
}

TEST(ExitCommands, QuitAndEndStopAtOnce) {
  for (const char* word : {"quit", "end", "q"}) {
    const auto run = e2e::RunBatch({word, "perft 1"});
    EXPECT_EQ(run.status, 0) << word;
    EXPECT_THAT(run.out, Not(HasSubstr("total moves"))) << word;
  }
}

TEST(ExitCommands, ExitAtTheConsoleOnlyPrintsALineFeed) {
  // The lines after it arrive in the same read and must not be dropped.
  const auto run = e2e::RunBatch({"exit", "perft 1", "quit"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(e2e::WithoutPrompts(run.out), HasSubstr("\n\ntotal moves=20  "));
}

TEST(ShellEscape, RunsForTypedLinesOnly) {
  // Typed at the console: runs.
  auto run = e2e::RunBatch({"!echo typed > escaped", "quit"});
  EXPECT_EQ(run.File("escaped"), "typed\n");

  // From the rc file the program reads on its own: refused.
  e2e::Options rc_file;
  rc_file.files = {{".tamrikrc", "!echo rc > escaped\n"}};
  run = e2e::RunBatch({"quit"}, rc_file);
  EXPECT_FALSE(run.HasFile("escaped"));
  EXPECT_THAT(run.out, HasSubstr("ERROR.  \"!\" runs shell commands only"));
}

TEST(AwkwardInput, LongLinesCrlfAndAMissingLastNewline) {
  e2e::Session s;
  // Far longer than the input buffer: cut, never overrun, and the lines
  // after it still arrive whole.
  ASSERT_TRUE(s.SendRaw(std::string(5000, 'x') + "\n"));
  ASSERT_TRUE(s.SendRaw("perft 1\r\n"));
  ASSERT_TRUE(s.WaitFor("total moves=20  "));
  ASSERT_TRUE(s.SendRaw("perft " + std::string(300, '2') + "\n"));
  ASSERT_TRUE(s.WaitFor("usage:  perft <maxply>\n"));
  // The last line has no newline; it still runs before the end of input.
  ASSERT_TRUE(s.SendRaw("perft 2"));
  s.CloseInput();
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_THAT(s.Output(), HasSubstr("total moves=400  "));
}

TEST(AwkwardInput, CommandFileWithoutFinalNewlineIsNeitherLostNorGlued) {
  e2e::Options options;
  options.files = {{".tamrikrc", "perft 1"}};
  const auto run = e2e::RunBatch({"perft 2", "quit"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(PerftTotals(run.out), (std::vector<long long>{20, 400})) << run.out;
}

}  // namespace
