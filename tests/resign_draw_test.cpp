#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "book/learning.h"
#include "interface/alerts.h"
#include "interface/clock.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "interface/pgn_tags.h"
#include "base/messages.h"
#include "interface/resign_draw.h"
#include "interface/resign_draw_settings.h"
#include "position/board.h"
#include "position/tables.h"
#include "search/search_block.h"

namespace {

// A block holding a position given as men on squares ("Ke1 Nb1 ke8":
// upper case white, lower case black), and the decision settings as a new
// game leaves them with plenty of time on both clocks.
class ResignDrawTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    BuildMagicAttackTables();
    BuildBasicMasks();
    BuildGeometryTables();
    BuildDerivedMasks();
  }
  void SetUp() override {
    storage_ = std::make_unique<unsigned char[]>(sizeof(SearchBlock));
    block_ = ConstructSearchBlock(storage_.get());
    Place("Ke1 ke8");
    Defaults();
  }
  void TearDown() override { Defaults(); }

  static void Defaults() {
    resign_threshold = 9;
    resign_moves = 5;
    draw_offer_moves = 5;
    draw_offer_enabled = 1;
    resign_count = draw_count = 0;
    program_offered_draw = 0;
    clock_increment = 0;
    clock_remaining[0] = clock_remaining[1] = 180000;
    draw_result_score[0] = draw_result_score[1] = 0;
    moves_since_book = 10;
    side_to_move = program_colour = root_side = kWhite;
    protocol_mode = 0;
    verbosity_mask = kDefaultVerbosity;
    game_over = 0;
    game_result_value = 0;
    alarm_bell = 0;
    SetResultTag("*");
  }

  void Place(const char* men) {
    BoardState& p = block_->position;
    std::memset(p.board, 0, sizeof p.board);
    std::istringstream words(men);
    std::string word;
    while (words >> word) {
      const char* kinds = " PNBRQK";
      const char letter = word[0];
      const int kind = int(std::strchr(kinds, std::toupper(letter)) - kinds);
      const int square = SquareAt(word[2] - '1', word[1] - 'a');
      p.board[square] = i8(std::isupper(letter) ? kind : -kind);
    }
    RebuildPositionFromBoard(block_);
  }

  int Weigh(int score, std::string* printed = nullptr) {
    testing::internal::CaptureStdout();
    const int decision = WeighResignationAndDrawOffer(block_, score);
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return decision;
  }

  std::unique_ptr<unsigned char[]> storage_;
  SearchBlock* block_ = nullptr;
};

TEST_F(ResignDrawTest, MaterialThatCannotWin) {
  struct Case {
    const char* men;
    int expected;
  } const cases[] = {
      {"Ke1 ke8", kDeadDraw},
      {"Ke1 Bc1 ke8", kDeadDraw},
      {"Ke1 ke8 nb8", kDeadDraw},
      {"Ke1 Bc1 ke8 bf8", kDeadDraw},            // both bishops on dark squares
      {"Ke1 Bc1 ke8 bc8", kDrawishMaterial},     // opposite colours: a mate exists
      {"Ke1 Bc1 ke8 nb8", kDrawishMaterial},     // bishop against knight: a mate exists
      {"Ke1 Nb1 ke8 nb8", kDrawishMaterial},
      {"Ke1 Nb1 Ng1 ke8", kDrawishMaterial},     // two knights: a mate exists
      {"Ke1 ke8 nb8 ng8", kDrawishMaterial},
      {"Ke1 Bc1 Nb1 ke8", kNotDrawnByMaterial},  // bishop and knight mate by force
      {"Ke1 Ra1 ke8 bc8", kNotDrawnByMaterial},
      {"Ke1 Ra1 ke8 ra8", kNotDrawnByMaterial},
      {"Ke1 Qd1 ke8", kNotDrawnByMaterial},
      {"Ke1 Pe2 ke8", kNotDrawnByMaterial},
      {"Ke1 Bc1 Pa2 ke8 bc8", kNotDrawnByMaterial},
  };
  for (const Case& c : cases) {
    Place(c.men);
    EXPECT_EQ(DrawnByMaterial(block_, 55), c.expected) << c.men;
  }
}

TEST_F(ResignDrawTest, EqualReducedMaterialAtTheDrawScore) {
  Place("Ke1 Bc1 Bf1 ke8 bc8 bf8");
  draw_result_score[kWhite] = 1;
  EXPECT_EQ(DrawnByMaterial(block_, 1), kDrawishMaterial);
  EXPECT_EQ(DrawnByMaterial(block_, 2), kNotDrawnByMaterial);
  Place("Ke1 Bc1 Bf1 ke8 bc8 nb8");
  EXPECT_EQ(DrawnByMaterial(block_, 1), kDrawishMaterial);
  Place("Ke1 Bc1 Bf1 ke8 bc8");
  EXPECT_EQ(DrawnByMaterial(block_, 1), kNotDrawnByMaterial);
}

TEST_F(ResignDrawTest, ResignationBoundaries) {
  resign_moves = 1;
  struct Case {
    int score;
    int opponent_clock;
    int increment;
    int threshold;
    bool resigns;
  } const cases[] = {
      {-32754, 180000, 0, 9, true},   // mated within 14 plies
      {-32753, 180000, 0, 9, false},  // a mate score, but further away
      {-32468, 180000, 0, 9, false},
      {-32467, 180000, 0, 9, true},   // the lowest score that is no mate score
      {-901, 180000, 0, 9, true},
      {-900, 180000, 0, 9, false},
      {-32754, 3000, 0, 9, true},
      {-32754, 2999, 0, 9, false},    // too little time left to the opponent
      {-32754, 2500, 201, 9, true},   // unless the increment is large
      {-32754, 2500, 200, 9, false},
      {-5000, 180000, 0, 0, false},   // resignation switched off
      {-5000, 180000, 0, 50, false},
      {-5000, 180000, 0, 49, true},
  };
  for (const Case& c : cases) {
    resign_count = 0;
    game_over = 0;
    clock_remaining[kBlack] = c.opponent_clock;
    clock_increment = c.increment;
    resign_threshold = c.threshold;
    EXPECT_EQ(Weigh(c.score) == kResigned, c.resigns) << c.score << " " << c.opponent_clock << " " << c.increment;
    EXPECT_EQ(game_over == 1, c.resigns) << c.score;
  }
}

TEST_F(ResignDrawTest, ResignsAfterConsecutiveLostSearches) {
  for (int i = 0; i < 4; i++) EXPECT_EQ(Weigh(-1000), kNoDecision);
  EXPECT_EQ(Weigh(-100), kNoDecision);  // one better score starts the count again
  for (int i = 0; i < 4; i++) EXPECT_EQ(Weigh(-1000), kNoDecision);
  std::string printed;
  EXPECT_EQ(Weigh(-1000, &printed), kResigned);
  EXPECT_EQ(printed, "0-1 {White resigns}\n");
  EXPECT_STREQ(pgn_tag_text[kTagResult], "0-1");
  EXPECT_EQ(game_result_value, -300);
  EXPECT_EQ(game_over, 1);
}

TEST_F(ResignDrawTest, ResignationTextsBySideAndMode) {
  resign_moves = 1;
  program_colour = side_to_move = root_side = kBlack;
  protocol_mode = 1;
  program_offered_draw = 1;
  std::string printed;
  EXPECT_EQ(Weigh(-32760, &printed), kResigned);
  EXPECT_EQ(printed, "resign\n1-0 {Black resigns}\n");
  EXPECT_STREQ(pgn_tag_text[kTagResult], "1-0");
  EXPECT_EQ(program_offered_draw, 0);
}

TEST_F(ResignDrawTest, OffersADrawAfterConsecutiveDrawishSearches) {
  draw_result_score[kWhite] = -20;
  for (int i = 0; i < 4; i++) EXPECT_EQ(Weigh(i % 2 ? 21 : -19), kNoDecision);  // within 1 of |draw score|
  std::string printed;
  EXPECT_EQ(Weigh(20, &printed), kOfferedDraw);
  EXPECT_EQ(printed, "\nI offer a draw.\n\n");
  EXPECT_EQ(program_offered_draw, 1);
  EXPECT_EQ(draw_count, 0);
  EXPECT_EQ(Weigh(50), kNoDecision);
  EXPECT_EQ(program_offered_draw, 0);

  // A score two away from the draw score starts the count again.
  for (int i = 0; i < 4; i++) Weigh(20);
  Weigh(22);
  EXPECT_EQ(draw_count, 0);

  protocol_mode = 1;
  for (int i = 0; i < 4; i++) Weigh(20);
  EXPECT_EQ(Weigh(20, &printed), kOfferedDraw);
  EXPECT_EQ(printed, "offer draw\n");
}

TEST_F(ResignDrawTest, NoDrawOfferStraightOutOfBook) {
  moves_since_book = 3;
  for (int i = 0; i < 10; i++) EXPECT_EQ(Weigh(0), kNoDecision);
  EXPECT_EQ(draw_count, 0);
}

TEST_F(ResignDrawTest, ShortClockStopsScoreRulesButNotDrawishMaterial) {
  clock_remaining[kBlack] = 2500;  // 25 s for the opponent, no increment
  resign_moves = draw_offer_moves = 1;
  EXPECT_EQ(Weigh(-32760), kNoDecision);
  EXPECT_EQ(Weigh(0), kNoDecision);
  Place("Ke1 Nb1 ke8 nb8");
  EXPECT_EQ(Weigh(0), kOfferedDraw);
  Place("Ke1 Nb1 ke8");  // a dead draw is the game loop's claim, not an offer
  EXPECT_EQ(Weigh(0), kNoDecision);
}

TEST_F(ResignDrawTest, DrawOffersSwitchedOff) {
  draw_offer_enabled = 0;
  Place("Ke1 Nb1 ke8 nb8");
  std::string printed;
  EXPECT_EQ(Weigh(0, &printed), kNoDecision);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(program_offered_draw, 0);
}

TEST_F(ResignDrawTest, AlarmBellFollowsTheDecision) {
  alarm_bell = 7;
  resign_moves = 1;
  std::string printed;
  Weigh(-32760, &printed);
  EXPECT_EQ(printed, "\a0-1 {White resigns}\n");
  // An interface reads lines: no byte may stand in front of the result.
  protocol_mode = 1;
  game_over = 0;
  Weigh(-32760, &printed);
  protocol_mode = 0;
  EXPECT_EQ(printed, "resign\n0-1 {White resigns}\n");
}

}  // namespace
