// Book learning: the learn value from the searches after the book, the
// shares written into the records of the game's book line, once per game,
// and what a new game, a stale probe, a mate score or a read-only book
// must not do.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "book/book_select.h"
#include "book/learning.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "interface/opponent_settings.h"
#include "search/search_block.h"
#include "tests/book_fixture.h"

namespace {

TEST(Learning, ComputeLearnScoreWeighsDepthAndRatings) {
  struct Case {
    int value, depth, difference, negative, expected;
  };
  const std::vector<Case> cases = {
      {100, 15, 0, 0, 12},        // 100 * 0.025 * 5 = 12.5, truncated
      {100, 10, 0, 0, 0},         // no deeper than 10 plies: nothing
      {100, 11, 0, 0, 2},         // 0.025 * 1
      {100, 28, 0, 0, 45},        // f = 18
      {100, 40, 0, 0, 47},        // f = 19 from depth 29 on
      {-100, 15, 0, 1, -50},      // a loss: 0.1 * 5
      {100, 15, 1000, 0, 0},      // a win against a much weaker opponent
      {-100, 15, 1000, 1, -175},  // a loss against one: 0.35 * 5
      {100, 15, -1000, 0, 125},   // a win against a much stronger one
      {100, 15, 250, 0, 6},       // 250 / 200 + 5 = 6: 0.012 * 5 = 0.06
      {100, 15, -250, 0, 25},     // -250 / 200 + 5 = 4: 0.05 * 5 = 0.25
      {32766, 15, 0, 0, 75},      // a mate counts as 600
      {-32766, 15, 0, 1, -300},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComputeLearnScore(c.value, c.depth, c.difference, c.negative), c.expected)
        << c.value << " at depth " << c.depth << ", difference " << c.difference;
}

class LearningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_book = opening_book;
    saved_verbosity = verbosity_mask;
    verbosity_mask = 0;
    learning_enabled = 1;
    game_result_value = 0;
    engine_elo = opponent_elo = 2500;
    ClearBookLine();
  }
  void TearDown() override {
    if (opening_book) std::fclose(opening_book);
    opening_book = saved_book;
    verbosity_mask = saved_verbosity;
    learning_enabled = 1;
    game_result_value = 0;
    moves_since_book = 0;
    last_turn_from_book = 0;
    ClearBookLine();
  }

  // Ten searches after the book, then the eleventh.
  int Learn(const std::vector<int>& scores, const std::vector<int>& depths, int last_depth) {
    game_result_value = 0;
    for (int k = 1; k <= 10; ++k) {
      moves_since_book = k;
      LearnBook(scores[size_t(k - 1)], depths[size_t(k - 1)]);
    }
    moves_since_book = 11;
    LearnBook(0, last_depth);
    return game_result_value;
  }

  void OpenBook(const std::vector<BookFileRecord>& records, const char* mode = "rb+") {
    book_fixture::WriteBook(dir.File("book.bin"), records);
    opening_book = std::fopen(dir.File("book.bin").c_str(), mode);
    ASSERT_NE(opening_book, nullptr);
  }
  // The file offset of the cluster holding key.
  long ClusterOf(u64 key) {
    long offset = 0;
    ReadBookCluster(opening_book, key, &offset);
    return offset;
  }
  float LearnedAfter(u64 key) {
    std::fflush(opening_book);
    return book_fixture::ReadBook(dir.File("book.bin")).records.at(key).learn_score;
  }
  // A book move of the game, as the game loop records it.
  void BookMove(u64 key, int alternatives) {
    book_bucket_offset = ClusterOf(key);
    book_move_key = key;
    book_candidate_count = alternatives;
    last_turn_from_book = 1;
    RecordBookLineEntry();
  }

  book_fixture::TempDir dir;
  FILE* saved_book = nullptr;
  int saved_verbosity = 0;
};

TEST_F(LearningTest, TheTrendOfTheSearchesChoosesTheValue) {
  std::vector<BookFileRecord> none;
  OpenBook(none);
  struct Case {
    const char* name;
    std::vector<int> scores, depths;
    int last_depth, expected;
  };
  const std::vector<int> d15(10, 15), d10(10, 10);
  const std::vector<Case> cases = {
      {"rising: the best came after the worst", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, d15, 15, 12},
      {"rising at depth 10 learns nothing", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, d10, 10, 0},
      // The deepest search that scored best sets the depth: 20 gives f 10.
      {"rising, deepest of the best", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
       {15, 15, 15, 15, 15, 15, 15, 15, 15, 20}, 12, 25},
      {"falling: the worst came last", {-10, -20, -30, -40, -50, -60, -70, -80, -90, -100}, d15, 15, -50},
      // The best before the worst: the game went downhill.
      {"up, then down", {50, -50, 60, -60, 0, 0, 0, 0, 0, 0}, d15, 15, -30},
      {"down, then up", {-50, 50, -60, 60, 0, 0, 0, 0, 0, 0}, d15, 15, 7},
      {"level", std::vector<int>(10, 40), d15, 15, 5},
  };
  for (const Case& c : cases) EXPECT_EQ(Learn(c.scores, c.depths, c.last_depth), c.expected) << c.name;

  // A value from the game's end is never replaced by the searches.
  game_result_value = 300;
  moves_since_book = 11;
  LearnBook(100, 20);
  EXPECT_EQ(game_result_value, 300);
}

TEST_F(LearningTest, WritesRisingSharesIntoTheBookLineOncePerGame) {
  const u64 keys[4] = {0x0002000000000001ull, 0x0004000000000002ull, 0x0006000000000003ull, 0x0008000000000004ull};
  OpenBook({{keys[0], 0xa0000003, 0}, {keys[1], 0xa0000002, 4.0f}, {keys[2], 0xa0000001, 0}, {keys[3], 0xa0000001, 0}});
  BookMove(keys[0], 3);
  BookMove(keys[1], 1);   // no choice there: its share is its predecessor's
  BookMove(keys[2], 2);
  BookMove(keys[3], 4);
  // Searched moves leave the probe's last values behind: they are no
  // book moves and must not join the line.
  last_turn_from_book = 0;
  RecordBookLineEntry();
  RecordBookLineEntry();
  ASSERT_EQ(book_line_length, 4);

  game_result_value = 300;
  WriteBookLearning();
  EXPECT_EQ(LearnedAfter(keys[0]), 1.0f);
  EXPECT_EQ(LearnedAfter(keys[1]), (1.0f + 4.0f) * 0.5f);   // averaged with the old value
  EXPECT_EQ(LearnedAfter(keys[2]), 2.0f);
  EXPECT_EQ(LearnedAfter(keys[3]), 3.0f);
  EXPECT_EQ(learning_enabled, 0);

  // A second write in the same game does nothing.
  game_result_value = -300;
  WriteBookLearning();
  EXPECT_EQ(LearnedAfter(keys[3]), 3.0f);
}

TEST_F(LearningTest, ANewGameLearnsOnlyItsOwnBookMoves) {
  const u64 keys[2] = {0x0002000000000001ull, 0x0004000000000002ull};
  OpenBook({{keys[0], 0xa0000003, 0}, {keys[1], 0xa0000002, 0}});
  BookMove(keys[0], 2);
  BookMove(keys[1], 2);
  // The next game plays one book move only.
  ClearBookLine();
  learning_enabled = 1;
  BookMove(keys[1], 2);
  game_result_value = 100;
  WriteBookLearning();
  EXPECT_EQ(LearnedAfter(keys[0]), 0.0f);
  EXPECT_EQ(LearnedAfter(keys[1]), 1.0f);
}

TEST_F(LearningTest, AMateScoreLearnsNoMoreThanTheLimit) {
  const u64 key = 0x0002000000000001ull;
  OpenBook({{key, 0xa0000003, 0}});
  BookMove(key, 2);
  game_result_value = 32766;
  WriteBookLearning();
  EXPECT_EQ(LearnedAfter(key), 6.0f);
}

TEST_F(LearningTest, AReadOnlyBookLosesNothing) {
  const u64 key = 0x0002000000000001ull;
  OpenBook({{key, 0xa0000003, 0.5f}}, "rb");
  const std::string before = book_fixture::ReadBytes(dir.File("book.bin"));
  BookMove(key, 2);
  game_result_value = 300;
  verbosity_mask = kShowGeneral;
  testing::internal::CaptureStdout();
  WriteBookLearning();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("unable to write book learning"), std::string::npos) << printed;
  EXPECT_EQ(book_fixture::ReadBytes(dir.File("book.bin")), before);
  // Without a book nothing happens at all.
  std::fclose(opening_book);
  opening_book = nullptr;
  learning_enabled = 1;
  WriteBookLearning();
  EXPECT_EQ(learning_enabled, 1);
}

}  // namespace
