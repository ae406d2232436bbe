/*
 * Checks how messages reach the console and the log, and how the numbered log and game files are
 * chosen, opened and closed. EmitMessage filters console output through verbosity_mask, while an
 * open message_log receives the filtered messages too. NextLogNumber looks at the log directory on
 * its first call and counts on from log_number afterwards; OpenGameFiles names and opens a log and
 * a game record under one number. The tests steer this through globals, so each one has to be set
 * before the call that reads it.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "commands/command.h"
#include "interface/game_history.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "interface/startup.h"
#include "search/search_block.h"
#include "tests/fen_board.h"
#include "tests/log_dir_fixture.h"

using namespace testing_logs;

namespace {

TEST_F(LogDirTest, ConsoleFollowsTheMaskAndTheLogGetsEverything) {
  // Only the protocol bits of the default mask stay on here, which is enough for kAlwaysShow but
  // not for kShowGeneral or kShowStats.
  const int protocol = kDefaultVerbosity & kProtocolVerbosityBits;
  const struct {
    int verbosity;
    int mask;
    bool on_console;
  } cases[] = {
      {kDefaultVerbosity, kShowGeneral, true},
      {kDefaultVerbosity & ~kShowGeneral, kShowGeneral, false},  // "nogeneral"
      {kDefaultVerbosity, kShowNodes, false},                    // off by default
      {kDefaultVerbosity, kShowPly1, false},
      {kDefaultVerbosity, kShowTime | kShowNodes, true},         // one shared bit is enough
      {kDefaultVerbosity, kAlwaysShow, true},
      {protocol, kAlwaysShow, true},
      {protocol, kShowGeneral, false},
      {protocol, kShowStats, false},
      {kDefaultVerbosity, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "verbosity " << c.verbosity << " mask " << c.mask);
    // Mode "w" empties the file, so each case reads back its own line and nothing from the case
    // before.
    message_log = fopen(Path("log.001").c_str(), "w");
    ASSERT_NE(message_log, nullptr);
    verbosity_mask = c.verbosity;
    ::testing::internal::CaptureStdout();
    EmitMessage(c.mask, "move %d is %s\n", 12, "Nf3");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.on_console ? "move 12 is Nf3\n" : "");
    // Read through a second handle while the log stays open: it is flushed.
    EXPECT_EQ(Slurp(Path("log.001")), "move 12 is Nf3\n");
    fclose(message_log);
    message_log = nullptr;
  }
}

TEST_F(LogDirTest, FilteredMessageStillFlushesEarlierOutput) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Anything buffered earlier must go to the real stdout now, or it would end up in the pipe and
  // spoil the byte count.
  fflush(stdout);
  const int saved = dup(1);
  dup2(fds[1], 1);
  printf("pending");
  EmitMessage(kShowNodes, "hidden\n");
  // Without O_NONBLOCK the read would hang when nothing was flushed; this way it returns -1 and
  // the test fails normally.
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  char text[32] = {};
  const ssize_t got = read(fds[0], text, sizeof text - 1);
  // Descriptor 1 is restored before the expectations, so that their failure reports reach the
  // console and not the pipe.
  dup2(saved, 1);
  close(saved);
  close(fds[0]);
  close(fds[1]);
  // 7 is the length of "pending"; the filtered "hidden" line must not add to it.
  EXPECT_EQ(got, 7);
  EXPECT_STREQ(text, "pending");
}

TEST_F(LogDirTest, MessagesWithoutALogStillPrint) {
  ::testing::internal::CaptureStdout();
  // 2.25 is exact in binary, so one decimal is a tie that rounds to the even digit: 2.2, padded to
  // five columns.
  EmitMessage(kShowGeneral, "%s %5.1f|\n", "value", 2.25);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "value   2.2|\n");
}

TEST_F(LogDirTest, LogKeepsMessagesInOrder) {
  message_log = fopen(Path("log.001").c_str(), "w");
  ASSERT_NE(message_log, nullptr);
  ::testing::internal::CaptureStdout();
  EmitMessage(kShowGeneral, "one\n");
  verbosity_mask &= ~kShowGeneral;
  EmitMessage(kShowGeneral, "two\n");
  EmitMessage(kAlwaysShow, "three\n");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "one\nthree\n");
  EXPECT_EQ(Slurp(Path("log.001")), "one\ntwo\nthree\n");
}

TEST_F(LogDirTest, FirstLogNumberWithoutLogsIsOne) {
  EXPECT_EQ(NextLogNumber(), 1);
}

TEST_F(LogDirTest, ShortLastLogIsReused) {
  MakeLogs(1, 3, 5000);
  // 1299 bytes is the largest size still counted as short; at 1300 the number moves on, as the
  // next test shows.
  MakeLogs(4, 4, 1299);
  EXPECT_EQ(NextLogNumber(), 4);
}

TEST_F(LogDirTest, LastLogOfFullSizeIsKept) {
  MakeLogs(1, 4, 1300);
  EXPECT_EQ(NextLogNumber(), 5);
}

TEST_F(LogDirTest, ScanStopsAtTheFirstGap) {
  MakeLogs(1, 2, 5000);
  // Log 4 lies behind the gap and has no influence: log 2 is the last one found and is full, so 3
  // follows.
  MakeLogs(4, 4, 5000);
  EXPECT_EQ(NextLogNumber(), 3);
}

TEST_F(LogDirTest, ShortOnlyLogIsReused) {
  MakeLogs(1, 1, 10);
  EXPECT_EQ(NextLogNumber(), 1);
}

TEST_F(LogDirTest, ScanEndsAtThreeHundred) {
  // Empty files do not stop the scan, since only the size of the last log found decides about
  // reuse.
  MakeLogs(1, 298, 0);
  MakeLogs(299, 299, 1300);
  // Logs 300 and 301 exist and are full, yet 300 is the answer, because the scan goes no further.
  MakeLogs(300, 301, 1300);
  EXPECT_EQ(NextLogNumber(), 300);
}

TEST_F(LogDirTest, LaterNumbersDoNotLookAtTheDirectory) {
  EXPECT_EQ(NextLogNumber(), 1);
  // A fresh scan would now give 6; the second call returns 2 because it only adds one to the
  // number before.
  MakeLogs(1, 5, 5000);
  EXPECT_EQ(NextLogNumber(), 2);
  EXPECT_EQ(NextLogNumber(), 3);
}

TEST_F(LogDirTest, NumberChosenBeforeTheFirstLogIsUsed) {
  MakeLogs(1, 3, 5000);
  // A number other than 0 replaces the scan, which would have given 4 here.
  log_number = 17;  // the "log" command with a number
  EXPECT_EQ(NextLogNumber(), 17);
  EXPECT_EQ(NextLogNumber(), 18);
}

TEST_F(LogDirTest, TypedNumberIsOneTheNamesCanCountOnFrom) {
  AllocateCommandWords();
  const auto run = [](const char* line) {
    std::snprintf(input_line, kInputLineSize, "%s", line);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ExecuteCommand(nullptr), 1) << line;
    return ::testing::internal::GetCapturedStdout();
  };
  // Each game counts on from the number: the largest int would overflow.
  EXPECT_EQ(run("log 2147483647"), "ERROR.  log number must be from 0 to 999999; \"2147483647\" refused.\n");
  // A refused number leaves log_number at 0, so the first-call scan would still take place.
  EXPECT_EQ(log_number, 0);
  EXPECT_EQ(run("log 999999"), "");
  EXPECT_EQ(NextLogNumber(), 999999);
  // The limit of 999999 applies to the typed number only; counting on may pass it.
  EXPECT_EQ(NextLogNumber(), 1000000);
}

TEST_F(LogDirTest, GameFilesOpenAsANumberedPair) {
  ASSERT_EQ(OpenGameFiles(), 1);
  EXPECT_EQ(std::string(log_file_name), Path("log.001"));
  EXPECT_EQ(std::string(game_file_name), Path("game.001"));
  ASSERT_NE(message_log, nullptr);
  ::testing::internal::CaptureStdout();
  EmitMessage(kShowGeneral, "logged\n");
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(Slurp(Path("log.001")), "logged\n");

  CloseGameFiles();
  EXPECT_EQ(message_log, nullptr);
  EXPECT_EQ(game_record_file, nullptr);
  // log.001 holds just 7 bytes and would count as short in a scan, but the second opening counts
  // on and takes 002.
  ASSERT_EQ(OpenGameFiles(), 1);
  EXPECT_EQ(std::string(log_file_name), Path("log.002"));
  EXPECT_EQ(std::string(game_file_name), Path("game.002"));
}

TEST_F(LogDirTest, NamesOfLargeNumbersPrintInFull) {
  // Numbers are padded to at least three digits and never cut: 7 gives 007, 1000 stays as it is.
  SetGameFileNames(1000);
  EXPECT_EQ(std::string(log_file_name), Path("log.1000"));
  SetGameFileNames(7);
  EXPECT_EQ(std::string(game_file_name), Path("game.007"));
}

TEST_F(LogDirTest, ReusedPairStartsEmpty) {
  MakeLogs(1, 1, 100);
  {
    // The game file gets old content as well, to show that reusing number 1 empties both files and
    // not just the log.
    std::ofstream old(Path("game.001"));
    old << "       e4\n";
  }
  ASSERT_EQ(OpenGameFiles(), 1);
  EXPECT_EQ(std::string(game_file_name), Path("game.001"));
  EXPECT_EQ(Slurp(Path("log.001")), "");
  EXPECT_EQ(Slurp(Path("game.001")), "");
}

TEST_F(LogDirTest, MissingDirectoryFailsTheGameFile) {
  // The directory is never created, so neither file can be opened; both pointers must be null for
  // later messages to skip the log.
  snprintf(log_dir, kPathSize, "%s/missing", dir_.c_str());
  EXPECT_EQ(OpenGameFiles(), 0);
  EXPECT_EQ(message_log, nullptr);
  EXPECT_EQ(game_record_file, nullptr);
  ::testing::internal::CaptureStdout();
  EmitMessage(kShowGeneral, "still printed\n");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "still printed\n");
}

}  // namespace
