// Whole-file writes: a new file replaces the old one only when complete,
// devices are written in place, failures are reported, and partial files
// of ended runs do not pile up.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/file_output.h"
#include "tests/scratch_dir.h"
#include "tests/text_file.h"

namespace {


std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes text as a whole file; what FinishWholeFile said and returned.
struct Outcome {
  int done;
  std::string said;
};
Outcome WriteWhole(const std::string& name, const std::string& text) {
  // Capturing flushes every stream: it comes first, so that the failure
  // shows at the finish.
  testing::internal::CaptureStdout();
  WholeFileWrite write;
  if (!BeginWholeFile(&write, name.c_str(), "w")) {
    testing::internal::GetCapturedStdout();
    return {-1, ""};
  }
  std::fputs(text.c_str(), write.file);
  const int done = FinishWholeFile(&write);
  return {done, testing::internal::GetCapturedStdout()};
}

// Files may grow to a few hundred bytes only: a longer write fails as on
// a full disk, for the superuser too.
class SmallFileLimit {
 public:
  SmallFileLimit() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    saved_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_;
    small.rlim_cur = 300;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~SmallFileLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, saved_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t saved_handler_ = SIG_DFL;
};

class WholeFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.Enter("/tmp/tamrik-output-XXXXXX")); }
  ScratchDir dir_;
};

TEST_F(WholeFile, ReplacesAnOldFileKeepingItsModeAndLinks) {
  WriteFile("game.pgn", "old text\n");
  chmod("game.pgn", 0640);
  ASSERT_EQ(symlink("game.pgn", "link.pgn"), 0);
  EXPECT_EQ(WriteWhole("link.pgn", "new text\n").done, 1);
  EXPECT_EQ(FileText("game.pgn"), "new text\n");
  struct stat link, file;
  ASSERT_EQ(lstat("link.pgn", &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  ASSERT_EQ(stat("game.pgn", &file), 0);
  EXPECT_EQ(file.st_mode & 0777, 0640u);
  EXPECT_EQ(WriteWhole("fresh.pgn", "x").done, 1);
  EXPECT_EQ(Names("."), (std::vector<std::string>{"fresh.pgn", "game.pgn", "link.pgn"}));
}

TEST_F(WholeFile, AWriteThatFailsKeepsTheOldFileAndSaysSo) {
  WriteFile("keep.tpf", "# old\nexit\n");
  Outcome outcome;
  {
    SmallFileLimit limit;
    outcome = WriteWhole("keep.tpf", std::string(4000, 'x'));
  }
  EXPECT_EQ(outcome.done, 0);
  EXPECT_EQ(outcome.said, "ERROR.  unable to write keep.tpf (File too large).\n");
  EXPECT_EQ(FileText("keep.tpf"), "# old\nexit\n");
  EXPECT_EQ(Names("."), std::vector<std::string>{"keep.tpf"});
}

TEST_F(WholeFile, DevicesAreWrittenInPlace) {
  const Outcome full = WriteWhole("/dev/full", "setboard 8/8/8/8/8/8/8/8 w  - -\nexit\n");
  EXPECT_EQ(full.done, 0);
  EXPECT_EQ(full.said, "ERROR.  unable to write /dev/full (No space left on device).\n");
  EXPECT_EQ(WriteWhole("/dev/null", "anything\n").done, 1);
  struct stat null;
  ASSERT_EQ(stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode));
  // A path through a regular file cannot be opened at all.
  WriteFile("somefile", "");
  WholeFileWrite write;
  EXPECT_EQ(BeginWholeFile(&write, "somefile/x", "w"), 0);
}

TEST_F(WholeFile, PartialFilesOfEndedRunsAreRemovedThoseInUseKept) {
  WriteFile("book.bin", "old");
  WriteFile("book.bin.partial.Ab12Cd", "left by a killed run");
  WriteFile("book.bin.partial.Zz99Yy", "a run still writing");
  WriteFile("book.bin.backup", "the user's own");
  WriteFile("book.bin.partial.longer1", "not a partial name");
  const int running = open("book.bin.partial.Zz99Yy", O_RDONLY);
  ASSERT_GE(running, 0);
  ASSERT_EQ(flock(running, LOCK_EX), 0);
  EXPECT_EQ(WriteWhole("book.bin", "new").done, 1);
  close(running);
  EXPECT_EQ(FileText("book.bin"), "new");
  EXPECT_EQ(Names("."), (std::vector<std::string>{"book.bin", "book.bin.backup", "book.bin.partial.Zz99Yy",
                                                  "book.bin.partial.longer1"}));
}

TEST_F(WholeFile, AnAbandonedWriteLeavesNothing) {
  WriteFile("game.pgn", "old");
  WholeFileWrite write;
  ASSERT_EQ(BeginWholeFile(&write, "game.pgn", "w"), 1);
  std::fputs("half", write.file);
  AbandonWholeFile(&write);
  EXPECT_EQ(FileText("game.pgn"), "old");
  EXPECT_EQ(Names("."), std::vector<std::string>{"game.pgn"});
}

}  // namespace
