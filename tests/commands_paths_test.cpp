// The directory commands.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "commands/command.h"
#include "interface/startup.h"
#include "interface/game_history.h"
#include "base/messages.h"

namespace {

class PathCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocateCommandWords();
    saved_log_ = message_log;
    saved_game_ = game_record_file;
    saved_verbosity_ = verbosity_mask;
    verbosity_mask = kDefaultVerbosity;
    message_log = nullptr;
    game_record_file = nullptr;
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
  // A directory longer than the setting holds is cut, never written past it.
  Run("tbpath /" + long_path);
  EXPECT_EQ(std::string(tablebase_dir), ("/" + long_path).substr(0, kPathSize - 1));
}

TEST_F(PathCommands, BookAndLogDirectoriesAreFixedOnceTheFilesAreOpen) {
  FILE* game = std::tmpfile();
  game_record_file = game;
  const char* refused = "ERROR -- this must be used on command line only\n";
  EXPECT_EQ(Run("bookpath /late"), refused);
  EXPECT_EQ(Run("logpath /late"), refused);
  EXPECT_STREQ(book_dir, ".");
  EXPECT_STREQ(log_dir, ".");
  // The tablebase directory is read by the first "egtb", later.
  EXPECT_EQ(Run("tbpath /late"), "");
  EXPECT_STREQ(tablebase_dir, "/late");
  game_record_file = nullptr;
  std::fclose(game);
}

}  // namespace
