// Memory, path and personality settings in the real program: the hash
// tables resized between searches and after a failed allocation, the
// directories fixed at start-up, and personality files loaded from every
// kind of command source without disturbing it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

int CountOf(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

TEST(SettingsHash, ResizedBetweenSearchesAndRefusedDuringOne) {
  e2e::Session s;
  s.Send("xboard");
  s.Send("new");
  s.Send("post");
  s.Send("st 60");
  s.Send("go");
  ASSERT_TRUE(s.WaitForRegex("\t *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ ", 60s));
  s.Send("hash 1M");   // refused: the program is thinking about its move
  s.Send("?");
  ASSERT_TRUE(s.WaitForRegex("(^|\n)move [a-hNBRQKO]", 30s));
  s.Send("sd 3");
  s.Send("hash 2M");
  s.Send("go");
  ASSERT_TRUE(s.WaitForRegex("(^|\n)move [a-hNBRQKO]", 60s));
  s.Send("hash 48K");
  s.Send("hashp 20K");
  s.Send("go");
  ASSERT_TRUE(s.WaitForRegex("(^|\n)move [a-hNBRQKO]", 60s));
  s.Send("hash");
  s.Send("quit");
  ASSERT_EQ(s.WaitExit(), 0) << s.Errors();
  // Protocol mode shows no general messages; the log keeps them.
  const std::string log = s.File("log.001");
  EXPECT_THAT(log, HasSubstr("command not legal now.\n"));
  EXPECT_THAT(log, Not(HasSubstr("hash table memory =    1M bytes.")));
  EXPECT_THAT(log, HasSubstr("hash table memory =    2M bytes.\n"));
  EXPECT_THAT(log, HasSubstr("pawn hash table memory =   16K bytes.\n"));
  EXPECT_EQ(CountOf(log, "hash table memory =   32K bytes.\n") - CountOf(log, "pawn hash table memory =   32K"), 2)
      << log;
}

// The address space is limited so that a large table cannot be had: the
// program searches without a table, and the next resize gives it one.
TEST(SettingsHash, AFailedAllocationIsFollowedByAWorkingTable) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#else
  e2e::Options options;
  options.binary = "/bin/sh";
  options.args = {"-c", "ulimit -v 1000000 && exec \"$0\"", TAMRIK_BINARY};
  options.timeout = 120s;
  // d4 is legal whatever black answered to e4.
  const auto run = e2e::RunBatch({"ponder off", "sd 3", "hash 2048M", "e4", "hash 1M", "d4", "hash", "quit"}, options);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string out = e2e::WithoutPrompts(run.out);
  EXPECT_THAT(out, HasSubstr("AlignedRemalloc() failed, not enough memory.\nhash table memory =     0 bytes.\n"));
  EXPECT_EQ(CountOf(out, "hash table memory =    1M bytes.\n"), 2) << out;
  // The alarm bell may ring before a move of the program.
  const std::regex reply("(^|\n)\a?Black\\([12]\\): \\S+\n");
  EXPECT_EQ(std::distance(std::sregex_iterator(run.out.begin(), run.out.end(), reply), std::sregex_iterator()), 2)
      << run.out;
#endif
}

TEST(SettingsPaths, BookAndLogDirectoriesComeFromTheCommandLine) {
  e2e::Options options;
  options.args = {"bookpath=books", "logpath=logs"};
  options.files = {{"logs/.keep", ""}, {"books/.keep", ""}};
  const auto run = e2e::RunBatch({"logpath elsewhere", "bookpath elsewhere", "quit"}, options);
  ASSERT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("unable to open book file [books/book.bin]."));
  EXPECT_TRUE(run.HasFile("logs/game.001"));
  EXPECT_FALSE(run.HasFile("game.001"));
  EXPECT_EQ(CountOf(run.out, "ERROR -- this must be used on command line only\n"), 2) << run.out;
}

// A personality file ends with "exit". Loading one must leave the lines
// that its loader still has to read where they are, whatever the source.
TEST(SettingsPersonality, LoadingKeepsTheLinesOfEveryCommandSource) {
  const std::string personality = "# a saved style\npersonality 21 40 -> bad trade\nexit\n";
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> files;
  } cases[] = {
      {"typed ahead at the console", {"personality load p", "perft 1", "personality save q", "quit"}, {}},
      {"an input file", {"input cmds", "perft 2", "quit"},
       {{"cmds", "personality load p\nperft 1\npersonality save q\n"}}},
      {"the rc file", {"perft 2", "quit"}, {{".tamrikrc", "personality load p\nperft 1\npersonality save q\n"}}},
      {"the default personality file", {"perft 1", "personality save q", "quit"}, {{"tamrik.tpf", personality}}},
  };
  for (const Case& c : cases) {
    e2e::Options options;
    options.files = c.files;
    options.files.push_back({"p.tpf", personality});
    const auto run = e2e::RunBatch(c.lines, options);
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_THAT(run.out, HasSubstr("total moves=20 ")) << c.name << "\n" << run.out;
    if (c.lines[0] == "input cmds" || c.lines[0] == "perft 2") {
      EXPECT_THAT(run.out, HasSubstr("total moves=400 ")) << c.name << "\n" << run.out;
    }
    EXPECT_THAT(run.File("q.tpf"), HasSubstr("\npersonality  21      40\n")) << c.name;
  }
}

}  // namespace
