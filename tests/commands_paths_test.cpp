// The directory commands.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "commands/command.h"
#include "interface/startup.h"
#include "interface/game_history.h"
#include "base/messages.h"

namespace {

// Keeps the three directory settings, the log, the game file and the message mask of the
// surrounding run and puts them back afterwards.
class PathCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocateCommandWords();
    saved_log_ = message_log;
    saved_game_ = game_record_file;
    saved_verbosity_ = verbosity_mask;
    verbosity_mask = kDefaultVerbosity;
    // No log, so messages go to standard output alone.
    message_log = nullptr;
    // A missing game file is what the commands see during start-up; the second test sets one to
    // get the behaviour afterwards.
    game_record_file = nullptr;
    // Copies of the text, since the settings are overwritten just below.
    saved_[0] = book_dir;
    saved_[1] = log_dir;
    saved_[2] = tablebase_dir;
    SetPathSetting(book_dir, ".");
    SetPathSetting(log_dir, ".");
    SetPathSetting(tablebase_dir, "./TB");
  }
  void TearDown() override {
    message_log = saved_log_;
    game_record_file = saved_game_;
    verbosity_mask = saved_verbosity_;
    SetPathSetting(book_dir, saved_[0].c_str());
    SetPathSetting(log_dir, saved_[1].c_str());
    SetPathSetting(tablebase_dir, saved_[2].c_str());
  }
  // Same path as for a typed command: text into the input buffer, then ExecuteCommand, with
  // standard output captured around it.
  static std::string Run(const std::string& line) {
    std::snprintf(input_line, kInputLineSize, "%s", line.c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExecuteCommand(nullptr), kCommandDone) << line;
    return testing::internal::GetCapturedStdout();
  }

  FILE *saved_log_ = nullptr, *saved_game_ = nullptr;
  int saved_verbosity_ = 0;
  std::string saved_[3];
};

TEST_F(PathCommands, DirectoriesAndDirectoryLists) {
  const std::string long_path(200, 'd');
  // The directories carry over from line to line. "=" separates like a blank. The brackets round a
  // list are removed, while ";", ":" and "," inside are kept. A list without its closing bracket
  // is refused and the former value stays.
  struct Case {
    std::string line;
    const char* out;
    const char *book, *log, *tb;   // afterwards
  } cases[] = {
      {"bookpath /srv/books", "", "/srv/books", ".", "./TB"},
      {"logpath=logs/today", "", "/srv/books", "logs/today", "./TB"},
      {"tbpath (/a;/b)", "", "/srv/books", "logs/today", "/a;/b"},
      {"tbpath (/c:/d,/e)", "", "/srv/books", "logs/today", "/c:/d,/e"},
      {"tbpath (/a", "ERROR multiple paths must be enclosed in ( and )\n", "/srv/books", "logs/today", "/c:/d,/e"},
      {"tbpath", "usage:  bookpath|perspath|logpath|tbpath <path>\n", "/srv/books", "logs/today", "/c:/d,/e"},
      {"tbpath /tb", "", "/srv/books", "logs/today", "/tb"},
      // An abbreviated command word still names its directory.
      {"bookp /b", "", "/b", "logs/today", "/tb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), c.out) << c.line;
    EXPECT_STREQ(book_dir, c.book) << c.line;
    EXPECT_STREQ(log_dir, c.log) << c.line;
    EXPECT_STREQ(tablebase_dir, c.tb) << c.line;
  }
  // A directory longer than the setting holds is refused: a cut one
  // would name another directory.
  EXPECT_EQ(Run("tbpath /" + long_path), "ERROR.  file name longer than 127 characters: /" + long_path.substr(0, 39) + "...\n");
  EXPECT_STREQ(tablebase_dir, "/tb");
  // The longest name that fits: one slash and kPathSize - 2 letters leave one byte for the
  // terminator.
  const std::string fits = "/" + std::string(kPathSize - 2, 'd');
  EXPECT_EQ(Run("tbpath " + fits), "");
  EXPECT_EQ(std::string(tablebase_dir), fits);
}

// After start-up the book and log directories are still set, with the
// message that the files open now stay where they are. A log directory
// that could not take the next game's files is refused, and the next
// numbers skip the logs the new directory holds.
TEST_F(PathCommands, BookAndLogDirectoriesSetLateAreReportedAndUsed) {
  // An open game file marks the end of start-up.
  FILE* game = std::tmpfile();
  game_record_file = game;
  const int saved_number = log_number;
  log_number = 2;
  char pattern[] = "/tmp/tamrik-paths-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string logs = pattern;
  // The numbers 2 and 3 are taken in the new directory, so from log_number 2 the next unused
  // number is 4.
  for (const char* name : {"/log.002", "/log.003"}) std::ofstream(logs + name) << "an earlier run\n";

  const std::string late = "ERROR -- this must be used on command line only\n";
  const std::string usage = "usage:  bookpath|perspath|logpath|tbpath <path>\n";
  // The notice is printed although the directory is set. For "logpath" a directory that does not
  // exist is refused with a second message, and both the directory and the next number stay as
  // they were.
  struct Case {
    std::string line;
    std::string out;
    std::string book, log;   // afterwards
    int next_log;
  } cases[] = {
      {"bookpath /late", late, "/late", ".", 2},
      {"bookpath", late + usage, "/late", ".", 2},
      {"logpath " + logs, late, "/late", logs, 4},
      {"logpath /nonexistent-tamrik-dir/logs",
       late + "ERROR.  log directory /nonexistent-tamrik-dir/logs cannot take the log files; " + logs + " kept.\n",
       "/late", logs, 4},
      {"logpath", late + usage, "/late", logs, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), c.out) << c.line;
    EXPECT_EQ(std::string(book_dir), c.book) << c.line;
    EXPECT_EQ(std::string(log_dir), c.log) << c.line;
    EXPECT_EQ(log_number, c.next_log) << c.line;
  }
  // The tablebase directory is read by the first "egtb", later.
  EXPECT_EQ(Run("tbpath /late"), "");
  EXPECT_STREQ(tablebase_dir, "/late");
  // Cleared before the file is closed, so no command can meet a closed stream.
  game_record_file = nullptr;
  std::fclose(game);
  log_number = saved_number;
  std::filesystem::remove_all(logs);
}

}  // namespace
