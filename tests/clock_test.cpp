/*
 * Checks how DeductMoveTime charges a move to a side's clock. Each test sets the clock globals,
 * charges through Charge, which returns what was printed, and reads the globals back. The order
 * the tests fix is: subtract and stop at 0, add the next period when the move count runs out, then
 * add the increment.
 */
#include <gtest/gtest.h>

#include <string>

#include "interface/clock.h"
#include "base/messages.h"
#include "position/types.h"

namespace {

// The clock settings as a new game leaves them, put back afterwards.
class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    period_moves = 60;
    later_period_moves = 30;
    later_period_time = 90000;
    clock_increment = 0;
    control_kind = 0;
    for (int side : {kBlack, kWhite}) {
      clock_remaining[side] = 180000;
      moves_until_control[side] = 60;
    }
  }
  void TearDown() override { SetUp(); }

  static std::string Charge(int used, int side) {
    testing::internal::CaptureStdout();
    DeductMoveTime(used, side);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(ClockTest, ChargesTheMoverAndCountsTheMove) {
  EXPECT_EQ(Charge(1234, kWhite), "");
  EXPECT_EQ(clock_remaining[kWhite], 180000 - 1234);
  EXPECT_EQ(moves_until_control[kWhite], 59);
  EXPECT_EQ(clock_remaining[kBlack], 180000);
  EXPECT_EQ(moves_until_control[kBlack], 60);
}

TEST_F(ClockTest, ClockNeverGoesNegative) {
  struct Case {
    int clock, used, expected;
  } const cases[] = {
      {500, 501, 0},      // more than is left
      {500, 500, 0},
      {500, 499, 1},
      {-300, 10, 0},      // a clock set negative is brought to 0
      {500, -100, 500},   // a negative charge gives no time back
  };
  for (const Case& c : cases) {
    // The move count starts at 60 and drops by one per case, so the five charges never reach a
    // control that would add time.
    clock_remaining[kBlack] = c.clock;
    Charge(c.used, kBlack);
    EXPECT_EQ(clock_remaining[kBlack], c.expected) << c.clock << " - " << c.used;
  }
}

TEST_F(ClockTest, ReachingTheControlAddsTheNextPeriod) {
  moves_until_control[kWhite] = 1;
  clock_remaining[kWhite] = 1000;
  EXPECT_EQ(Charge(400, kWhite), "time control reached (white)\n");
  EXPECT_EQ(clock_remaining[kWhite], 600 + 90000);
  EXPECT_EQ(moves_until_control[kWhite], 30);

  moves_until_control[kBlack] = 1;
  EXPECT_EQ(Charge(0, kBlack), "time control reached (black)\n");
}

TEST_F(ClockTest, ControlsReachedMoveAfterMoveNeverOverflowTheClock) {
  // A control of one move in 1000 hours with the largest increment: every
  // move adds the whole period again.
  later_period_moves = 1;
  later_period_time = 360000000;
  clock_increment = 360000;
  moves_until_control[kWhite] = 1;
  clock_remaining[kWhite] = 360000000;
  // Unlimited, each round would add 360360000 and the fifth would pass the 2147483647 of a 32-bit
  // int: 360000000 + 5 * 360360000 = 2161800000. The clock has to stop at or below 1000000000.
  for (int move = 0; move < 12; ++move) Charge(0, kWhite);
  EXPECT_GT(clock_remaining[kWhite], 360000000);
  EXPECT_LE(clock_remaining[kWhite], 1000000000);
}

TEST_F(ClockTest, IncrementComesAfterTheControlsTime) {
  clock_increment = 500;
  moves_until_control[kWhite] = 1;
  clock_remaining[kWhite] = 100;
  // The clock is brought to 0 before the period is added; carrying the debt of 200 over would give
  // 90300.
  Charge(300, kWhite);  // 100 - 100, + 90000 at the control, + 500
  EXPECT_EQ(clock_remaining[kWhite], 90500);
  Charge(0, kWhite);
  EXPECT_EQ(clock_remaining[kWhite], 91000);
}

TEST_F(ClockTest, SecondaryGameInControlTurnsIntoSuddenDeath) {
  control_kind = 2;
  // The first charge leaves one move to the control and the kind unchanged; the second reaches the
  // control.
  moves_until_control[kWhite] = 2;
  Charge(10, kWhite);
  EXPECT_EQ(control_kind, 2);
  Charge(10, kWhite);
  EXPECT_EQ(control_kind, 1);
}

}  // namespace
