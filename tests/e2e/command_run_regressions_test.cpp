// Faults that random command runs brought out, each in the short session
// that shows it: a search stopped at once by a node limit, which played
// the previous search's move for the wrong side; a predicted reply lost
// to the command that followed it in the same write; and an analysis
// search in batch mode, which never read the line that ends it.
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

// A book that answers 1. e4 with e5 and expects 2. Nf3, after which it
// knows nothing: the program ponders on Nf3 with a search of its own.
const char* const kPonderBookGames = "[Result \"0-1\"]\n\n1. e4 e5 2. Nf3 0-1\n";

// Starts a protocol game in which the program, black, answers 1. e4 from
// the book and ponders on 2. Nf3; true once the ponder search runs.
bool PonderOnNf3(e2e::Session& s) {
  s.Send("book create games.pgn 10");
  if (!s.WaitFor("book contains", 30s)) return false;
  for (const char* line : {"xboard", "protover 2", "new", "hard", "post", "st 0.3", "e4"}) s.Send(line);
  if (!s.WaitFor("move e5\n", 20s)) return false;
  return bool(s.WaitFor("Hint: Nf3\n", 20s));
}

TEST(PonderHit, TheReplyIsKeptWhateverFollowsItInTheSameWrite) {
  const char* const after_nf3 = "setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq";
  {
    // "mt" stops the search that the reply made the program's own: the
    // program still answers the reply.
    e2e::Session s(e2e::Options().File("games.pgn", kPonderBookGames));
    ASSERT_TRUE(PonderOnNf3(s));
    s.ReadFor(300ms);
    s.SendRaw("Nf3\nmt 3\n");
    EXPECT_TRUE(s.WaitForRegex("\nmove [^\n]+\n", 20s));
    s.Send("force");
    s.Send("savepos");
    // Black's answer is on the board, after Nf3, with white to move.
    EXPECT_TRUE(s.WaitForRegex("setboard [^ ]*/5N2/PPPP1PPP/RNBQKB1R w ", 10s));
    s.Send("quit");
    EXPECT_EQ(s.WaitExit(), 0);
  }
  {
    // "force" after the reply: the reply stays in the game.
    e2e::Session s(e2e::Options().File("games.pgn", kPonderBookGames));
    ASSERT_TRUE(PonderOnNf3(s));
    s.ReadFor(300ms);
    const size_t before = s.Output().size();
    s.SendRaw("Nf3\nforce\n");
    s.Send("savepos");
    EXPECT_TRUE(s.WaitFor(after_nf3, 10s));
    s.Send("quit");
    EXPECT_EQ(s.WaitExit(), 0);
    EXPECT_THAT(s.Output().substr(before), Not(HasSubstr("move ")));
  }
}

}  // namespace
