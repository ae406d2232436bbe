// The end-to-end driver itself, run against small system programs in
// place of the engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

// Words appended to args after this call follow the script on the command line, where sh -c takes
// them as $0, $1 and so on.
e2e::Options Shell(const std::string& script) { return e2e::Options().Binary("/bin/sh").Args({"-c", script}); }

e2e::Options Cat() { return e2e::Options().Binary("/bin/cat"); }

// Signal 0 delivers nothing and only checks the pid; a refusal such as EPERM still means the
// process is there. An ended child that nobody has waited for also counts as existing, so a false
// result shows it was reaped too.
bool ProcessExists(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

TEST(DriverBatch, InputLinesInOutputAndStatusOut) {
  const auto run = e2e::RunBatch({"new", "e4", "quit"}, Cat());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "new\ne4\nquit\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(e2e::Lines(run.out), (std::vector<std::string>{"new", "e4", "quit"}));
}

TEST(DriverBatch, ArgumentsArePassedAsGiven) {
  e2e::Options options = Shell("echo \"$1|$2\"");
  // "sh" fills $0, so "a b" becomes $1 and "c" becomes $2. The space inside $1 shows that
  // arguments are not joined and split again.
  options.args.insert(options.args.end(), {"sh", "a b", "c"});
  EXPECT_EQ(e2e::RunBatch({}, options).out, "a b|c\n");
}

TEST(DriverBatch, EnvironmentPointsIntoTheRunDirectory) {
  // Set in the test's own process, where a child would inherit them unless the driver or Unset
  // removes them.
  setenv("TAMRIK_XBOARD", "1", 1);
  setenv("TAMRIK_TB_PATH", "/elsewhere", 1);
  setenv("E2E_DROPPED", "1", 1);
  // ${NAME-unset} prints "unset" only for a variable that is absent; one set to an empty string
  // would print nothing.
  e2e::Options options = Shell(
      "echo \"$HOME|$TAMRIK_LOG_PATH|$TAMRIK_BOOK_PATH|${TAMRIK_XBOARD-unset}|${TAMRIK_TB_PATH-unset}|"
      "${E2E_DROPPED-unset}|$E2E_EXTRA\"; pwd -P");
  const auto run = e2e::RunBatch({}, options.Env("E2E_EXTRA", "yes").Unset("E2E_DROPPED"));
  unsetenv("TAMRIK_XBOARD");
  unsetenv("TAMRIK_TB_PATH");
  unsetenv("E2E_DROPPED");
  const std::string dir = run.dir.path();
  // pwd -P resolves symbolic links, so the expected path must be resolved as well. This works only
  // while run still holds the directory.
  const std::string real_dir = std::filesystem::canonical(dir).string();
  EXPECT_EQ(run.out, dir + "/home|" + dir + "|" + dir + "|unset|unset|unset|yes\n" + real_dir + "\n");
}

TEST(DriverBatch, ExtraEnvironmentOverridesTheDefaults) {
  const auto run = e2e::RunBatch({}, Shell("echo \"$TAMRIK_LOG_PATH|$HOME\"").Env("TAMRIK_LOG_PATH", "/var/empty"));
  EXPECT_EQ(run.out, "/var/empty|" + run.dir.path() + "/home\n");
}

TEST(DriverBatch, FilesAreThereFirstAndWrittenFilesCanBeRead) {
  // Two of the names lie in subdirectories, so these must exist before the files are written.
  const auto run = e2e::RunBatch({}, Shell("cat .tamrikrc \"$HOME/.tamrikrc\"; printf '      e4\\n' > game.001")
                                          .File(".tamrikrc", "log off\n")
                                          .File("home/.tamrikrc", "hash 1m\n")
                                          .File("books/empty", ""));
  EXPECT_EQ(run.out, "log off\nhash 1m\n");
  EXPECT_TRUE(run.HasFile("books/empty"));
  EXPECT_TRUE(run.HasFile("game.001"));
  EXPECT_EQ(run.File("game.001"), "      e4\n");
  EXPECT_FALSE(run.HasFile("log.001"));
  // A missing file reads the same as an empty one; only HasFile tells them apart.
  EXPECT_EQ(run.File("log.001"), "");
}

TEST(DriverBatch, ExitCodesAndSignals) {
  EXPECT_EQ(e2e::RunBatch({}, Shell("exit 3")).status, 3);
  // The shell signals itself; SIGTERM is 15, which gives 143.
  EXPECT_EQ(e2e::RunBatch({}, Shell("kill -TERM $$")).status, 128 + SIGTERM);
}

TEST(DriverBatch, StandardErrorIsKeptApart) {
  const auto run = e2e::RunBatch({}, Shell("echo out; echo err >&2; echo more"));
  // Each stream keeps its own order, but how the two interleaved is lost.
  EXPECT_EQ(run.out, "out\nmore\n");
  EXPECT_EQ(run.err, "err\n");
}

TEST(DriverBatch, InputFromDevNullOrClosed) {
  const auto from_null = Shell("if [ -t 0 ]; then echo tty; fi; cat; echo \"end $?\"").Stdin(e2e::Input::kDevNull);
  EXPECT_EQ(e2e::RunBatch({}, from_null).out, "end 0\n");
  // Reading a closed descriptor is an error for cat, hence status 1 where /dev/null gave 0. Its
  // complaint is discarded.
  const auto closed = Shell("cat 2>/dev/null; echo \"end $?\"").Stdin(e2e::Input::kClosed);
  EXPECT_EQ(e2e::RunBatch({}, closed).out, "end 1\n");
}

TEST(DriverBatch, DirectoryIsRemovedUnlessKept) {
  std::string removed, kept;
  {
    const auto run = e2e::RunBatch({}, Shell("echo x > log.001"));
    removed = run.dir.path();
    ASSERT_TRUE(std::filesystem::exists(removed + "/log.001"));
  }
  EXPECT_FALSE(std::filesystem::exists(removed));
  {
    // The temporary result is gone at the end of this statement, so the directory outlives it only
    // through KeepDir, and the test has to remove it itself.
    kept = e2e::RunBatch({}, Shell("true").KeepDir()).dir.path();
  }
  EXPECT_TRUE(std::filesystem::exists(kept));
  std::filesystem::remove_all(kept);
}

TEST(DriverBatch, HangingProgramIsKilled) {
  const auto start = std::chrono::steady_clock::now();
  // sleep ignores its input, so closing that does not end it and only the time limit can.
  EXPECT_EQ(e2e::RunBatch({}, e2e::Options().Binary("/bin/sleep").Args({"30"}).Timeout(300ms)).status, e2e::kTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(DriverBatch, MissingProgramFails) {
  const auto run = e2e::RunBatch({"quit"}, e2e::Options().Binary("/nonexistent/tamrik"));
  EXPECT_EQ(run.status, 127);
  EXPECT_THAT(run.err, HasSubstr("cannot run"));
}

TEST(DriverSession, SendAndWaitFollowTheDialogue) {
  e2e::Session s(Cat());
  ASSERT_TRUE(s.Send("xboard"));
  ASSERT_TRUE(s.Send("protover 2"));
  const e2e::Match first = s.WaitFor("xboard");
  ASSERT_TRUE(first);
  EXPECT_EQ(first.seen, "xboard");
  EXPECT_TRUE(s.WaitForRegex("protover [0-9]+"));
  // The newline before "protover" was passed over with the match; the one after "2" stays unread
  // and opens the next match's seen.
  EXPECT_EQ(s.Unread(), "\n");
  // What was matched once is behind the read position.
  EXPECT_FALSE(s.WaitFor("xboard", 100ms));
  ASSERT_TRUE(s.Send("ping 7"));
  EXPECT_EQ(s.WaitForRegex("ping (\\d)").seen, "\nping 7");
  // cat ends only at end of input; with the pipe open WaitExit would run out of time and kill it.
  s.CloseInput();
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(s.Output(), "xboard\nprotover 2\nping 7\n");
}

TEST(DriverSession, FailedWaitExplainsItself) {
  e2e::Session s(Cat());
  s.Send("hello");
  const auto start = std::chrono::steady_clock::now();
  const ::testing::AssertionResult result = s.WaitFor("goodbye", 200ms);
  // cat is still running with its output open, so the wait has no reason to give up before its
  // limit.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
  EXPECT_FALSE(result);
  EXPECT_THAT(result.message(), HasSubstr("\"goodbye\""));
  EXPECT_THAT(result.message(), HasSubstr("timed out"));
  EXPECT_THAT(result.message(), HasSubstr("hello"));
}

TEST(DriverSession, WaitEndsWhenTheOutputEnds) {
  e2e::Session s(Shell("echo bye"));
  const auto start = std::chrono::steady_clock::now();
  // The limit is twice the 5s allowed below, so passing means the end of output cut the wait
  // short.
  const e2e::Match match = s.WaitFor("never", 10s);
  EXPECT_FALSE(match);
  EXPECT_EQ(match.why, "the output ended");
  EXPECT_EQ(match.seen, "bye\n");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_FALSE(s.Send("more"));
}

TEST(DriverSession, ReadForCollectsEverythingUnread) {
  e2e::Session s(Cat());
  s.Send("one");
  s.SendRaw("tw");
  EXPECT_TRUE(s.WaitFor("tw"));  // a partial line arrives as it is
  s.Send("o");
  EXPECT_EQ(s.ReadFor(200ms), "o\n");
  EXPECT_EQ(s.Output(), "one\ntwo\n");
  EXPECT_EQ(s.ReadFor(50ms), "");
}

TEST(DriverSession, LargeInputAndOutputDoNotDeadlock) {
  e2e::Session s(Cat());
  std::string block;
  for (int i = 0; i < 50000; i++) block += "line " + std::to_string(i) + " of the input\n";
  ASSERT_GT(block.size(), 1u << 20);  // well beyond any pipe buffer
  // cat stops reading once its own output pipe is full, so the driver has to collect output while
  // it is still writing input.
  ASSERT_TRUE(s.SendRaw(block));
  ASSERT_TRUE(s.Send("end"));
  EXPECT_TRUE(s.WaitFor("line 49999 of the input\nend\n"));
  s.CloseInput();
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(s.Output(), block + "end\n");
}

TEST(DriverSession, HangingProgramIsKilledAtTheExitWait) {
  e2e::Session s(Cat());
  // Saved now because Running() tests the session's own pid, which no longer names the process
  // after the exit.
  const pid_t pid = s.Pid();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(s.WaitExit(200ms), e2e::kTimedOut);  // input still open: cat waits for ever
  EXPECT_FALSE(s.Running());
  EXPECT_FALSE(ProcessExists(pid));
}

TEST(DriverSession, EndingTheSessionEndsTheProgram) {
  pid_t pid;
  {
    e2e::Session s(e2e::Options().Binary("/bin/sleep").Args({"30"}));
    pid = s.Pid();
    ASSERT_TRUE(ProcessExists(pid));
  }
  // The destructor must have both killed and reaped the program by the time the block closes.
  EXPECT_FALSE(ProcessExists(pid));
}

TEST(DriverSession, FilesOfARunningProgram) {
  // "written" is echoed after the file is complete, so waiting for it makes the check below free
  // of races. The second read keeps the shell alive meanwhile.
  e2e::Session s(Shell("read line; echo \"$line\" > log.001; echo written; read line"));
  s.Send("first");
  ASSERT_TRUE(s.WaitFor("written"));
  EXPECT_EQ(s.File("log.001"), "first\n");
  s.Send("second");
  // The status is that of the last read, which is 0 because it received a line.
  EXPECT_EQ(s.WaitExit(), 0);
}

}  // namespace
