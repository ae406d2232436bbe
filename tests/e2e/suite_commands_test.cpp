// The "test" and "evtest" commands of the real program: their arguments,
// usage lines, and what each reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

const std::string kSuites = std::string(TAMRIK_TEST_DATA) + "/suites";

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
  const auto run = e2e::RunBatch({"evtest " + kSuites + "/development.fen", "evtest", "evtest absent.fen", "quit"});
  ASSERT_EQ(run.status, 0);
  const std::string out = e2e::WithoutPrompts(run.out);
  EXPECT_THAT(out, HasSubstr("FEN = rnbqkbnr/pppppppp/8/8/3P4/2N5/PPP1PPPP/R1BQKBNR b KQkq - id c3-d4\n"));
  // The board shown is the position as set up: black to move, Nc3 and d4.
  EXPECT_THAT(out, HasSubstr("    3  | . |   |-N-|"));
  EXPECT_THAT(out, ::testing::ContainsRegex("id=c3-d4  wtm=0  score=(-?[0-9]+)  -?[0-9]+ \\(flop\\)  -?[0-9]+ "
                                            "\\(flip\\)  -?[0-9]+ \\(flop\\)\n"));
  EXPECT_THAT(out, Not(HasSubstr("after-the-end")));
  EXPECT_THAT(out, HasSubstr("usage:  evtest <filename>\n"));
  EXPECT_THAT(out, HasSubstr("file absent.fen does not exist.\n"));
}

}  // namespace
