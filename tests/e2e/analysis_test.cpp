// Analyze mode from outside: the protocol's analyze session with moves,
// "back" and "exit", the console's prompts, and the end of input.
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

std::vector<long long> PerftTotals(const std::string& out) {
  std::vector<long long> totals;
  for (const std::string& line : e2e::Lines(out)) {
    long long total = 0;
    double seconds = 0;
    if (std::sscanf(line.c_str(), "total moves=%lld  time=%lf", &total, &seconds) == 2) totals.push_back(total);
  }
  return totals;
}

TEST(Analyze, ProtocolSessionWithMovesBackAndExit) {
  e2e::Session s;
  s.Send("xboard");
  s.Send("protover 2");
  s.Send("post");
  s.Send("analyze");
  ASSERT_TRUE(s.WaitFor("Analyze Mode: type \"exit\" to terminate.\n"));
  // Each line stops the running search; the moves are the game's.
  for (const char* move : {"e4", "e5", "Nf3"}) {
    s.ReadFor(300ms);
    s.Send(move);
  }
  s.ReadFor(300ms);
  s.Send("perft 1");   // needs an idle engine: stops the search, then runs
  s.ReadFor(500ms);
  s.Send("back 3");
  s.ReadFor(300ms);
  s.Send("exit");
  ASSERT_TRUE(s.WaitFor("analyze complete.\n", 30s));
  s.Send("perft 1");
  s.Send("quit");
  EXPECT_EQ(s.WaitExit(), 0);
  // Black's 29 moves after 1. e4 e5 2. Nf3, then the initial position.
  EXPECT_EQ(PerftTotals(s.Output()), (std::vector<long long>{29, 20}));
  EXPECT_THAT(s.Output(), Not(HasSubstr("analyze.White")));
  EXPECT_THAT(s.Output(), Not(HasSubstr("illegal move")));
  EXPECT_EQ(s.File("game.001").substr(0, 30), "       e4\n       e5\n      Nf3\n");
}

TEST(Analyze, ConsolePromptsAndIllegalMoves) {
  // Piped console lines stop each search as typed ones would; the depth
  // limit ends the searches that come before their line.
  auto run = e2e::RunBatch({"sd 3", "analyze", "e4", "e4", "back", "d4", "exit", "quit"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("Analyze Mode: type \"exit\" to terminate.\n"));
  EXPECT_THAT(run.out, HasSubstr("analyze.White(1): e4\nWhite(1): e4\n"));
  EXPECT_THAT(run.out, HasSubstr("analyze.Black(1): back\n"));
  EXPECT_THAT(run.out, HasSubstr("analyze.White(1): d4\nWhite(1): d4\n"));
  EXPECT_THAT(run.out, HasSubstr("analyze.Black(1): e4\nillegal move: e4\n"));
  EXPECT_THAT(run.out, HasSubstr("analyze complete.\n"));
  EXPECT_EQ(run.File("game.001").substr(0, 10), "       d4\n");
}

TEST(Analyze, EndOfInputDuringTheSearchEndsTheProgram) {
  e2e::Session s;
  s.Send("xboard");
  s.Send("analyze");
  ASSERT_TRUE(s.WaitFor("Analyze Mode: type \"exit\" to terminate.\n"));
  s.ReadFor(500ms);
  s.CloseInput();
  EXPECT_EQ(s.WaitExit(30s), 0);
  EXPECT_THAT(s.Output(), HasSubstr("analyze complete.\n"));
}

}  // namespace
