// The parallel search in the real program. The suites are named
// Threads..., which the thread-sanitizer pass of the CI selects; under it a
// race makes the program's exit status non-zero.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <thread>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

// Threads of the process, the main thread included; -1 when it is gone.
int ThreadCount(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(path.c_str());
  if (!dir) return -1;
  int count = 0;
  while (const dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  closedir(dir);
  return count;
}

// The thread count once it has settled at the expected one: a thread that
// has left its loop still takes a moment to vanish from the process.
int SettledThreadCount(pid_t pid, int expected) {
  int count = ThreadCount(pid);
  for (int i = 0; i < 500 && count != expected; ++i) {
    std::this_thread::sleep_for(10ms);
    count = ThreadCount(pid);
  }
  return count;
}

// A protocol session that has started a four-thread search on its move and
// printed a thinking line of it.
struct ThreadedProtocolSearch {
  e2e::Session s;
  ThreadedProtocolSearch() {
    s.Send("xboard");
    s.Send("post");
    s.Send("mt 4");
    s.Send("st 60");
    s.Send("go");
  }
  // A protocol thinking line: depth, score, time, nodes.
  bool Searching() { return bool(s.WaitForRegex("\t *[0-9]+ +-?[0-9]+ +[0-9]+ +[0-9]+ ", 60s)); }
};

TEST(ThreadsSession, QuitDuringAThreadedSearchExitsWithZero) {
  ThreadedProtocolSearch run;
  ASSERT_TRUE(run.Searching());
  run.s.Send("quit");
  EXPECT_EQ(run.s.WaitExit(60s), 0) << run.s.Errors();
  EXPECT_THAT(run.s.Output(), Not(HasSubstr("move ")));
}

TEST(ThreadsSession, StatusAndMoveNowDuringAThreadedSearch) {
  ThreadedProtocolSearch run;
  ASSERT_TRUE(run.Searching());
  run.s.Send(".");
  EXPECT_TRUE(run.s.WaitFor("stat01: ", 30s));
  run.s.Send("?");
  EXPECT_TRUE(run.s.WaitForRegex("(^|\n)move [a-hNBRQKO]", 30s));
  run.s.Send("quit");
  EXPECT_EQ(run.s.WaitExit(60s), 0) << run.s.Errors();
}

// A thread count typed while the program thinks about its own move stops
// that search, but the move is still the program's to make: it searches
// again with the new count and moves, instead of waiting for the opponent.
TEST(ThreadsSession, ThreadCountChangeDuringTheOwnSearchStillEndsInAMove) {
  for (const char* command : {"mt 2", "smpmt=3"}) {
    SCOPED_TRACE(command);
    ThreadedProtocolSearch run;
    ASSERT_TRUE(run.Searching());
    run.s.Send(command);
    run.s.Send("?");
    EXPECT_TRUE(run.s.WaitForRegex("(^|\n)move [a-hNBRQKO]", 30s));
    run.s.Send("quit");
    EXPECT_EQ(run.s.WaitExit(60s), 0) << run.s.Errors();
  }
}

// "new" during the same search takes the move away: the new game waits for
// white's move and the program answers it as black.
TEST(ThreadsSession, NewGameDuringTheOwnSearchWaitsForTheOpponent) {
  ThreadedProtocolSearch run;
  ASSERT_TRUE(run.Searching());
  run.s.Send("new");
  run.s.Send("st 1");
  run.s.Send("e2e4");
  const e2e::Match reply = run.s.WaitForRegex("(^|\n)move [^\n]+\n", 30s);
  ASSERT_TRUE(reply);
  EXPECT_THAT(reply.seen, Not(HasSubstr("illegal")));
  EXPECT_THAT(reply.seen, Not(HasSubstr("Illegal")));
  run.s.Send("quit");
  EXPECT_EQ(run.s.WaitExit(60s), 0) << run.s.Errors();
}

// Pondering keeps the workers between searches; a predicted reply turns
// the threaded ponder search into the real one, another reply stops it.
TEST(ThreadsSession, PonderHitAndMissWithFourThreads) {
  e2e::Session s;
  for (const char* line : {"xboard", "post", "hard", "mt 4", "st 1", "go"}) s.Send(line);
  for (int reply = 0; reply < 2; ++reply) {
    ASSERT_TRUE(s.WaitForRegex("(^|\n)move [^\n]+\n", 60s));
    const e2e::Match predicted = s.WaitForRegex("Hint: [^\n]+\n", 10s);
    ASSERT_TRUE(predicted);
    std::string move = predicted.seen.substr(predicted.seen.rfind("Hint: ") + 6);
    move.pop_back();
    // First the predicted reply, then another one (black's a- or h-pawn
    // are still at home this early).
    s.Send(reply == 0 ? move : move == "a6" ? "h6" : "a6");
  }
  ASSERT_TRUE(s.WaitForRegex("(^|\n)move [^\n]+\n", 60s));
  s.Send("quit");
  EXPECT_EQ(s.WaitExit(60s), 0) << s.Errors();
  EXPECT_THAT(s.Output(), Not(HasSubstr("Illegal move")));
}

// Between searches the workers of the last one wait idle (pondering keeps
// them); a lowered count ends the surplus ones before the command returns.
TEST(ThreadsSession, ThreadCountChangesLeaveNoStrayThread) {
  e2e::Session s;
  ASSERT_TRUE(s.WaitFor("Tamrik v"));
  // The first thread start may bring a helper of the runtime with it (the
  // sanitizers have one): the count without workers is taken after it.
  s.Send("mt 2");
  s.Send("sd 7");
  s.Send("go");
  ASSERT_TRUE(s.WaitFor("time used", 60s));
  s.Send("mt 1");
  s.Send("sd 7");
  ASSERT_TRUE(s.WaitFor("search depth set to 7.", 60s));
  std::this_thread::sleep_for(200ms);
  const int alone = ThreadCount(s.Pid());
  ASSERT_GE(alone, 1);

  const struct {
    const char* command;
    const char* reply;
    int workers;   // once the reply is there
  } steps[] = {
      {"mt 2", "max threads set to 2.", 0},
      {"go", "time used", 1},
      {"mt 8", "max threads set to 8.", 1},
      {"go", "time used", 7},
      {"mt 1", "max threads set to 1.", 0},
      {"go", "time used", 0},
      {"mt 8", "max threads set to 8.", 0},
      {"go", "time used", 7},
      {"mt 0", "parallel threads disabled.", 0},
  };
  for (const auto& step : steps) {
    s.Send(step.command);
    ASSERT_TRUE(s.WaitFor(step.reply, 60s)) << step.command;
    EXPECT_EQ(SettledThreadCount(s.Pid(), alone + step.workers), alone + step.workers) << step.command;
  }
  s.Send("quit");
  EXPECT_EQ(s.WaitExit(60s), 0) << s.Errors();
}

TEST(ThreadsBench, BenchMinusTwoWithFourThreads) {
  const auto run = e2e::RunBatch({"mt 4", "bench-2", "quit"}, e2e::Options().Timeout(600s));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("max threads set to 4."));
  EXPECT_THAT(run.out, HasSubstr("Running benchmark -2. . .\n......\nTotal nodes: "));
  EXPECT_THAT(run.err, Not(HasSubstr("ThreadSanitizer")));
}

}  // namespace
