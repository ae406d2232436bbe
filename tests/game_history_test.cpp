// The game-history file: its ten-byte slots and the replay of a game
// from them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "interface/game_history.h"
#include "interface/game_state.h"
#include "search/search_block.h"
#include "tests/fen_board.h"
#include "tests/log_dir_fixture.h"

using namespace testing_logs;

namespace {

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

// A game-history file that opens but takes no byte: the record is the
// one in memory, and the user hears of the file once.
TEST_F(GameHistoryTest, AFileThatCannotBeWrittenLosesNoMove) {
  std::fclose(game_record_file);
  game_record_file = fopen("/dev/full", "w+");
  ASSERT_NE(game_record_file, nullptr);
  snprintf(game_file_name, sizeof game_file_name, "%s", "/dev/full");
  testing::internal::CaptureStdout();
  WriteGameHistorySlot(0, "e4");
  WriteGameHistorySlot(1, "e5");
  WriteGameHistorySlot(2, "Nf3");
  WriteGameHistorySlot(1, "c5");
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(said, "ERROR.  cannot write the game-history file /dev/full (No space left on device): "
                  "the game is kept in memory only.\n");
  EXPECT_EQ(Read(0), "e4");
  EXPECT_EQ(Read(1), "c5");
  EXPECT_EQ(Read(2), "Nf3");
  EXPECT_EQ(Read(3), "<none>");

  // A file that can be written again gets the whole record.
  FILE* fresh = fopen(Path("game.002").c_str(), "w+");
  ASSERT_NE(fresh, nullptr);
  WriteGameHistorySlot(5, "a6");  // after a hole, as the file would have it
  EXPECT_EQ(CopyGameRecordTo(fresh), 1);
  std::fclose(fresh);
  const std::string copied = Slurp(Path("game.002"));
  EXPECT_EQ(copied.substr(0, 30), "       e4\n       c5\n      Nf3\n");
  EXPECT_EQ(copied.substr(50), "       a6\n");
}

// Replays on a game block of its own, put in block 0's place.
class ReplayTest : public GameHistoryTest {
 protected:
  void SetUp() override {
    GameHistoryTest::SetUp();
    saved_side_ = side_to_move;
    setup_fen[0] = 0;
    // Something else than the start position, which the replay must not build on.
    side_to_move = testing_board::SetUpFen(game_.get(), "4k3/8/8/8/8/8/8/4K2R b K -");
  }
  void TearDown() override {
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
  testing_board::GameBlockScope game_block_{game_.get()};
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
