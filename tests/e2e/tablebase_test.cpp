// The tablebase commands and the search's use of the tables, on tables
// that make_test_tables writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A directory with the tables, made by the test tool; removed when the
// test's object goes.
struct Tables {
  std::string dir;
  Tables(const std::string& tables, bool compressed) {
    char pattern[] = "/tmp/tamrik_e2e_tb_XXXXXX";
    dir = mkdtemp(pattern);
    const std::string command = std::string(TAMRIK_MAKE_TEST_TABLES) + " " + dir +
                                (compressed ? " --compressed " : " ") + tables + " > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  ~Tables() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

// King and queen against king with the tables of tbpath, and a "go" for
// every move of both sides until the mate.
std::vector<std::string> KqkMateLines(const std::string& tbpath) {
  std::vector<std::string> lines = {"ponder off", "sd 6", "tbpath " + tbpath, "egtb",
                                    "setboard 8/8/8/4k3/8/8/8/3QK3 w - - 0 1"};
  for (int i = 0; i < 40; ++i) lines.push_back("go");
  lines.push_back("quit");
  return lines;
}

int Count(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(TablebaseCommands, EgtbSetsUpOnceTablesAreFound) {
  const Tables made("kqk krk", true);
  const std::string& dir = made.dir;
  auto run = e2e::RunBatch({"egtb", "tbpath " + dir, "egtb", "egtb", "setboard 8/8/8/4k3/8/8/8/3QK3 w - - 0 1", "egtb",
                            "egtb 3", "egtb 6", "quit"});
  EXPECT_EQ(run.status, 0);
  const std::string out = e2e::WithoutPrompts(run.out);
  // Nothing in ./TB: probing stays off and the next "egtb" looks again.
  EXPECT_THAT(out, HasSubstr("EGTB access enabled\nusing tbpath=./TB\n0 piece tablebase files found\n"));
  EXPECT_THAT(out, HasSubstr("EGTB access enabled\nusing tbpath=" + dir + "\n3 piece tablebase files found\n"));
  EXPECT_THAT(out, HasSubstr("kb of RAM used for TB indices and decompression tables\n"));
  EXPECT_EQ(Count(out, "EGTB access enabled"), 2);
  // The best line of the queen's side: numbered, ending in mate.
  EXPECT_THAT(out, testing::ContainsRegex("1\\. Q[a-h][1-8]!? [^\n]*#"));
}

TEST(TablebaseCommands, CacheReportsItsSize) {
  auto run = e2e::RunBatch({"cache 2M", "quit"});
  EXPECT_THAT(run.out, HasSubstr("EGTB cache memory =    2M bytes.\n"));
}

// "tbpath (B;A)" with a damaged copy of kqk, a directory named like a
// table and a FIFO in B: one line names the damaged file, A's copy is
// taken, the stray names are passed over, and the engine plays the
// ending out.
TEST(TablebaseCommands, DamagedAndStrayFilesAreLeftOut) {
  const Tables good("kqk", true);
  const Tables damaged("kqk", true);
  const std::string b = damaged.dir;
  ASSERT_EQ(std::filesystem::file_size(b + "/kqk.qbw.emd") > 100, true);
  std::filesystem::resize_file(b + "/kqk.qbw.emd", 100);
  std::filesystem::create_directory(b + "/krk.qbw");
  ASSERT_EQ(mkfifo((b + "/krk.qbw.emd").c_str(), 0600), 0);
  auto run = e2e::RunBatch(KqkMateLines("(" + b + ";" + good.dir + ")"), e2e::Options().Timeout(std::chrono::seconds(120)));
  EXPECT_EQ(run.status, 0);
  const std::string out = e2e::WithoutPrompts(run.out);
  EXPECT_THAT(out, HasSubstr("*** Unable to read " + b + "/kqk.qbw.emd - read error\n"));
  EXPECT_EQ(Count(out, "***"), 1);
  EXPECT_THAT(out, HasSubstr("3 piece tablebase files found\n"));
  EXPECT_THAT(out, HasSubstr("mate in 7 moves."));
  EXPECT_THAT(out, HasSubstr("1-0 {White mates}"));
}

// A cache size that is no number or holds no block leaves the cache alone.
TEST(TablebaseCommands, CacheRefusesSizesThatHoldNoBlock) {
  auto run = e2e::RunBatch({"cache 2M", "cache abc", "cache 0", "cache -5", "cache 8259", "cache", "quit"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("ERROR:  cache size \"abc\" is not a number; the cache is unchanged\n"));
  for (const char* size : {"0", "-5", "8259"})
    EXPECT_THAT(run.out, HasSubstr(std::string("ERROR:  a cache of ") + size +
                                   " bytes cannot hold one table block (8260 bytes); the cache is unchanged\n"));
  EXPECT_THAT(run.out, Not(HasSubstr("unable to malloc")));
  EXPECT_EQ(Count(run.out, "EGTB cache memory =    2M bytes.\n"), 2);
}

// The engine announces the mate of king and queen against king and plays
// it out against itself, every move from a search with the tables.
TEST(TablebaseSearch, MateIsAnnouncedAndPlayedOut) {
  for (bool compressed : {false, true}) {
    const Tables made("kqk", compressed);
    const std::string& dir = made.dir;
    auto run = e2e::RunBatch(KqkMateLines(dir), e2e::Options().Timeout(std::chrono::seconds(120)));
    EXPECT_EQ(run.status, 0);
    const std::string out = e2e::WithoutPrompts(run.out);
    EXPECT_THAT(out, HasSubstr("3 piece tablebase files found"));
    // Seven moves with best play, as the tables know, and the defence
    // sees its end coming one move closer each turn.
    EXPECT_THAT(out, HasSubstr("mate in 7 moves."));
    for (int n = 6; n >= 1; --n) EXPECT_THAT(out, HasSubstr("mated in " + std::to_string(n) + " moves."));
    EXPECT_THAT(run.out, testing::ContainsRegex("White\\(7\\): Q[^\n]*#\n"));
    EXPECT_THAT(out, HasSubstr("1-0 {White mates}"));
  }
}

// A drawn root with more material: the search leaves the tables alone
// and plays on for a swindle.
TEST(TablebaseSearch, DrawnRootAheadInMaterialTriesForASwindle) {
  const Tables made("kbk", false);
  const std::string& dir = made.dir;
  auto run = e2e::RunBatch({"ponder off", "sd 4", "tbpath " + dir, "egtb", "setboard 8/8/8/4k3/8/8/8/2B1K3 w - - 0 1",
                            "go", "quit"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("Drawn at root, trying for swindle.\n"));
  // Without the tables there is no such line.
  auto plain = e2e::RunBatch({"ponder off", "sd 4", "setboard 8/8/8/4k3/8/8/8/2B1K3 w - - 0 1", "go", "quit"});
  EXPECT_THAT(plain.out, Not(HasSubstr("swindle")));
}

}  // namespace
