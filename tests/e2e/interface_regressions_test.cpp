// Faults that whole games under a graphical interface brought out, each
// in the short session that shows it: pondering on a reply that sets an en
// passant square, the protocol clocks after "go" from force mode, output
// an interface must get at once, an analysis search fed by a pipe, a
// position whose side not to move is in check, a root list whose
// quiescence scoring explodes, and command sources that cannot be read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

// A protocol game in which the program, restricted to f2f4, plays white
// in the position and then ponders on the reply it expects; true once the
// ponder search runs ("Hint:").
bool PonderAfterDoubleStep(e2e::Session& s, const std::string& fen) {
  for (const char* line : {"xboard", "protover 2", "new", "hard", "post", "st 1", "force"}) s.Send(line);
  s.Send("setboard " + fen);
  s.Send("search f2f4");
  s.Send("go");
  if (!s.WaitFor("move f4\n", 20s)) return false;
  return bool(s.WaitFor("Hint: ", 20s));
}

TEST(PonderStatus, PredictedEnPassantReplyLeavesTheGamePositionIntact) {
  // Black's expected reply is gxf3 e.p.; the ponder search must search the
  // position after it, and leave the game position (after f4) as it was.
  e2e::Session s;
  ASSERT_TRUE(PonderAfterDoubleStep(s, "6k1/8/8/8/6p1/8/5PP1/4K3 w - -"));
  s.ReadFor(300ms);
  s.Send("force");
  s.Send("perft 3");
  ASSERT_TRUE(s.WaitFor("total moves=", 20s));
  EXPECT_TRUE(s.WaitFor("298", 1s));
  s.Send("quit");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_THAT(s.Output(), Not(HasSubstr("ERROR")));
}

TEST(PonderStatus, AnotherReplyAfterADoubleStepIsLegalAndAnswered) {
  // Here the expected reply is also an en passant capture; the opponent
  // plays the king move instead, which the program must take and answer.
  e2e::Session s;
  ASSERT_TRUE(PonderAfterDoubleStep(s, "6k1/r1pb4/3p3R/p1p1p3/P1N1P1p1/1P1PK3/2P2PP1/8 w - -"));
  s.ReadFor(300ms);
  s.Send("Kf8");
  EXPECT_TRUE(s.WaitForRegex("move [^\n]+\n", 20s));
  s.Send("force");
  s.Send("perft 1");
  EXPECT_TRUE(s.WaitFor("total moves=", 20s));
  s.Send("quit");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_THAT(s.Output(), Not(HasSubstr("Illegal move")));
  EXPECT_THAT(s.Output(), Not(HasSubstr("ERROR")));
  EXPECT_THAT(s.Output(), Not(HasSubstr("total moves=0 ")));
}

TEST(ProtocolClocks, TimeIsTheProgramsOwnClockWhicheverColourItPlays) {
  // After "new" the last search's side is not white's; "go" makes the
  // program play white with one second left against five minutes.
  const auto run = e2e::RunBatch(
      {"xboard", "protover 2", "new", "easy", "level 0 5 0", "time 100", "otim 30000", "go", "quit"});
  EXPECT_EQ(run.status, 0);
  const std::string log = run.File("log.001");
  EXPECT_THAT(log, HasSubstr("Tamrik is behind 32.0 on time"));
  EXPECT_THAT(log, HasSubstr("time limit 0.01 "));
}

TEST(ProtocolOutput, TheNewGameLineReachesTheInterfaceAtOnce) {
  e2e::Session s;
  s.Send("xboard");
  s.Send("new");
  EXPECT_TRUE(s.WaitFor("tellicsnoalias set 1 Tamrik", 5s));
  s.Send("quit");
  EXPECT_EQ(s.WaitExit(), 0);
}

TEST(PipedAnalysis, ExitAndTheEndOfInputEndTheAnalysisSearch) {
  const auto with_exit = e2e::RunBatch({"analyze", "exit", "quit"}, e2e::Options().Timeout(60s));
  EXPECT_EQ(with_exit.status, 0);
  EXPECT_THAT(with_exit.out, HasSubstr("analyze complete."));
  const auto at_end = e2e::RunBatch({"analyze"}, e2e::Options().Timeout(60s));
  EXPECT_EQ(at_end.status, 0);
  EXPECT_THAT(at_end.out, HasSubstr("analyze complete."));
}

struct CheckCase {
  const char* name;
  std::vector<std::string> lines;
  const char* refusal;
  const char* answer;   // the move the program then plays for the side that keeps the move
};

TEST(SideNotToMoveInCheck, TheMoveIsNotHandedToTheCheckingSideAndEverySearchEnds) {
  const CheckCase cases[] = {
      {"protocol: white after Qh5+",
       {"xboard", "new", "force", "e4", "f6", "Qh5", "white", "st 1", "go"},
       "ERROR.  black is in check: the move stays with black.",
       "move g6"},
      {"console: black while white is in check",
       {"setboard 8/8/8/8/8/8/2k5/K1q5 w - -", "black", "st 1", "go"},
       "ERROR.  white is in check: the move stays with white.",
       "White(1): Ka2"},
  };
  for (const CheckCase& c : cases) {
    std::vector<std::string> lines = c.lines;
    lines.push_back("quit");
    const auto run = e2e::RunBatch(lines, e2e::Options().Timeout(60s));
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_THAT(run.out, HasSubstr(c.refusal)) << c.name;
    EXPECT_THAT(run.out, HasSubstr(c.answer)) << c.name;
  }
}

TEST(RootPreparation, AnExplodingQuiescenceScoringStillEndsByTheClock) {
  // Sixteen pawns about to promote: scoring the root moves by quiescence
  // alone would run for minutes.
  const auto run = e2e::RunBatch({"st 1", "setboard 8/PPPPPPPP/8/8/8/8/pppppppp/k6K w - -", "go", "quit"},
                                 e2e::Options().Timeout(120s));
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(e2e::WithoutPrompts(run.out), HasSubstr("time used:"));
}

TEST(CommandSources, ADirectoryIsRefusedLikeAMissingFile) {
  const auto input = e2e::RunBatch({"input .", "mn 7", "quit"});
  EXPECT_EQ(input.status, 0);
  EXPECT_THAT(input.out, HasSubstr("file does not exist."));
  EXPECT_THAT(input.out, HasSubstr("move number set to 7"));
  // A directory named like the rc file: start-up goes on without it.
  const auto rc = e2e::RunBatch({"quit"}, e2e::Options().File(".tamrikrc/file", "mn 3\n"));
  EXPECT_EQ(rc.status, 0);
  EXPECT_THAT(rc.out, HasSubstr("Tamrik v"));
  EXPECT_THAT(rc.out, Not(HasSubstr("unreadable")));
}

TEST(RefusedPosition, TheInterfaceIsToldAndTheMessageNamesWhatWasSet) {
  const auto protocol = e2e::RunBatch({"xboard", "setboard 4k3/8/8/8/8/8/8/8 w - -", "quit"});
  EXPECT_EQ(protocol.status, 0);
  EXPECT_THAT(protocol.out, HasSubstr("Illegal position, using normal initial chess position\n"));
  EXPECT_THAT(protocol.out, HasSubstr("tellusererror Illegal position\n"));
  // After a position was set up, a refused one returns to it, and says so.
  const auto console = e2e::RunBatch({"setboard 4k3/8/8/8/8/8/8/4K2R w K -", "setboard 4k3/8/8/8/8/8/8/8 w - -", "quit"});
  EXPECT_THAT(console.out, HasSubstr("Illegal position, using the last set-up position\n"));
  EXPECT_THAT(console.out, Not(HasSubstr("tellusererror")));
}

}  // namespace
