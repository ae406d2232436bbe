// Pondering as an interface meets it: the hint, the predicted reply that
// turns the ponder search into the real one, another reply, a ping and a
// move-now request while the program ponders or thinks, the cases where
// no ponder search starts, and the end of input during one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Waits for prefix ("move ", "Hint: ", texts no thinking line holds) and
// returns the rest of its line; "" when none comes in time.
std::string WaitForLine(e2e::Session& s, const std::string& prefix, e2e::Duration timeout = e2e::kDefaultWait) {
  if (!s.WaitFor(prefix, timeout)) return "";
  const e2e::Match rest = s.WaitFor("\n", 1s);
  return rest ? rest.seen.substr(0, rest.seen.size() - 1) : "";
}

// A protocol game in which the program plays black, one second a move,
// with thinking output on; returns the hint of its first ponder search.
std::string StartPondering(e2e::Session& s) {
  s.Send("xboard");
  s.Send("protover 2");
  s.Send("post");
  s.Send("st 1");
  s.Send("e4");
  EXPECT_NE(WaitForLine(s, "move "), "");
  return WaitForLine(s, "Hint: ");
}

// A legal reply for white after 1. e4 and any black move, other than avoid.
std::string OtherReply(const std::string& avoid) { return avoid == "a3" ? "h3" : "a3"; }

TEST(Ponder, PredictedReplyKeepsTheSearchAndTheAnswerComesInItsTime) {
  e2e::Session s;
  const std::string hint = StartPondering(s);
  ASSERT_FALSE(hint.empty());
  s.ReadFor(300ms);
  const auto sent = Clock::now();
  s.Send(hint);
  ASSERT_NE(WaitForLine(s, "move ", 5s), "");
  // The ponder search already ran for the move's second.
  EXPECT_LT(Clock::now() - sent, 2500ms);
  s.Send("quit");
  EXPECT_EQ(s.WaitExit(), 0);
  const std::string log = s.File("log.001");
  EXPECT_THAT(log, HasSubstr("White(2): " + hint + " [pondering]\n"));
  EXPECT_THAT(log, HasSubstr("predicted move made.\n"));
}

TEST(Ponder, AnotherReplyStopsThePonderSearchAndTheProgramSearchesAnew) {
  e2e::Session s;
  const std::string hint = StartPondering(s);
  ASSERT_FALSE(hint.empty());
  const std::string reply = OtherReply(hint);
  s.Send(reply);
  ASSERT_NE(WaitForLine(s, "move ", 5s), "");
  s.Send("quit");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_THAT(s.File("log.001"), Not(HasSubstr("predicted move made.")));
  // The reply is the game's second white move.
  const std::string record = s.File("game.001");
  ASSERT_GE(record.size(), 30u);
  EXPECT_EQ(record.substr(20, 10), std::string(9 - reply.size(), ' ') + reply + "\n");
}

TEST(Ponder, PingIsAnsweredAtOnceAndMoveNowIsIgnored) {
  e2e::Session s;
  const std::string hint = StartPondering(s);
  ASSERT_FALSE(hint.empty());
  const auto sent = Clock::now();
  s.Send("ping 7");
  ASSERT_TRUE(s.WaitFor("pong 7\n", 5s));
  // At the search's next input poll, long before the ponder search ends.
  EXPECT_LT(Clock::now() - sent, 4s);
  // Pondering has no move to play; "?" changes nothing.
  s.Send("?");
  EXPECT_THAT(s.ReadFor(1500ms), Not(HasSubstr("move ")));
  // The search went on through both: the predicted reply still counts.
  s.Send(hint);
  ASSERT_NE(WaitForLine(s, "move ", 5s), "");
  s.Send("quit");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_THAT(s.File("log.001"), HasSubstr("predicted move made.\n"));
}

TEST(Ponder, MoveNowEndsTheProgramsOwnSearch) {
  e2e::Session s;
  s.Send("xboard");
  s.Send("st 60");
  s.Send("e4");
  s.ReadFor(1500ms);
  const auto sent = Clock::now();
  s.Send("?");
  ASSERT_NE(WaitForLine(s, "move ", 10s), "");
  EXPECT_LT(Clock::now() - sent, 6s);
  s.Send("quit");
  EXPECT_EQ(s.WaitExit(), 0);
}

TEST(Ponder, NoPonderSearchWithPonderingOffInForceModeOrAfterMate) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"pondering off", {"xboard", "post", "easy", "st 1", "e4"}},
      {"force mode", {"xboard", "post", "st 1", "force", "e4", "e5", "Nf3"}},
      {"mated opponent", {"xboard", "post", "st 1", "setboard 7k/8/8/8/8/1r6/r7/7K b - -", "go"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::Session s;
    for (const std::string& line : c.lines) s.Send(line);
    s.ReadFor(2500ms);
    s.Send("quit");
    EXPECT_EQ(s.WaitExit(), 0);
    EXPECT_THAT(s.Output(), Not(HasSubstr("Hint:")));
    EXPECT_THAT(s.File("log.001"), Not(HasSubstr("[pondering]")));
    EXPECT_THAT(s.File("log.001"), Not(HasSubstr("puzzling over a move to ponder")));
  }
}

TEST(Ponder, ScriptedConsoleSessionNeverPondersAndEnds) {
  // Outside protocol mode the search cannot see piped lines, so a ponder
  // search would never end.
  auto run = e2e::RunBatch({"st 1", "e4", "d4", "quit"}, e2e::Options().Timeout(30s));
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.File("log.001"), Not(HasSubstr("[pondering]")));
  EXPECT_THAT(run.out, HasSubstr("White(3): "));
}

TEST(Ponder, EndOfInputDuringPonderingEndsTheProgram) {
  e2e::Session s;
  ASSERT_FALSE(StartPondering(s).empty());
  s.ReadFor(300ms);
  s.CloseInput();
  EXPECT_EQ(s.WaitExit(5s), 0);
}

}  // namespace
