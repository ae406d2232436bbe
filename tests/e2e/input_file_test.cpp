// Command files named by "input": their lines run before what was typed
// after the command, their end returns to the console, and only they and
// the console may run shell escapes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

}  // namespace
