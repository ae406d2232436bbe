// Test suites: the verdicts of best-move and avoid positions, the summary,
// both file formats with their banners, and the books they close.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "interface/game_state.h"
#include "interface/startup.h"
#include "interface/input.h"
#include "base/messages.h"
#include "search/threads.h"
#include "tests/fen_board.h"
#include "tests/search_harness.h"
#include "tests/tool_run_fixture.h"
#include "tools/test_suite.h"

using namespace testing_board;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const std::string kSuites = std::string(TAMRIK_TEST_DATA) + "/suites";
// Top and bottom edge of a banner. The name line between them is padded to the same 70 columns,
// which is where the space counts in the tests come from: "! back rank" is 11 characters, 58
// spaces follow, and "!" closes the line.
const std::string kRule(70, '=');

// The suites work on the engine's global settings and book pointers, so this fixture sets the
// limits before a test and puts the globals back after it. A test writes a suite file, runs it
// with stdout captured and compares the printed text.
class TestSuite : public ToolRunFixture {
 protected:
  TestSuite() : ToolRunFixture("tamrik_suite_") {}

  void SetUp() override {
    ToolRunFixture::SetUp();
    // The expected average depths rest on this limit: 4.0 for the mate suite, and the 4 in (2 + 2
    // + 4) / 3 when a stop count is set. Tests that need another depth change it themselves.
    depth_limit = 4;
    fixed_move_time = 6000;
    StartFreshGame(1);
  }
  void TearDown() override {
    // These globals outlive a test. The book pointers are only cleared, not closed, because some
    // tests close the stream themselves and would otherwise leave a pointer to a closed file
    // behind.
    epd_stop_after = 99;
    opening_book = starter_book = normal_starter_book = computer_starter_book = nullptr;
    ToolRunFixture::TearDown();
  }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // The unnamed stream is destroyed at the end of this statement, so the text is flushed and the
    // file closed before a suite opens it. An existing file of that name is overwritten, which the
    // case loop relies on.
    std::ofstream(path) << text;
    return path;
  }
  // Takes either suite entry point, since both receive only a path and print their results. The
  // capture works on the process's stdout itself, so output written through C stdio is collected
  // too.
  static std::string Run(void (*suite)(const char*), const std::string& path) {
    testing::internal::CaptureStdout();
    suite(path.c_str());
    return testing::internal::GetCapturedStdout();
  }
  // Collects the verdicts in printed order, without the five characters of the arrow: "--->
  // solution correct (1/1)." gives "solution correct (1/1).". The text ends before the newline, or
  // at the end of the output if none follows.
  static std::vector<std::string> Verdicts(const std::string& out) {
    std::vector<std::string> verdicts;
    for (size_t at = out.find("---> solution "); at != std::string::npos; at = out.find("---> solution ", at + 1))
      verdicts.push_back(out.substr(at + 5, out.find('\n', at) - at - 5));
    return verdicts;
  }
};

TEST_F(TestSuite, MateSuiteGivesTheExactSummaryWithTruncatedPercentages) {
  const std::string out = Run(RunTestSuite, kSuites + "/mates.epd");

  EXPECT_THAT(out, HasSubstr(kRule + "\n! back rank" + std::string(58, ' ') + "!\n" + kRule + "\n"));
  EXPECT_THAT(out, HasSubstr("solution 1. Ra8#  \n"));
  EXPECT_THAT(out, HasSubstr("solution 1. h6? \n"));
  // Ra8 mates: played in the third position, it is the move to avoid.
  EXPECT_THAT(Verdicts(out), ::testing::ElementsAre("solution correct (1/1).", "solution correct (2/2).",
                                                     "solution incorrect (2/3)."));
  // Two right of three is 66.67 percent and one wrong is 33.33. Both are cut to whole numbers, so
  // they add up to 99 and a rounded 67 would fail.
  EXPECT_THAT(out, HasSubstr("\n\n\ntest results summary:\n\n"
                             "total positions searched..........           3\n"
                             "number right......................           2\n"
                             "number wrong......................           1\n"
                             "percentage right..................          66\n"
                             "percentage wrong..................          33\n"
                             "total nodes searched.............."));
  // Node counts, speed and time vary between runs, so only their labels are matched.
  EXPECT_THAT(out, HasSubstr("\naverage search depth..............         4.0\n"
                             "nodes per second.................."));
  EXPECT_THAT(out, HasSubstr("\ntotal time........................"));
  EXPECT_EQ(epd_stop_after, 99);
  EXPECT_EQ(command_source, stdin);
  EXPECT_EQ(search_active, 0);
}

TEST_F(TestSuite, StopCountEndsEachSearchAfterThatManyRightIterations) {
  // Set for one run only: the suite itself puts the count back to 99, as the last check shows.
  epd_stop_after = 2;
  const std::string out = Run(RunEpdSuite, kSuites + "/mates.epd");
  // The first two stop at depth 2; the third never answers right and
  // goes on to the depth limit: (2 + 2 + 4) / 3.
  EXPECT_THAT(out, HasSubstr("average search depth..............         2.7\n")) << out;
  EXPECT_EQ(epd_stop_after, 99);
}

TEST_F(TestSuite, VerdictsOfSolutionLists) {
  // Each case is put behind the same position, in which White mates with Ra8. The verdict
  // therefore depends on whether that move is listed, and on whether the list is of best moves or
  // of moves to avoid.
  struct Case {
    const char* operations;
    const char* verdict;
    // Part of the expected output: the numbered moves, with a question mark after a move to avoid,
    // or the message for a word that is no legal move.
    const char* listed;
  } cases[] = {
      {"bm h3 Ra8#", "correct", "solution 1. h3  2. Ra8#  \n"},
      // No solution move parses: wrong for best moves, right for avoid.
      {"bm Zz9 Qh9", "incorrect", "Illegal move: Qh9\n"},
      {"am Zz9", "correct", "Illegal move: Zz9\n"},
      // "c0" begins a comment: the mate after it is no solution.
      {"bm h3 c0 Ra8", "incorrect", "solution 1. h3  \n"},
      {"am Kf1 h3", "correct", "solution 1. Kf1? 2. h3? \n"},
      // The list holds twelve moves; the mate named thirteenth is ignored.
      {"bm f3 f4 g3 g4 h3 h4 Kf1 Kh1 Ra2 Ra3 Ra4 Ra5 Ra8", "incorrect", "11. Ra4  12. Ra5  \n"},
  };
  for (const Case& c : cases) {
    const std::string path =
        Write("one.epd", std::string("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - ") + c.operations + "; id \"x\";\n");
    const std::string out = Run(RunEpdSuite, path);
    EXPECT_THAT(out, HasSubstr(c.listed)) << c.operations;
    // The arrow and "solution " stand directly before the verdict, so an expected "correct" cannot
    // match inside "incorrect".
    EXPECT_THAT(out, HasSubstr(std::string("---> solution ") + c.verdict + " (")) << c.operations;
  }
}

TEST_F(TestSuite, UnparsableSolutionWordShowsTheBoard) {
  const std::string out =
      Run(RunEpdSuite, Write("bad.epd", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Zz9 Ra8; id \"bad\";\n"));
  // The message breaks into the solution line, the board follows, and the list then goes on. Zz9
  // takes no number, so Ra8 is still number 1.
  EXPECT_THAT(out, HasSubstr("solution Illegal move: Zz9\n"));
  EXPECT_THAT(out, HasSubstr("|-R-|"));
  EXPECT_THAT(out, HasSubstr("\n1. Ra8#  \n"));
  EXPECT_THAT(out, HasSubstr("solution correct (1/1)."));
}

TEST_F(TestSuite, LinesWithoutSolutionsOrWithOddIds) {
  const std::string long_id(80, 'L');
  // Seven lines, of which the first and the sixth have no bm or am outside quotes. These two are
  // reported and skipped, leaving five positions in the verdicts and the total.
  const std::string path = Write("odd.epd",
                                 "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - c0 \"no field\";\n"
                                 "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8; id\n"
                                 "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8; id plain;\n"
                                 "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8; id \"" + long_id + "\";\n"
                                 "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - bm Ra8\n"
                                 // Operations inside quoted operands are text.
                                 "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - c0 \"no bm here\"; id \"NOBM\";\n"
                                 "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - c0 \"valid am h3\"; bm Ra8; id \"QUOTED\";\n");
  const std::string out = Run(RunEpdSuite, path);
  EXPECT_THAT(out, HasSubstr("Error am/bm field missing, input string follows\n"
                             "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - c0 \"no field\";\n"));
  EXPECT_THAT(out, HasSubstr("Error am/bm field missing, input string follows\n"
                             "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - c0 \"no bm here\"; id \"NOBM\";\n"));
  EXPECT_THAT(out, HasSubstr("\n! QUOTED " + std::string(60, ' ') + "!\n"));
  // The quoted "valid am h3" must not be read as a list of moves, or its words would be tried as
  // solutions.
  EXPECT_THAT(out, Not(HasSubstr("Illegal move")));
  // "id" as the last word: an empty name, and the solutions before it.
  EXPECT_THAT(out, HasSubstr("\n!  " + std::string(66, ' ') + "!\n"));
  EXPECT_THAT(out, HasSubstr("\n! plain " + std::string(61, ' ') + "!\n"));
  // A name wider than the banner gets no padding.
  EXPECT_THAT(out, HasSubstr("\n! " + long_id + " !\n"));
  EXPECT_THAT(Verdicts(out), ::testing::ElementsAre("solution correct (1/1).", "solution correct (2/2).",
                                                     "solution correct (3/3).", "solution correct (4/4).",
                                                     "solution correct (5/5)."));
  EXPECT_THAT(out, HasSubstr("total positions searched..........           5\n"));
}

TEST_F(TestSuite, OlderFormatWithTitlesAvoidMarksAndEnd) {
  const std::string path = Write("old.tst",
                                 "title Mate tests\n"
                                 "sd 3\n"
                                 "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -\n"
                                 "solution Ra8!\n"
                                 "title aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff ggggggggg\n"
                                 "setboard r5k1/5ppp/8/8/8/8/5PPP/6K1 b - -\n"
                                 "solution h6? Ra1?\n"
                                 "end\n"
                                 "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -\n"
                                 "solution Ra8\n");
  const std::string out = Run(RunTestSuite, path);
  // Searching backwards from position 0 can only match at the very start, so nothing may be
  // printed before the first banner.
  EXPECT_EQ(out.rfind("\n" + kRule + "\n! Mate tests " + std::string(56, ' ') + "!\n" + kRule + "\n", 0), 0u) << out;
  // The seventh word passes the width: the line ends without padding.
  EXPECT_THAT(out, HasSubstr("\n! aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff !\n"));
  EXPECT_THAT(out, HasSubstr("solution 1. Ra8#  \n"));
  // The mark behind the move decides its meaning in this format: "!" or nothing is a move to find,
  // "?" one to avoid. Black mates with Ra1, which is listed as a move to avoid, so the verdict is
  // incorrect.
  EXPECT_THAT(out, HasSubstr("solution 1. h6? 2. Ra1#? \n"));
  EXPECT_THAT(Verdicts(out), ::testing::ElementsAre("solution correct (1/1).", "solution incorrect (1/2)."));
  // Two and not three: the position after "end" is not read.
  EXPECT_THAT(out, HasSubstr("total positions searched..........           2\n"));
  EXPECT_THAT(out, HasSubstr("percentage right..................          50\n"));
  // The "sd 3" line of the file ran as a command.
  EXPECT_THAT(out, HasSubstr("average search depth..............         3.0\n"));
}

TEST_F(TestSuite, MissingFileDoesNothingElse) {
  FILE* book = std::tmpfile();
  opening_book = book;
  const std::string out = Run(RunTestSuite, (dir_ / "absent.epd").string());
  // The whole output is compared, so neither a banner nor a summary may follow the message.
  EXPECT_EQ(out, "\nfile " + (dir_ / "absent.epd").string() + " does not exist.\n");
  // The books are given up only once a suite file has been opened. The stream is still open here,
  // and the test closes it.
  EXPECT_EQ(opening_book, book);
  std::fclose(book);
}

TEST_F(TestSuite, BooksStayClosedThroughTheNextNewGame) {
  opening_book = std::tmpfile();
  // Two pointers share one stream, so both have to be cleared while the stream is closed just
  // once.
  normal_starter_book = starter_book = std::tmpfile();
  FILE* computer_book = std::tmpfile();
  computer_starter_book = computer_book;
  Run(RunEpdSuite, kSuites + "/mates.epd");
  EXPECT_EQ(opening_book, nullptr);
  EXPECT_EQ(starter_book, nullptr);
  EXPECT_EQ(normal_starter_book, nullptr);
  // The new-game restore must not bring the closed start book back.
  StartFreshGame(0);
  EXPECT_EQ(starter_book, nullptr);
  // A book the suite did not close stays.
  EXPECT_EQ(computer_starter_book, computer_book);
  // The suite left this stream open, so the test has to close it. TearDown then clears the
  // pointer.
  std::fclose(computer_book);
}

// The first four positions of the public-domain "Win at Chess" suite, as
// that suite's file has them.
TEST_F(TestSuite, BoundedRunOfWinAtChess) {
  // A shallow limit keeps the run short. Whether the engine finds the moves at this depth is not
  // checked, only that four verdicts appear and the listed solutions parse.
  depth_limit = 3;
  const std::string out = Run(RunEpdSuite, kSuites + "/wac_001-004.epd");
  EXPECT_THAT(out, HasSubstr("! WAC.001 "));
  EXPECT_THAT(out, HasSubstr("! WAC.004 "));
  EXPECT_EQ(Verdicts(out).size(), 4u);
  EXPECT_THAT(out, Not(HasSubstr("Illegal move")));
  EXPECT_THAT(out, HasSubstr("total positions searched..........           4\n"));
}

}  // namespace
