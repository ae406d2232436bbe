// The "test" and "evtest" commands of the real program: their arguments,
// usage lines, and what each reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

const std::string kSuites = std::string(TAMRIK_TEST_DATA) + "/suites";

std::string ReadFixture(const std::string& name) {
  std::ifstream in(kSuites + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TestCommand, StopCountFileNameWithSlashesAndUsage) {
  // '=' separates the words like a blank; the path keeps its '/'.
  const auto run = e2e::RunBatch({"test", "sd 4", "test " + kSuites + "/mates.epd=2", "quit"});
  ASSERT_EQ(run.status, 0);
  const std::string out = e2e::WithoutPrompts(run.out);
  EXPECT_THAT(out, HasSubstr("usage:  test <filename> [exitcnt]\n"));
  EXPECT_THAT(out, HasSubstr("solution incorrect (2/3).\n"));
  // (2 + 2 + 4) / 3: two positions stop after two right iterations.
  EXPECT_THAT(out, HasSubstr("average search depth..............         2.7\n"));
}

TEST(TestCommand, TheStopCountLastsOneSuite) {
  const auto run = e2e::RunBatch({"sd 4", "test " + kSuites + "/mates.epd 2", "test " + kSuites + "/mates.epd", "quit"});
  ASSERT_EQ(run.status, 0);
  const std::string out = e2e::WithoutPrompts(run.out);
  const size_t second = out.find("test results summary", out.find("test results summary") + 1);
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_THAT(out.substr(second), HasSubstr("average search depth..............         4.0\n"));
}

TEST(EvtestCommand, SymmetricPositionsPrintNothing) {
  const auto run = e2e::RunBatch({"evtest " + kSuites + "/symmetric.fen", "quit"});
  ASSERT_EQ(run.status, 0);
  EXPECT_THAT(run.out, Not(HasSubstr("FEN = ")));
  EXPECT_THAT(run.out, Not(HasSubstr("wtm=")));
  EXPECT_THAT(run.out, Not(HasSubstr("does not exist")));
}

TEST(EvtestCommand, AnAsymmetricTermIsReportedAndEndStops) {
  // A relative path with few '/': the file name must keep them.
  const auto run = e2e::RunBatch({"evtest sub/dev.fen", "evtest", "evtest absent.fen", "quit"},
                                 e2e::Options().File("sub/dev.fen", ReadFixture("development.fen")));
  ASSERT_EQ(run.status, 0);
  const std::string out = e2e::WithoutPrompts(run.out);
  EXPECT_THAT(out, HasSubstr("FEN = rnbqkbnr/pppppppp/8/8/3P4/2N5/PPP1PPPP/R1BQKBNR b KQkq - id c3-d4\n"));
  // The board shown is the position as set up: black to move, Nc3 and d4.
  EXPECT_THAT(out, HasSubstr("    3  | . |   |-N-|"));
  EXPECT_THAT(out, ::testing::ContainsRegex("id=c3-d4  wtm=0  score=(-?[0-9]+)  -?[0-9]+ \\(flop\\)  -?[0-9]+ "
                                            "\\(flip\\)  -?[0-9]+ \\(flop\\)\n"));
  // "id" as the last word names nothing: the report has no id.
  EXPECT_THAT(out, HasSubstr("FEN = r1bqkbnr/pppppppp/2n5/8/3P4/2N5/PPP1PPPP/R1BQKBNR w KQkq - id\n"));
  EXPECT_THAT(out, ::testing::ContainsRegex("\n\nwtm=1  score=-?[0-9]+  "));
  EXPECT_THAT(out, Not(HasSubstr("after-the-end")));
  EXPECT_THAT(out, HasSubstr("usage:  evtest <filename>\n"));
  EXPECT_THAT(out, HasSubstr("file absent.fen does not exist.\n"));
}

}  // namespace

namespace {

TEST(AnnotateCommands, TheCommandWordChoosesTheOutput) {
  const std::string game = "[Event \"E\"]\n[White \"W\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n";
  const auto run = e2e::RunBatch({"annotate g.pgn", "sd 2", "annotate g.pgn w 1-1 -1 5", "annotateh g.pgn w 1-1 -1 5",
                                  "annotatet g.pgn w 1-1 -1 5", "quit"},
                                 e2e::Options().File("g.pgn", game));
  ASSERT_EQ(run.status, 0);
  const std::string out = e2e::WithoutPrompts(run.out);
  EXPECT_THAT(out, HasSubstr("usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n"));
  EXPECT_THAT(run.out, HasSubstr("White(1): e4\n"));
  EXPECT_THAT(run.File("g.pgn.can"), ::testing::StartsWith("[Event \"E\"]\n"));
  EXPECT_THAT(run.File("g.pgn.can"), HasSubstr("  1.      e4\n                ({2:"));
  EXPECT_THAT(run.File("g.pgn.html"), ::testing::StartsWith("<!DOCTYPE HTML PUBLIC"));
  EXPECT_THAT(run.File("g.pgn.html"), HasSubstr("[Event \"E\"]<br>\n"));
  EXPECT_THAT(run.File("g.pgn.tex"), ::testing::StartsWith("\\documentclass[12pt,twocolumn]{article}\n"));
  // The moves of the game went into the game-history file.
  EXPECT_THAT(run.File("game.001"), HasSubstr("       e4\n       e5\n      Nf3\n"));
}

}  // namespace
