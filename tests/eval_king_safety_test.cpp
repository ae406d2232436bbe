// The king-safety matrix and the trojan-check watch.
#include <memory>

#include "eval_test_support.h"
#include "evaluation/king_safety.h"
#include "evaluation/weights.h"
#include "base/messages.h"
#include "search/time_control.h"

namespace {

using evaltest::EvalTest;
using evaltest::ScopedValue;

TEST(ShelterTropismMatrix, SampleEntriesWithTheDefaults) {
  FillShelterTropismPenalty();
  EXPECT_EQ(shelter_tropism_penalty[0][0], 0);
  EXPECT_EQ(shelter_tropism_penalty[0][15], 360);
  EXPECT_EQ(shelter_tropism_penalty[3][0], 37);
  EXPECT_EQ(shelter_tropism_penalty[15][0], 189);
  EXPECT_EQ(shelter_tropism_penalty[15][15], 927);
}

TEST(ShelterTropismMatrix, AShieldChangeReachesEveryRow) {
  FillShelterTropismPenalty();
  i32 before[16][16];
  std::memcpy(before, shelter_tropism_penalty, sizeof before);
  {
    ScopedValue<int> shield(shield_curve[0], 50);
    FillShelterTropismPenalty();
    for (int j = 0; j < 16; ++j) EXPECT_GT(shelter_tropism_penalty[0][j], before[0][j]) << j;
    for (int i = 1; i < 16; ++i) EXPECT_EQ(shelter_tropism_penalty[i][5], before[i][5]) << i;
  }
  for (int& v : shield_curve) v += 10;
  FillShelterTropismPenalty();
  for (int i = 0; i < 16; ++i) EXPECT_GT(shelter_tropism_penalty[i][3], before[i][3]) << i;
  for (int& v : shield_curve) v -= 10;
  FillShelterTropismPenalty();
  EXPECT_EQ(std::memcmp(before, shelter_tropism_penalty, sizeof before), 0);
}

class TrojanCheck : public EvalTest {
 protected:
  void SetUp() override {
    EvalTest::SetUp();
    table_ = std::make_unique<TransBucket[]>(4);
    trans_table = table_.get();
    trans_entries = 16;
    trans_log2 = 4;
    trans_mask = 3;
    ResetHashTables();
  }
  void TearDown() override {
    trans_table = saved_table_;
    trans_entries = saved_entries_;
    trans_log2 = saved_log2_;
    trans_mask = saved_mask_;
  }
  // Runs the check on a position, with an exact score stored for it first
  // when asked; returns what it printed.
  std::string Update(const std::string& fen, bool store_score = false) {
    Setup(fen);
    if (store_score) StoreScore();
    testing::internal::CaptureStdout();
    UpdateTrojanCheck(block_.get());
    return testing::internal::GetCapturedStdout();
  }
  // Stores an exact score for the block's position; true while it keeps it.
  void StoreScore() { StoreTransTable(block_.get(), 1, 6, 1, kBoundExact, 123, MakeMove(12, 28, kPawn)); }
  bool ScoreKept() {
    int alpha = -100;
    return ProbeTransTable(block_.get(), 1, 6, 1, &alpha, 100) == kProbeExact && alpha == 123;
  }

  std::unique_ptr<TransBucket[]> table_;
  TransBucket* saved_table_ = trans_table;
  i32 saved_entries_ = trans_entries, saved_log2_ = trans_log2;
  u32 saved_mask_ = trans_mask;
  ScopedValue<int> verbosity_{verbosity_mask, kDefaultVerbosity};
  ScopedValue<int> time_{target_time, 0};
};

const std::string kEnabled = "              trojan check enabled\n";
const std::string kClearing = "              clearing hash tables\n";
const std::string kFiftyFix = "              clearing hash tables (50 moves fix)\n";

TEST_F(TrojanCheck, StartPositionStaysQuiet) {
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  EXPECT_EQ(Update(start, true), "");
  EXPECT_EQ(trojan_watch, 0);
  EXPECT_TRUE(ScoreKept());
}

TEST_F(TrojanCheck, PatternSwitchesTheWatchAndScrubsScores) {
  // White king g1, pawn h3; black bishop g4, pawn h5, queen and rook.
  const std::string pattern = "r2qk3/8/8/7p/6b1/7P/8/6K1 w - -";
  EXPECT_EQ(Update(pattern, true), kEnabled + kClearing);
  EXPECT_EQ(trojan_watch, 1);
  EXPECT_EQ(trojan_watch_before, 1);
  EXPECT_FALSE(ScoreKept());
  // Unchanged: nothing to report.
  EXPECT_EQ(Update(pattern, true), "");
  EXPECT_TRUE(ScoreKept());
  // The pattern gone: only the clearing.
  EXPECT_EQ(Update("r2qk3/8/8/7p/8/7P/8/6K1 w - -"), kClearing);
  EXPECT_EQ(trojan_watch, 0);
}

TEST_F(TrojanCheck, EveryPatternAndItsConditions) {
  struct Case {
    const char* fen;
    int watch;
  } cases[] = {
      {"r2qk3/8/8/7p/6n1/7P/8/7K w - -", 1},   // knight, king h1
      {"r2qk3/8/8/p7/1b6/P7/8/1K6 w - -", 1},  // queen side: king b1, a3 against a5
      {"r2qk3/8/8/p7/1b6/P7/8/K7 w - -", 1},
      {"6k1/8/7p/6B1/7P/8/8/R2QK3 w - -", 1},  // white attacks the black king
      {"kr6/8/p7/1N6/P7/8/8/R2QK3 w - -", 1},
      {"3qk3/8/8/7p/6b1/7P/8/6K1 w - -", 0},   // no black rook
      {"r2qk3/8/8/7p/6b1/7P/8/5K2 w - -", 0},  // king on f1
      {"r2qk3/8/8/7p/6r1/7P/8/6K1 w - -", 0},  // a rook is no minor piece
      {"r2qk3/8/8/8/6b1/7P/7p/6K1 w - -", 0},  // black pawn not on h5
  };
  for (const Case& c : cases) {
    ResetTrojanCheck();
    Update(c.fen);
    EXPECT_EQ(trojan_watch, c.watch) << c.fen;
  }
}

TEST_F(TrojanCheck, FiftyMoveCountScrubsOnLongSearches) {
  const std::string fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 81";
  target_time = 101;
  EXPECT_EQ(Update(fen, true), kFiftyFix);
  EXPECT_FALSE(ScoreKept());
  target_time = 100;
  EXPECT_EQ(Update(fen, true), "");
  EXPECT_TRUE(ScoreKept());
  EXPECT_EQ(Update("4k3/8/8/8/8/8/4P3/4K3 w - - 80"), "");
}

TEST_F(TrojanCheck, NewGameForgetsThePreviousWatch) {
  Update("r2qk3/8/8/7p/6b1/7P/8/6K1 w - -");
  ASSERT_EQ(trojan_watch_before, 1);
  ResetTrojanCheck();
  EXPECT_EQ(trojan_watch, 0);
  EXPECT_EQ(trojan_watch_before, 0);
  // The first search of the new game has nothing to report.
  EXPECT_EQ(Update("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), "");
}

}  // namespace
