// Start-up as a user meets it: messages, banner, the files of the first
// game, configuration from arguments and the rc file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "e2e/driver.h"

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// The driver points the book directory at the run's own directory.
std::string NoBooks(const std::string& dir) {
  return "unable to open book file [" + dir + "/book.bin].\n"
         "book is disabled\n"
         "unable to open book file [" + dir + "/books.bin].\n";
}

TEST(Startup, EmptyDirectoryWithInputClosed) {
  for (e2e::Input input : {e2e::Input::kClosed, e2e::Input::kDevNull}) {
    e2e::Options options;
    options.input = input;
    auto run = e2e::RunBatch({}, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.out, StartsWith(NoBooks(run.dir.path()) + "\nTamrik v23.1 ZW (1 cpu)\n\n"));
    EXPECT_TRUE(run.HasFile("log.001"));
    EXPECT_TRUE(run.HasFile("game.001"));
    EXPECT_FALSE(run.HasFile("log.002"));
    // Everything printed through the message printer is in the log too.
    EXPECT_THAT(run.File("log.001"), HasSubstr("Tamrik v23.1 ZW (1 cpu)"));
  }
}

TEST(Startup, ProtocolAnnouncementComesFirst) {
  e2e::Options by_variable;
  by_variable.env = {{"TAMRIK_XBOARD", "1"}};
  EXPECT_THAT(e2e::RunBatch({}, by_variable).out, StartsWith("feature done=0\n"));

  e2e::Options by_argument;
  by_argument.args = {"xboard"};
  EXPECT_THAT(e2e::RunBatch({}, by_argument).out, StartsWith("feature done=0\n"));

  e2e::Options later_argument;
  later_argument.args = {"c", "xboard"};
  EXPECT_THAT(e2e::RunBatch({}, later_argument).out, Not(HasSubstr("feature done=0")));
}

TEST(Startup, UnknownArgumentsAreReportedOnceOrTwice) {
  e2e::Options options;
  options.args = {"c", "xyzzy", "logxyzzy", "pathxyzzy"};
  auto run = e2e::RunBatch({}, options);
  EXPECT_EQ(run.status, 0);
  const std::string out = run.out;
  auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) n++;
    return n;
  };
  // "c" is never run; words with "log" run in both passes, "path" only in the first.
  EXPECT_EQ(count("ERROR \"c\""), 0u);
  EXPECT_EQ(count("ERROR \"xyzzy\" is unknown command-line option\n"), 1u);
  EXPECT_EQ(count("ERROR \"logxyzzy\" is unknown command-line option\n"), 2u);
  EXPECT_EQ(count("ERROR \"pathxyzzy\" is unknown command-line option\n"), 1u);
  // Pass 1 runs before the books are opened, pass 2 after.
  EXPECT_LT(out.find("\"pathxyzzy\""), out.find("unable to open book file"));
  EXPECT_GT(out.find("\"xyzzy\""), out.find("unable to open book file"));
}

TEST(Startup, HugeArgumentIsHandledWithoutOverrun) {
  e2e::Options options;
  options.args = {std::string(10000, 'x'), "log" + std::string(10000, 'y')};
  auto run = e2e::RunBatch({}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("is unknown command-line option"));
  EXPECT_THAT(run.out, HasSubstr("Tamrik v23.1 ZW"));
}

// "display" shows the position the lines before it set up, from the
// command line and from the rc file alike.
TEST(Startup, DisplayShowsThePositionSetUpBeforeIt) {
  const std::string setboard = "setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1";
  const std::string first_rank = "    1  | . |   | . |   |-K-|   | . |-R-|\n";
  const std::string eighth_rank = "    8  |   | . |   | . |<K>| . |   | . |\n";
  const auto by_argument = e2e::RunBatch({}, e2e::Options().Args({setboard, "display", "quit"}));
  const auto by_rc_file = e2e::RunBatch({"quit"}, e2e::Options().File(".tamrikrc", setboard + "\ndisplay\n"));
  for (const auto* run : {&by_argument, &by_rc_file}) {
    EXPECT_EQ(run->status, 0);
    EXPECT_THAT(run->out, HasSubstr(first_rank));
    EXPECT_THAT(run->out, HasSubstr(eighth_rank));
  }
}

TEST(Startup, RcFileInCurrentDirectoryComesFirst) {
  e2e::Options here;
  here.files = {{".tamrikrc", "rcpathword\nrcother\nexit\nnever-read\n"},
                {"home/.tamrikrc", "homeword\n"}};
  auto run = e2e::RunBatch({}, here);
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("ERROR \"rcpathword\" is unknown rc-file option\n"));
  EXPECT_THAT(run.out, HasSubstr("ERROR \"rcother\" is unknown rc-file option\n"));
  EXPECT_THAT(run.out, Not(HasSubstr("homeword")));
  EXPECT_THAT(run.out, Not(HasSubstr("never-read")));   // "exit" ends the file
  EXPECT_LT(run.out.find("rcpathword"), run.out.find("unable to open book file"));
  EXPECT_GT(run.out.find("rcother"), run.out.find("unable to open book file"));

  e2e::Options last_line;
  last_line.files = {{".tamrikrc", "lastword"}};   // no final newline
  EXPECT_THAT(e2e::RunBatch({}, last_line).out, HasSubstr("ERROR \"lastword\" is unknown rc-file option\n"));
}

TEST(Startup, LogNumbersSkipUsedFilesAndReuseAShortLastLog) {
  e2e::Options short_last;
  short_last.files = {{"log.001", std::string(2000, 'a')}, {"log.002", std::string(2000, 'a')},
                      {"log.003", std::string(2000, 'a')}, {"log.004", std::string(1299, 'a')}};
  auto reused = e2e::RunBatch({}, short_last);
  EXPECT_TRUE(reused.HasFile("game.004"));
  EXPECT_FALSE(reused.HasFile("log.005"));
  EXPECT_THAT(reused.File("log.004"), HasSubstr("Tamrik v23.1 ZW"));

  e2e::Options long_last = short_last;
  long_last.files.back().second = std::string(1300, 'a');
  auto next = e2e::RunBatch({}, long_last);
  EXPECT_TRUE(next.HasFile("log.005"));
  EXPECT_TRUE(next.HasFile("game.005"));
  EXPECT_EQ(next.File("log.004"), std::string(1300, 'a'));
}

TEST(Startup, UnwritableLogDirectoryIsFatal) {
  e2e::Options options;
  options.env = {{"TAMRIK_LOG_PATH", "/nonexistent-tamrik-dir/logs"}};
  auto run = e2e::RunBatch({}, options);
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out, HasSubstr("ERROR, unable to open game history file, exiting"));
  EXPECT_THAT(run.out, Not(HasSubstr("Tamrik v23.1")));
}

std::string BookWithVersion(std::uint32_t word) {
  // An empty index is enough for the version check.
  std::string book(131072, '\xff');
  for (int i = 0; i < 4; i++) book.push_back(char((word >> (8 * i)) & 0xff));
  return book;
}

TEST(Startup, BookVersionIsChecked) {
  e2e::Options old_book;
  old_book.files = {{"book.bin", BookWithVersion((22u << 16) + 9)}};
  auto rejected = e2e::RunBatch({}, old_book);
  EXPECT_THAT(rejected.out, HasSubstr("\nERROR!  book.bin not made by version 23.0 or later\n"));
  EXPECT_THAT(rejected.out, Not(HasSubstr("book.bin]")));

  e2e::Options current_book;
  current_book.files = {{"book.bin", BookWithVersion((23u << 16) + 1)}, {"bookc.bin", BookWithVersion((23u << 16) + 1)}};
  auto accepted = e2e::RunBatch({}, current_book);
  EXPECT_THAT(accepted.out, Not(HasSubstr("ERROR!")));
  EXPECT_THAT(accepted.out, Not(HasSubstr("book.bin]")));
  EXPECT_THAT(accepted.out, HasSubstr("found computer opening book file [" + accepted.dir.path() + "/bookc.bin].\n"));
}

TEST(Startup, PathVariablesChooseTheDirectories) {
  e2e::Options options;
  options.files = {{"books/placeholder", ""}, {"logs/placeholder", ""}};
  options.env = {{"TAMRIK_BOOK_PATH", "books"}, {"TAMRIK_LOG_PATH", "logs"}};
  auto run = e2e::RunBatch({}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("unable to open book file [books/book.bin].\n"));
  EXPECT_TRUE(run.HasFile("logs/log.001"));
  EXPECT_TRUE(run.HasFile("logs/game.001"));
  EXPECT_FALSE(run.HasFile("log.001"));
}

// Path values of 128 characters or more are cut to the 127 that fit.
TEST(Startup, OverlongPathVariablesAreCut) {
  const std::string logs(127, 'L');
  e2e::Options options;
  options.files = {{logs + "/placeholder", ""}};
  options.env = {{"TAMRIK_BOOK_PATH", std::string(127, 'B') + std::string(300, 'x')},
                 {"TAMRIK_LOG_PATH", logs + std::string(300, 'y')}};
  auto run = e2e::RunBatch({}, options);
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("unable to open book file [" + std::string(127, 'B') + "/book.bin].\n"));
  EXPECT_THAT(run.out, Not(HasSubstr("Bx")));
  EXPECT_TRUE(run.HasFile(logs + "/log.001"));
  EXPECT_TRUE(run.HasFile(logs + "/game.001"));
}

TEST(Startup, ReadOnlyBookIsUsedWithoutLearning) {
  e2e::RunDir books(false);
  books.Write("book.bin", BookWithVersion((23u << 16) + 1));
  ASSERT_EQ(chmod(books.PathOf("book.bin").c_str(), 0444), 0);
  e2e::Options options;
  options.env = {{"TAMRIK_BOOK_PATH", books.path()}};
  if (geteuid() == 0) {
    // The superuser may write any file whatever its mode, so the program
    // runs as "nobody", from a copy of itself beside the book: the build
    // folder may lie where that user cannot reach.
    const std::string binary = books.PathOf("tamrik");
    std::filesystem::copy_file(TAMRIK_BINARY, binary);
    ASSERT_EQ(chmod(binary.c_str(), 0755), 0);
    ASSERT_EQ(chmod(books.path().c_str(), 0755), 0);
    options.Binary(binary).User(65534, 65534);
  }
  auto run = e2e::RunBatch({}, options);
  if (run.status == e2e::kCannotSwitchUser) GTEST_SKIP() << "the system does not let the superuser become user 65534";
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("unable to open book file [" + books.path() + "/book.bin] for \"write\".\n"
                                 "learning is disabled\n"
                                 "unable to open book file [" + books.path() + "/books.bin].\n"));
  EXPECT_THAT(run.out, Not(HasSubstr("book is disabled")));
  EXPECT_THAT(run.out, Not(HasSubstr("ERROR!")));
  EXPECT_TRUE(run.HasFile("log.001"));
}

// A new game takes a new pair of files only when the last game had moves.
TEST(Startup, NewGameAfterMovesTakesTheNextFilePair) {
  auto played = e2e::RunBatch({"xboard", "force", "e4", "new", "new", "quit"});
  EXPECT_EQ(played.status, 0);
  EXPECT_EQ(played.File("game.001"), "       e4\n");
  EXPECT_TRUE(played.HasFile("log.002"));
  EXPECT_EQ(played.File("game.002"), "");
  EXPECT_FALSE(played.HasFile("game.003"));
  EXPECT_THAT(played.out, HasSubstr("tellicsnoalias set 1 Tamrik v23.1 ZW (1 cpu)\n"
                                    "tellicsnoalias set 1 Tamrik v23.1 ZW (1 cpu)\n"));

  auto idle = e2e::RunBatch({"new", "new", "quit"});
  EXPECT_EQ(idle.status, 0);
  EXPECT_TRUE(idle.HasFile("game.001"));
  EXPECT_FALSE(idle.HasFile("game.002"));
  EXPECT_FALSE(idle.HasFile("log.002"));
  EXPECT_THAT(idle.out, Not(HasSubstr("tellicsnoalias")));
}

// A log directory set during the game holds the files of the next game;
// the logs already there are kept, and a directory that cannot take files
// is refused instead of ending the program at the next game.
TEST(Startup, LogDirectorySetLateTakesTheNextGamesFiles) {
  auto run = e2e::RunBatch(
      {"xboard", "force", "e4", "logpath later", "logpath missing/logs", "new", "d4", "new", "quit"},
      e2e::Options().File("later/log.002", "an earlier run\n"));
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("ERROR -- this must be used on command line only\n"
                                 "ERROR -- this must be used on command line only\n"
                                 "ERROR.  log directory missing/logs cannot take the log files; later kept.\n"));
  EXPECT_EQ(run.File("game.001"), "       e4\n");
  EXPECT_EQ(run.File("later/log.002"), "an earlier run\n");
  EXPECT_EQ(run.File("later/game.003"), "       d4\n");
  EXPECT_TRUE(run.HasFile("later/log.004"));
  EXPECT_FALSE(run.HasFile("log.002"));
}

}  // namespace
