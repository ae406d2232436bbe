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

#include "interface/game_history.h"
#include "interface/game_state.h"
#include "interface/messages.h"
#include "interface/startup.h"
#include "search/search_block.h"
#include "tests/fen_board.h"

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFileOfSize(const std::string& path, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out << std::string(size, 'x');
}

// A log directory of its own, with the printer's globals as start-up
// leaves them; everything is put back afterwards.
class LogDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tamrik-logs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    saved_dir_ = log_dir;
    snprintf(log_dir, kPathSize, "%s", dir_.c_str());
    log_number = 0;
    verbosity_mask = kDefaultVerbosity;
    message_log = nullptr;
    game_record_file = nullptr;
  }
  void TearDown() override {
    CloseGameFiles();
    snprintf(log_dir, kPathSize, "%s", saved_dir_.c_str());
    log_number = 0;
    verbosity_mask = kDefaultVerbosity;
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  void MakeLogs(int first, int last, std::size_t size) const {
    for (int n = first; n <= last; n++) {
      char name[32];
      snprintf(name, sizeof name, "log.%03d", n);
      WriteFileOfSize(Path(name), size);
    }
  }

  std::string dir_;
  std::string saved_dir_;
};

TEST_F(LogDirTest, ConsoleFollowsTheMaskAndTheLogGetsEverything) {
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
  fflush(stdout);
  const int saved = dup(1);
  dup2(fds[1], 1);
  printf("pending");
  EmitMessage(kShowNodes, "hidden\n");
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  char text[32] = {};
  const ssize_t got = read(fds[0], text, sizeof text - 1);
  dup2(saved, 1);
  close(saved);
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(got, 7);
  EXPECT_STREQ(text, "pending");
}

TEST_F(LogDirTest, MessagesWithoutALogStillPrint) {
  ::testing::internal::CaptureStdout();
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
  MakeLogs(4, 4, 1299);
  EXPECT_EQ(NextLogNumber(), 4);
}

TEST_F(LogDirTest, LastLogOfFullSizeIsKept) {
  MakeLogs(1, 4, 1300);
  EXPECT_EQ(NextLogNumber(), 5);
}

TEST_F(LogDirTest, ScanStopsAtTheFirstGap) {
  MakeLogs(1, 2, 5000);
  MakeLogs(4, 4, 5000);
  EXPECT_EQ(NextLogNumber(), 3);
}

TEST_F(LogDirTest, ShortOnlyLogIsReused) {
  MakeLogs(1, 1, 10);
  EXPECT_EQ(NextLogNumber(), 1);
}

TEST_F(LogDirTest, ScanEndsAtThreeHundred) {
  MakeLogs(1, 298, 0);
  MakeLogs(299, 299, 1300);
  MakeLogs(300, 301, 1300);
  EXPECT_EQ(NextLogNumber(), 300);
}

TEST_F(LogDirTest, LaterNumbersDoNotLookAtTheDirectory) {
  EXPECT_EQ(NextLogNumber(), 1);
  MakeLogs(1, 5, 5000);
  EXPECT_EQ(NextLogNumber(), 2);
  EXPECT_EQ(NextLogNumber(), 3);
}

TEST_F(LogDirTest, NumberChosenBeforeTheFirstLogIsUsed) {
  MakeLogs(1, 3, 5000);
  log_number = 17;  // the "log" command with a number
  EXPECT_EQ(NextLogNumber(), 17);
  EXPECT_EQ(NextLogNumber(), 18);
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
  ASSERT_EQ(OpenGameFiles(), 1);
  EXPECT_EQ(std::string(log_file_name), Path("log.002"));
  EXPECT_EQ(std::string(game_file_name), Path("game.002"));
}

TEST_F(LogDirTest, NamesOfLargeNumbersPrintInFull) {
  SetGameFileNames(1000);
  EXPECT_EQ(std::string(log_file_name), Path("log.1000"));
  SetGameFileNames(7);
  EXPECT_EQ(std::string(game_file_name), Path("game.007"));
}

TEST_F(LogDirTest, ReusedPairStartsEmpty) {
  MakeLogs(1, 1, 100);
  {
    std::ofstream old(Path("game.001"));
    old << "       e4\n";
  }
  ASSERT_EQ(OpenGameFiles(), 1);
  EXPECT_EQ(std::string(game_file_name), Path("game.001"));
  EXPECT_EQ(Slurp(Path("log.001")), "");
  EXPECT_EQ(Slurp(Path("game.001")), "");
}

TEST_F(LogDirTest, MissingDirectoryFailsTheGameFile) {
  snprintf(log_dir, kPathSize, "%s/missing", dir_.c_str());
  EXPECT_EQ(OpenGameFiles(), 0);
  EXPECT_EQ(message_log, nullptr);
  EXPECT_EQ(game_record_file, nullptr);
  ::testing::internal::CaptureStdout();
  EmitMessage(kShowGeneral, "still printed\n");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "still printed\n");
}

// The game-history slots, on a file of their own.
class GameHistoryTest : public LogDirTest {
 protected:
  void SetUp() override {
    LogDirTest::SetUp();
    game_record_file = fopen(Path("game.001").c_str(), "w+");
    ASSERT_NE(game_record_file, nullptr);
  }
  std::string Read(int slot) {
    char word[32];
    return ReadGameHistorySlot(slot, word, sizeof word) ? word : "<none>";
  }
  std::string File() const { return Slurp(Path("game.001")); }
};

TEST(GameHistorySlot, IndexOfEachHalfMove) {
  EXPECT_EQ(GameHistorySlotIndex(1, kWhite), 0);
  EXPECT_EQ(GameHistorySlotIndex(1, kBlack), 1);
  EXPECT_EQ(GameHistorySlotIndex(3, kWhite), 4);
  EXPECT_EQ(GameHistorySlotIndex(3, kBlack), 5);
}

TEST_F(GameHistoryTest, SlotsAreTenBytesRightAligned) {
  WriteGameHistorySlot(GameHistorySlotIndex(1, kWhite), "e4");
  WriteGameHistorySlot(GameHistorySlotIndex(1, kBlack), "e5");
  WriteGameHistorySlot(GameHistorySlotIndex(2, kWhite), "Nf3");
  WriteGameHistorySlot(GameHistorySlotIndex(2, kBlack), "Nc6");
  WriteGameHistorySlot(GameHistorySlotIndex(3, kWhite), "Bb5");
  WriteGameHistorySlot(GameHistorySlotIndex(3, kBlack), "pass");
  const std::string file = File();
  ASSERT_EQ(file.size(), 60u);
  EXPECT_EQ(file.substr(40, 10), "      Bb5\n");
  EXPECT_EQ(file.substr(50, 10), "     pass\n");
  EXPECT_EQ(Read(0), "e4");
  EXPECT_EQ(Read(4), "Bb5");
  EXPECT_EQ(Read(5), "pass");
}

TEST_F(GameHistoryTest, RewrittenSlotKeepsItsNeighbours) {
  WriteGameHistorySlot(0, "e4");
  WriteGameHistorySlot(1, "e5");
  WriteGameHistorySlot(2, "Nf3");
  WriteGameHistorySlot(1, "exd8=Q+");  // a take-back and another reply
  EXPECT_EQ(File(), "       e4\n  exd8=Q+\n      Nf3\n");
  EXPECT_EQ(Read(1), "exd8=Q+");
  WriteGameHistorySlot(1, "c5");
  EXPECT_EQ(Read(1), "c5");
  EXPECT_EQ(Read(2), "Nf3");
}

TEST_F(GameHistoryTest, LongTextStaysInsideItsSlot) {
  WriteGameHistorySlot(0, "abcdefghijklmnop");
  WriteGameHistorySlot(1, "e5");
  EXPECT_EQ(File(), "abcdefghi\n       e5\n");
  EXPECT_EQ(Read(0), "abcdefghi");
  EXPECT_EQ(Read(1), "e5");
}

TEST_F(GameHistoryTest, SlotsWithoutAMoveReadAsNothing) {
  WriteGameHistorySlot(3, "Nc6");  // slots 0..2 are a hole of zero bytes
  WriteGameHistorySlot(4, "");     // a slot of blanks
  EXPECT_EQ(Read(0), "<none>");
  EXPECT_EQ(Read(2), "<none>");
  EXPECT_EQ(Read(3), "Nc6");
  EXPECT_EQ(Read(4), "<none>");   // must not run on into slot 5
  EXPECT_EQ(Read(5), "<none>");   // beyond the end
  EXPECT_EQ(Read(-1), "<none>");
}

TEST_F(GameHistoryTest, WordIsCutToTheCallersBuffer) {
  WriteGameHistorySlot(0, "Qxf7#");
  char word[4];
  ASSERT_EQ(ReadGameHistorySlot(0, word, sizeof word), 1);
  EXPECT_STREQ(word, "Qxf");
}

TEST_F(GameHistoryTest, ReadsAndWritesInterleave) {
  for (int slot = 0; slot < 6; slot++) {
    char text[8];
    snprintf(text, sizeof text, "m%d", slot);
    WriteGameHistorySlot(slot, text);
    EXPECT_EQ(Read(slot), text);
    EXPECT_EQ(Read(0), "m0");
  }
  EXPECT_EQ(File().size(), 60u);
}

TEST_F(GameHistoryTest, NothingHappensWithoutAFile) {
  CloseGameFiles();
  WriteGameHistorySlot(0, "e4");
  char word[16] = "junk";
  EXPECT_EQ(ReadGameHistorySlot(0, word, sizeof word), 0);
  EXPECT_STREQ(word, "");
}

// Replays on a game block of its own, put in block 0's place.
class ReplayTest : public GameHistoryTest {
 protected:
  void SetUp() override {
    GameHistoryTest::SetUp();
    saved_block0_ = search_blocks[0];
    search_blocks[0] = game_.get();
    saved_side_ = side_to_move;
    setup_fen[0] = 0;
    // Something else than the start position, which the replay must not build on.
    side_to_move = testing_board::SetUpFen(game_.get(), "4k3/8/8/8/8/8/8/4K2R b K -");
  }
  void TearDown() override {
    search_blocks[0] = saved_block0_;
    side_to_move = saved_side_;
    GameHistoryTest::TearDown();
  }
  void Write(const std::vector<std::string>& moves) {
    for (size_t slot = 0; slot < moves.size(); slot++) WriteGameHistorySlot(int(slot), moves[slot].c_str());
  }
  // The game position must be what fen describes, with its side to move.
  void ExpectPosition(const std::string& fen) {
    auto expected = testing_board::NewBlock();
    const int side = testing_board::SetUpFen(expected.get(), fen);
    EXPECT_EQ(std::memcmp(game_->position.board, expected->position.board, 64), 0) << fen;
    EXPECT_EQ(game_->position.hash_key, expected->position.hash_key) << fen;
    EXPECT_EQ(side_to_move, side) << fen;
  }

  testing_board::BlockPtr game_ = testing_board::NewBlock();
  SearchBlock* saved_block0_ = nullptr;
  int saved_side_ = kWhite;
};

TEST_F(ReplayTest, MovesArePlayedUntilTheFirstTextThatIsNoMove) {
  Write({"e4", "e5", "Nf3", "Nc6", "Bb9", "a6", "Bb5"});
  EXPECT_EQ(ReplayGameRecord(), 1);
  ExpectPosition("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
}

// The replay also ends where the written slots end.
TEST_F(ReplayTest, PassHandsTheMoveOver) {
  Write({"e4", "pass", "d4", "Nf6"});
  EXPECT_EQ(ReplayGameRecord(), 1);
  ExpectPosition("rnbqkb1r/pppppppp/5n2/8/3PP3/8/PPP2PPP/RNBQKBNR w KQkq -");
}

TEST_F(ReplayTest, NothingHappensWithoutAFile) {
  CloseGameFiles();
  EXPECT_EQ(ReplayGameRecord(), 0);
  ExpectPosition("4k3/8/8/8/8/8/8/4K2R b K -");
}

}  // namespace
