// Command files named by "input": their lines run before what was typed
// after the command, their end returns to the console, and only the
// console and the files the user named may run shell escapes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/driver.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

TEST(InputFile, RunsBeforeTypedAheadLinesAndReturnsToTheConsole) {
  e2e::Options options;
  options.files = {{"cmds", "perft 1\nperft 2"}};   // last line without newline
  auto run = e2e::RunBatch({"input cmds", "perft 3", "quit"}, options);
  EXPECT_EQ(run.status, 0);
  const size_t one = run.out.find("total moves=20 ");
  const size_t two = run.out.find("total moves=400 ");
  const size_t three = run.out.find("total moves=8902 ");
  ASSERT_NE(one, std::string::npos) << run.out;
  ASSERT_NE(two, std::string::npos) << run.out;
  ASSERT_NE(three, std::string::npos) << run.out;
  EXPECT_LT(one, two);
  EXPECT_LT(two, three);
}

TEST(InputFile, ExitEndsTheFileAndNestingIsRefused) {
  e2e::Options options;
  options.files = {{"outer", "input inner\nperft 1\nexit\nperft 2\n"}, {"inner", "perft 3\n"}};
  auto run = e2e::RunBatch({"input outer", "perft 4", "quit"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("ERROR.  \"input\" cannot be nested; \"inner\" ignored.\n"));
  EXPECT_THAT(run.out, HasSubstr("total moves=20 "));
  EXPECT_THAT(run.out, Not(HasSubstr("total moves=400 ")));
  EXPECT_THAT(run.out, Not(HasSubstr("total moves=8902 ")));
  EXPECT_THAT(run.out, HasSubstr("total moves=197281 "));
  EXPECT_THAT(e2e::RunBatch({"input missing", "quit"}).out, HasSubstr("file does not exist.\n"));
}

TEST(InputFile, ShellEscapeFromTheUsersFileButNotFromTheRcFile) {
  e2e::Options options;
  options.files = {{"cmds", "!echo from-file > escaped.txt\n"}, {".tamrikrc", "!echo from-rc > rc.txt\n"}};
  auto run = e2e::RunBatch({"input cmds", "quit"}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.File("escaped.txt"), "from-file\n");
  EXPECT_FALSE(run.HasFile("rc.txt"));
  EXPECT_THAT(run.out, HasSubstr("runs shell commands only from the console"));
}

TEST(InputFile, AFileNamedByAnotherFileIsNotTheUsers) {
  // A personality file may hold any command line, "input" too; the file it
  // names must not gain the user's right to run shell commands.
  struct Case {
    const char* name;
    bool default_personality;   // a tamrik.tpf, loaded at start-up
    std::vector<std::string> lines;
    bool runs;
  } cases[] = {
      {"the start-up personality, interface on standard input", true, {"xboard", "quit"}, false},
      {"the start-up personality, console", true, {"quit"}, false},
      {"an opponent's personality", false, {"list SP +bob personality opp", "name bob", "quit"}, false},
      {"a personality loaded by the user", false, {"personality load p", "quit"}, false},
      {"typed by the user", false, {"input evil.txt", "quit"}, true},
      {"typed by the user in analysis mode", false, {"analyze", "input evil.txt", "exit", "quit"}, true},
  };
  for (const Case& c : cases) {
    e2e::Options options;
    options.files = {{"opp.tpf", "input evil.txt\n"}, {"p.tpf", "input evil.txt\n"}, {"evil.txt", "!touch X\n"}};
    if (c.default_personality) options.files.push_back({"tamrik.tpf", "input evil.txt\n"});
    const auto run = e2e::RunBatch(c.lines, options);
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.HasFile("X"), c.runs) << c.name << "\n" << run.out;
    if (!c.runs) {
      EXPECT_THAT(run.out, HasSubstr("runs shell commands only from the console")) << c.name;
    }
  }
}

}  // namespace
