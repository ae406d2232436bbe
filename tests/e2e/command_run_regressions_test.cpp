// Faults that random command runs brought out, each in the short session
// that shows it: a search stopped at once by a node limit, which played
// the previous search's move for the wrong side, and an analysis search
// in batch mode, which never read the line that ends it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

// A book that knows only 1. e4 e5: any other first move leaves it at once.
const char* const kTinyBookGames = "[Result \"1-0\"]\n\n1. e4 e5 1-0\n";

int Count(const std::string& text, const std::regex& pattern) {
  return int(std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), std::sregex_iterator()));
}

TEST(NodeLimit, AStoppedSearchPlaysAMoveOfItsOwnSide) {
  // With the book off, the limit stops black's second search while its
  // root list is built: black plays the list's first move, which stays the
  // search's line. With the book back on, its look at white's root runs
  // the limit's check, and the search stops before it starts, that line
  // of black's still in place.
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    const char* moves;   // the program's three moves, as the output shows them
  } cases[] = {
      {"console",
       {"book off", "sn 1", "d4", "c4", "book on", "move"},
       "(Black\\([12]\\)|White\\(3\\)): [KQRBNOa-h][^ \n]*\n"},
      {"protocol",
       {"xboard", "protover 2", "new", "book off", "sn 1", "d4", "c4", "book on", "go"},
       "(^|\n)move [^\n]+(?=\n)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"book create games.pgn 10"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.push_back("quit");
    const auto run = e2e::RunBatch(lines, e2e::Options().File("games.pgn", kTinyBookGames).Timeout(60s));
    EXPECT_EQ(run.status, 0) << c.name << "\n" << run.out;
    EXPECT_THAT(run.out, Not(HasSubstr("ERROR"))) << c.name;
    EXPECT_EQ(Count(run.out, std::regex(c.moves)), 3) << c.name << "\n" << run.out;
  }
}

TEST(BatchMode, AnAnalysisSearchStillEndsOnItsInput) {
  // Batch mode holds input back from searches; an analysis search ends
  // only on input. The timeout only catches a hang.
  const std::vector<std::string> cases[] = {
      {"batch on", "analyze", "exit", "quit"},
      {"xboard", "protover 2", "batch on", "analyze", "exit", "quit"},
  };
  for (const auto& lines : cases) {
    const auto run = e2e::RunBatch(lines, e2e::Options().Timeout(60s));
    EXPECT_EQ(run.status, 0) << lines[0];
    EXPECT_THAT(run.out, HasSubstr("analyze complete.")) << lines[0];
  }
}

}  // namespace
