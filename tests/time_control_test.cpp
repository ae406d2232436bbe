/*
 * Checks how long a search may think and when a running search has to stop, by loading the
 * engine's global variables, calling the real function and comparing what comes back. One fixture
 * drives ComputeTimeLimit and reads its answer from target_time and move_time_ceiling; the other
 * drives ShouldStopOnTime, whose answer is its return value. Both follow the same path: a plain
 * struct of defaults, a few edited fields, Apply to copy it into the globals, then the call. Since
 * those globals outlive a test, each TearDown puts back neutral values. Times are in centiseconds,
 * so 1500 is 15 seconds.
 */
#include "search/time_control.h"

#include <gtest/gtest.h>

#include <string>

#include "book/book_select.h"
#include "book/learning.h"
#include "interface/clock.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "base/wall_clock.h"
#include "tests/fen_board.h"

namespace {

// Every input of the time rule, with neutral defaults: white to move,
// equal clocks, no allowance, no usage or timebook changes, out of book.
struct TimeSetup {
  // 0 plays a number of moves in a period and 1 is sudden death, as the tests below use them. The
  // defaults are exactly on pace: 60000 for 40 moves is 1500 a move, with no surplus.
  int kind = 0;
  int clock = 60000;
  // Any negative value copies our clock, so an opponent whose clock has run below zero can only be
  // set up by giving both sides the same negative clock.
  int opponent_clock = -1;   // -1: the same as ours
  int moves_to_control = 40;
  int increment = 0;
  int allowance = 0;
  int ponder = 1;
  int material = 40;         // non-pawn material of both sides, pawn units
  int period_count = 40;
  int period = 60000;
  int later_count = 20;
  int later_period = 30000;
  int move_number = 1;
  // Centiseconds ahead of the average pace that are tolerated before the target may rise above the
  // average move.
  int surplus_limit = 0;
  int fixed = 0;
  int usage = 0;
  int timebook_pct = 0;
  int timebook_span = 0;
  // Ten keeps the defaults clear of the first move out of book, where a value of 1 raises the
  // sudden death target by a fifth.
  int out_of_book = 10;
  int tournament = 0;
  int engine_opponent = 0;
  int book_search = 0;
};

// A copy of the two globals, taken right after the call so that a later call can't change it. The
// ceiling may be below the target: a clock of 900 with an increment of 500 gives 500 and 450.
struct Limits {
  int target;
  int ceiling;
};

struct Row {
  const char* name;
  TimeSetup setup;
  int target;
  int ceiling;
};

class TimeLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the mask at zero the time line stays out of the test output. Tests that check the text
    // switch it on themselves.
    saved_verbosity_ = verbosity_mask;
    verbosity_mask = 0;
  }
  void TearDown() override {
    verbosity_mask = saved_verbosity_;
    // This has to come before the assignments below. Apply also writes the clocks, the move counts
    // and moves_since_book, and would overwrite the resting values if it ran last.
    Apply(TimeSetup{});
    period_moves = 60;
    period_time = 180000;
    clock_remaining[0] = clock_remaining[1] = 180000;
    moves_until_control[0] = moves_until_control[1] = 60;
    later_period_moves = 30;
    later_period_time = 90000;
    // Apply sets inputs only, so the two results of the last computation have to be reset by hand.
    target_time = 100;
    move_time_ceiling = 0;
    moves_since_book = 0;
  }

  void Apply(const TimeSetup& s) {
    // The side to move at the root decides whose clock counts as ours, so white has to be set for
    // s.clock to be that one.
    root_side = kWhite;
    control_kind = s.kind;
    clock_remaining[kWhite] = s.clock;
    clock_remaining[kBlack] = s.opponent_clock < 0 ? s.clock : s.opponent_clock;
    moves_until_control[kWhite] = moves_until_control[kBlack] = s.moves_to_control;
    clock_increment = s.increment;
    operator_allowance = s.allowance;
    ponder_allowed = s.ponder;
    // The total is split over both sides, with the odd unit going to black, so the sum stays
    // exact: 41 becomes 20 and 21. Each half has to fit in a u8.
    block_->position.piece_tally[kWhite][0] = u8(s.material / 2);
    block_->position.piece_tally[kBlack][0] = u8(s.material - s.material / 2);
    period_moves = s.period_count;
    period_time = s.period;
    later_period_moves = s.later_count;
    later_period_time = s.later_period;
    game_move_number = s.move_number;
    time_surplus_limit = s.surplus_limit;
    fixed_move_time = s.fixed;
    time_usage_pct = s.usage;
    timebook_factor = s.timebook_pct;
    timebook_moves = s.timebook_span;
    moves_since_book = s.out_of_book;
    tournament_play = s.tournament;
    opponent_is_engine = s.engine_opponent;
    book_search_active = s.book_search;
    // Cleared on each call, so a test that wants the easy move mark must set it after Apply and
    // call ComputeTimeLimit itself.
    standout_move = 0;
  }

  Limits Compute(const TimeSetup& s, int search_type = kSearchForMove) {
    Apply(s);
    ComputeTimeLimit(block_.get(), search_type);
    return {target_time, move_time_ceiling};
  }

  // N is deduced from the array, so rows can be added without keeping a count. EXPECT rather than
  // ASSERT lets the remaining rows run after a failure, and the row name tells which one failed.
  template <int N>
  void ExpectRows(const Row (&rows)[N]) {
    for (const Row& row : rows) {
      const Limits got = Compute(row.setup);
      EXPECT_EQ(got.target, row.target) << row.name;
      EXPECT_EQ(got.ceiling, row.ceiling) << row.name;
    }
  }

  testing_board::BlockPtr block_ = testing_board::NewBlock();
  int saved_verbosity_ = 0;
};

// Sudden death is expressed as 1000 moves to go, a number no game reaches. The expected targets
// show that the divisor comes from the material instead, such as 29 for 40 units.
TimeSetup SuddenDeath(int clock, int increment = 0) {
  TimeSetup s;
  s.kind = 1;
  s.clock = clock;
  s.increment = increment;
  s.moves_to_control = 1000;
  s.period_count = 1000;
  return s;
}

TEST_F(TimeLimit, SuddenDeath) {
  TimeSetup no_ponder = SuddenDeath(29000);
  // Without pondering the divisor grows from 29 to 35: 29000 / 35 is 828, and six times that is
  // 4968.
  no_ponder.ponder = 0;
  TimeSetup bare = SuddenDeath(20000);
  bare.material = 0;
  TimeSetup full = SuddenDeath(34000);
  full.material = 78;
  // With an increment the target is 30000 / 23 + 500 = 1804 and the ceiling 30000 / 4 + 1804 =
  // 9304. One move out of book the target becomes 1804 * 1.2 = 2164, and the ceiling moves up with
  // it to 9664.
  TimeSetup just_out_of_book = SuddenDeath(30000, 500);
  just_out_of_book.out_of_book = 1;
  const Row rows[] = {
      // moves to go 27 with 40 units: the clock over 29, the ceiling six targets
      {"no increment, pondering", SuddenDeath(29000), 1000, 6000},
      {"no increment, no pondering", no_ponder, 828, 4968},
      {"few pieces: 18 moves to go", bare, 1000, 6000},
      {"many pieces: at most 32 moves to go", full, 1000, 6000},
      {"increment", SuddenDeath(30000, 500), 1804, 9304},
      {"increment, first move out of book", just_out_of_book, 2164, 9664},
      {"clock within 5 s of the increment", SuddenDeath(900, 500), 500, 450},
      {"clock within 2.5 s of the increment", SuddenDeath(700, 500), 250, 350},
      {"at least half a second stays on the clock", SuddenDeath(80, 100), 30, 40},
  };
  // In the last three rows the ceiling is half the clock: 450 of 900, 350 of 700 and 40 of 80. The
  // 30 in the last row is 80 less the 50 that must stay on the clock.
  ExpectRows(rows);
}

TEST_F(TimeLimit, MovesInTime) {
  TimeSetup on_pace;   // 40 moves in 10 minutes, nothing used yet
  TimeSetup ahead;
  ahead.moves_to_control = 20;
  ahead.clock = 50000;
  // At 1500 a move, 20 moves need 30000, so a clock of 50000 is 20000 ahead. That is past this
  // limit of 6000 but below the 30000 used next, which is what separates the two rows.
  ahead.surplus_limit = 6000;
  TimeSetup ahead_below_limit = ahead;
  ahead_below_limit.surplus_limit = 30000;
  TimeSetup later;
  // Move 45 is past the first 40, so the average comes from the later period: 30000 / 20 = 1500.
  // The clock allows 40000 / 15 = 2666, which is under twice that average and is used as it is.
  later.move_number = 45;
  later.moves_to_control = 15;
  later.clock = 40000;
  TimeSetup usage = on_pace;
  usage.usage = 20;
  TimeSetup timebook = on_pace;
  timebook.timebook_pct = 100;
  timebook.timebook_span = 10;
  timebook.out_of_book = 0;
  const Row rows[] = {
      {"on pace", on_pace, 1500, 9000},
      // a surplus past its limit allows twice the average move
      {"surplus past the limit", ahead, 2500, 15000},
      {"surplus below the limit", ahead_below_limit, 1500, 9000},
      {"later period", later, 2666, 15996},
      // usage and timebook scale the target after the ceiling is set
      {"usage +20%", usage, 1800, 9000},
      {"timebook", timebook, 3150, 9000},
  };
  ExpectRows(rows);
}

TEST_F(TimeLimit, MovesInTimeNeverPassesThreeAverageMoves) {
  TimeSetup s;
  s.clock = 600000;   // far ahead of the control
  s.surplus_limit = 1;
  // Twice the average move is 3000, and 50 percent more already makes 4500. The timebook would
  // push it further, so the expected 4500 shows that the cap holds after both adjustments.
  s.usage = 50;
  s.timebook_pct = 100;
  s.timebook_span = 10;
  s.out_of_book = 0;
  EXPECT_EQ(Compute(s).target, 60000 * 3 / 40);
}

TEST_F(TimeLimit, FixedTimeAndShortSearches) {
  TimeSetup fixed;
  fixed.fixed = 500;
  EXPECT_EQ(Compute(fixed).target, 500);
  EXPECT_EQ(Compute(fixed).ceiling, 500);
  // The same fixed time has to win in sudden death too, whatever the clock says.
  fixed.kind = 1;
  EXPECT_EQ(Compute(fixed).target, 500);

  // The same setup gives 1500 and 9000 for a normal search. Picking a move to ponder on gets a
  // tenth of that target, and a ceiling of three times the short target. A book search gets the
  // same pair.
  const Limits pick = Compute(TimeSetup{}, kSearchPonderPick);
  EXPECT_EQ(pick.target, 150);
  EXPECT_EQ(pick.ceiling, 450);
  TimeSetup book;
  book.book_search = 1;
  EXPECT_EQ(Compute(book).target, 150);
  EXPECT_EQ(Compute(book).ceiling, 450);
}

TEST_F(TimeLimit, TinyTargetBecomesOneAndClearsUsage) {
  TimeSetup s;
  s.fixed = 1;
  s.usage = 10;
  EXPECT_EQ(Compute(s).target, 1);
  // ComputeTimeLimit writes this global back, so a usage setting does not survive a target this
  // small. Apply sets it again before the next computation.
  EXPECT_EQ(time_usage_pct, 0);
}

// Our clock is 60000 throughout, so each opponent clock is one centisecond past a ratio: 120001 is
// just over 2.0. The plain target of 1500 is divided by 3, 6, 12 and so on, rounding down, as in
// 1500 / 96 = 15. The ceiling stays at 9000.
TEST_F(TimeLimit, BehindOnTime) {
  struct Case {
    int opponent_clock;
    int target;
    const char* message;
  } cases[] = {
      {90000, 1500, ""},   // exactly 1.5 times ours is not behind
      {90001, 500, "Tamrik is behind  1.5 on time, reducing by 1/3.\n"},
      {120001, 250, "Tamrik is behind  2.0 on time, reducing by 1/6.\n"},
      {240001, 125, "Tamrik is behind  4.0 on time, reducing by 1/12.\n"},
      {480001, 62, "Tamrik is behind  8.0 on time, reducing by 1/24.\n"},
      {960001, 31, "Tamrik is behind 16.0 on time, reducing by 1/48.\n"},
      {1920001, 15, "Tamrik is behind 32.0 on time, reducing by 1/96.\n"},
  };
  verbosity_mask = kShowGeneral;
  for (const Case& c : cases) {
    TimeSetup s;
    s.opponent_clock = c.opponent_clock;
    testing::internal::CaptureStdout();
    const Limits got = Compute(s);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(got.target, c.target) << c.opponent_clock;
    EXPECT_EQ(got.ceiling, 9000) << c.opponent_clock;
    // The time line is printed under the same mask, so the output is cut where that line begins.
    // In the first case it begins at once, which leaves the empty string.
    EXPECT_EQ(out.substr(0, out.find("              time")), c.message) << c.opponent_clock;
  }

  verbosity_mask = 0;
  // Against an engine or in tournament play nobody is hurried.
  TimeSetup engine;
  // This is the most lopsided clock of the table above, so an unchanged 1500 shows that the
  // reduction is skipped altogether.
  engine.opponent_clock = 1920001;
  engine.engine_opponent = 1;
  EXPECT_EQ(Compute(engine).target, 1500);
  TimeSetup tournament = engine;
  tournament.engine_opponent = 0;
  tournament.tournament = 1;
  EXPECT_EQ(Compute(tournament).target, 1500);
}

// The plain target is the clock over 29: 2500 gives 86, halved to 43, and 1500 gives 51, quartered
// to 12. The ceiling is six times the target before the cut, so 86 still gives 516. An equal
// opponent clock leaves the target alone.
TEST_F(TimeLimit, LowClockWithoutIncrement) {
  struct Case {
    int clock;
    int opponent_clock;
    int target;
    int ceiling;
  } cases[] = {
      {2500, 3000, 43, 516},   // halved
      {1500, 2000, 12, 306},   // quartered
      {900, 1000, 1, 186},     // below ten seconds: almost nothing
      {2500, 2500, 86, 516},   // the opponent is no better off
  };
  for (const Case& c : cases) {
    TimeSetup s = SuddenDeath(c.clock);
    s.opponent_clock = c.opponent_clock;
    const Limits got = Compute(s);
    EXPECT_EQ(got.target, c.target) << c.clock;
    EXPECT_EQ(got.ceiling, c.ceiling) << c.clock;
  }
}

TEST_F(TimeLimit, TimeLine) {
  verbosity_mask = kShowGeneral;
  TimeSetup s;
  // The line shows the target after usage, 1500 less 10 percent or 13.50 seconds, then the ceiling
  // as minutes and seconds: 9000 is 1:30. The last bracket is the usage itself.
  s.usage = -10;
  testing::internal::CaptureStdout();
  Compute(s);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "              time surplus   0.00  time limit 13.50 (+0.00) (1:30)/(-10)\n");

  testing::internal::CaptureStdout();
  Apply(SuddenDeath(29000));
  // Set between Apply and the call because Apply clears it, which is why Compute isn't used here.
  standout_move = 1;
  ComputeTimeLimit(block_.get(), kSearchForMove);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "              time limit 10.00 (+0.00) (1:00) [easy move]\n");

  testing::internal::CaptureStdout();
  Compute(s, kSearchPonderPick);
  // The short search for a ponder move prints no time line, even with the mask still on.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A large allowance used to be reserved for every one of the 1000 moves
// sudden death counts down from, which left negative limits.
TEST_F(TimeLimit, OperatorAllowanceNeverMakesALimitNegative) {
  TimeSetup s = SuddenDeath(30000, 300);
  // An allowance of 100 for 27 moves holds back 2700 of the 30000, which leaves the 27300 used
  // below.
  s.allowance = 100;
  Limits got = Compute(s);
  EXPECT_EQ(got.target, 27300 / 23 + 300);   // one second kept back for each of 27 moves
  EXPECT_EQ(got.ceiling, 27300 / 4 + got.target);

  // When the allowance would eat the whole clock, both limits fall back to the increment. Without
  // an increment they fall back to the clock over 29, which is 1034.
  s.allowance = 100000;   // more than the whole clock
  got = Compute(s);
  EXPECT_EQ(got.target, 300);
  EXPECT_EQ(got.ceiling, 300);
  s.increment = 0;
  got = Compute(s);
  EXPECT_EQ(got.target, 30000 / 29);
  EXPECT_EQ(got.ceiling, got.target);

  TimeSetup moves_in_time;
  // Forty moves at 10000 each come to 400000 against a clock of 60000, so both limits drop to a
  // small positive value.
  moves_in_time.allowance = 10000;
  got = Compute(moves_in_time);
  EXPECT_EQ(got.target, 5);
  EXPECT_EQ(got.ceiling, 5);
}

// Controls typed with no moves, or clocks run below zero, must give
// usable limits instead of a division by zero.
TEST_F(TimeLimit, SurvivesEveryTypedControl) {
  // All 576 combinations are tried, because a zero divisor may come from the period, the moves
  // left or the two together.
  const int kinds[] = {0, 1, 2};
  const int move_counts[] = {0, -3, 1};
  const int to_control[] = {0, -5, 1, 1000};
  const int increments[] = {0, 500};
  const int allowances[] = {0, 100};
  const int clocks[] = {0, 100, 60000, -500};
  for (int kind : kinds)
    for (int moves : move_counts)
      for (int left : to_control)
        for (int increment : increments)
          for (int allowance : allowances)
            for (int clock : clocks) {
              TimeSetup s;
              s.kind = kind;
              s.period_count = s.later_count = moves;
              s.moves_to_control = left;
              s.increment = increment;
              s.allowance = allowance;
              s.clock = clock;
              const Limits got = Compute(s);
              EXPECT_GE(got.target, 1);
              // With a clock below zero only the target is checked: it must be at least 1 for
              // every combination, while nothing is required of the ceiling.
              if (clock >= 0) {
                EXPECT_GE(got.ceiling, 0) << kind << ' ' << moves << ' ' << left << ' ' << clock;
              }
            }
}

}  // namespace

namespace {

// One moment of a running search as the stop test sees it.
struct Moment {
  // The defaults describe a search that is in no trouble: iteration 5, two of 20 moves out, and a
  // score of 60 against 50 from the completed iteration. Each case changes only what it is about.
  int elapsed = 0;
  int iteration = 5;
  // Apply marks this many entries from the front of the root list, so 1 means that the first move
  // is still being searched.
  int handed_out = 2;        // root moves handed out so far
  int candidates = 20;
  int root = 60;             // root_score
  int completed = 50;        // completed_score
  int low = -100;            // window_low
  u32 first_flags = 0;       // flags of root entry 0 besides the handed-out bit
  int target = 1000;
  int ceiling = 20000;
  int clock = 100000;
  int fixed = 0;
  int easy = 0;
  int pondering = 0;
  int analysing = 0;
  int annotate = 0;
  int book = 0;
  int nodes = 0;
  int limit = 0;
};

class StopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_verbosity_ = verbosity_mask;
    verbosity_mask = 0;
  }
  void TearDown() override {
    verbosity_mask = saved_verbosity_;
    // Runs before the resets below for the same reason as in the other fixture: Apply would put
    // back a root list of 20 moves and iteration 5.
    Apply(Moment{});
    root_candidate_count = 0;
    current_iteration = 0;
    node_limit = 0;
    target_time = 100;
    move_time_ceiling = 0;
    clock_remaining[0] = clock_remaining[1] = 180000;
    root_score = completed_score = window_low = 0;
    root_side = kWhite;
  }

  void Apply(const Moment& m) {
    root_side = kWhite;
    current_iteration = m.iteration;
    root_candidate_count = m.candidates;
    for (int i = 0; i < m.candidates; ++i) root_candidates[i].search_flags = i < m.handed_out ? kRootHandedOut : 0;
    // Added after the loop, which assigns the flags of each entry and would wipe these bits if it
    // came later.
    root_candidates[0].search_flags |= m.first_flags;
    root_score = m.root;
    completed_score = m.completed;
    window_low = m.low;
    target_time = m.target;
    move_time_ceiling = m.ceiling;
    clock_remaining[kWhite] = m.clock;
    fixed_move_time = m.fixed;
    standout_move = m.easy;
    ponder_active = m.pondering;
    analysis_loop_active = m.analysing;
    annotating = m.annotate;
    book_search_active = m.book;
    block_->node_count = u64(m.nodes);
    node_limit = m.limit;
    // Far beyond any elapsed time used here, so no progress line comes due unless a test lowers
    // it.
    next_progress_time = 1 << 30;
    // The start is placed in the past, so a search seems to have run for m.elapsed already. The
    // subtraction is unsigned because it may wrap. Real time keeps running after this line, which
    // is why the cases stay well short of a limit when they expect no stop, such as 1900 against
    // 2000.
    search_started_at = int(u32(WallClockCentiseconds()) - u32(m.elapsed));
  }

  int Stop(const Moment& m, int stop_ok) {
    Apply(m);
    return ShouldStopOnTime(block_.get(), stop_ok);
  }

  testing_board::BlockPtr block_ = testing_board::NewBlock();
  int saved_verbosity_ = 0;
};

// The two answers differ where stopping is fine once a root move is finished but not in the middle
// of one. A holding score past the target gives 1 and 0.
struct StopCase {
  const char* name;
  Moment moment;
  int between_moves;   // ShouldStopOnTime(block, 1)
  int inside_tree;     // ShouldStopOnTime(block, 0)
};

// Lets a table row name just the fields it changes, starting from a fresh default Moment each
// time.
template <typename Edit>
Moment With(Edit edit) {
  Moment m;
  edit(m);
  return m;
}

TEST_F(StopTest, Rules) {
  // A drop is the completed score of 50 less the root score. A root of 20 is 30 down and waits for
  // four times the target, 4000; a root of -10 is 60 down and waits for 8000. A first move that
  // failed low waits as long even at 60. The ceiling and a fixed time override this and stop even
  // at -500.
  const StopCase cases[] = {
      {"node limit reached", With([](Moment& m) { m.iteration = 1; m.nodes = 1000; m.limit = 1000; }), 1, 1},
      {"node limit not reached", With([](Moment& m) { m.nodes = 999; m.limit = 1000; }), 0, 0},
      {"single move after iteration 4", With([](Moment& m) { m.candidates = 1; m.handed_out = 1; }), 1, 1},
      {"single move in iteration 4", With([](Moment& m) { m.candidates = 1; m.handed_out = 1; m.iteration = 4; }), 0, 0},
      {"single move while pondering", With([](Moment& m) { m.candidates = 1; m.handed_out = 1; m.pondering = 1; }), 0, 0},
      {"single move while annotating", With([](Moment& m) { m.candidates = 1; m.handed_out = 1; m.annotate = 1; }), 0, 0},
      {"single move in a book search", With([](Moment& m) { m.candidates = 1; m.handed_out = 1; m.book = 1; }), 0, 0},
      {"first two iterations: not at eight times the target", With([](Moment& m) { m.iteration = 2; m.elapsed = 800; m.ceiling = 2000; }), 0, 0},
      {"first two iterations: past the ceiling", With([](Moment& m) { m.iteration = 2; m.elapsed = 2100; m.ceiling = 2000; }), 1, 1},
      {"root list building: past the ceiling", With([](Moment& m) { m.iteration = 0; m.elapsed = 2100; m.ceiling = 2000; }), 1, 1},
      {"first two iterations: pondering has no limit", With([](Moment& m) { m.iteration = 1; m.elapsed = 30000; m.pondering = 1; }), 0, 0},
      {"pondering has no time limit", With([](Moment& m) { m.pondering = 1; m.elapsed = 30000; }), 0, 0},
      {"analysis has no time limit", With([](Moment& m) { m.analysing = 1; m.elapsed = 30000; }), 0, 0},
      {"past the ceiling", With([](Moment& m) { m.elapsed = 2100; m.ceiling = 2000; m.root = -500; m.first_flags = kRootFailLow1; }), 1, 1},
      {"easy move after 36% of the target", With([](Moment& m) { m.easy = 1; m.elapsed = 400; }), 1, 1},
      {"easy move before 36% of the target", With([](Moment& m) { m.easy = 1; m.elapsed = 300; }), 0, 0},
      {"easy move ignored with fixed time", With([](Moment& m) { m.easy = 1; m.fixed = 1000; m.elapsed = 400; }), 0, 0},
      {"fixed time reached", With([](Moment& m) { m.fixed = 1000; m.elapsed = 1010; m.root = -500; }), 1, 1},
      {"before the target", With([](Moment& m) { m.elapsed = 900; }), 0, 0},
      {"first move not beaten yet", With([](Moment& m) { m.elapsed = 1100; m.handed_out = 1; m.root = m.low; }), 1, 1},
      {"score holding: only between moves", With([](Moment& m) { m.elapsed = 1100; }), 1, 0},
      {"one move out: the tree may stop", With([](Moment& m) { m.elapsed = 1100; m.handed_out = 1; }), 1, 1},
      {"25 down, within twice the target", With([](Moment& m) { m.elapsed = 1900; m.root = 30; }), 0, 0},
      {"25 down, past twice the target", With([](Moment& m) { m.elapsed = 2100; m.root = 30; }), 1, 0},
      {"25 down, clock nearly gone", With([](Moment& m) { m.elapsed = 1100; m.root = 30; m.clock = 1500; }), 1, 0},
      {"30 down, within four times the target", With([](Moment& m) { m.elapsed = 3900; m.root = 20; }), 0, 0},
      {"30 down, past four times the target", With([](Moment& m) { m.elapsed = 4100; m.root = 20; }), 1, 0},
      {"50 down, clock nearly gone", With([](Moment& m) { m.elapsed = 1100; m.root = 0; m.clock = 1400; }), 1, 0},
      {"falling, within eight times the target", With([](Moment& m) { m.elapsed = 7900; m.root = -10; }), 0, 0},
      {"falling, past eight times the target", With([](Moment& m) { m.elapsed = 8100; m.root = -10; }), 1, 1},
      {"falling, clock nearly gone", With([](Moment& m) { m.elapsed = 1100; m.root = -10; m.clock = 1300; }), 1, 1},
      {"first move failed low", With([](Moment& m) { m.elapsed = 7900; m.first_flags = kRootFailLow1; }), 0, 0},
      {"first move failed low, past eight times", With([](Moment& m) { m.elapsed = 8100; m.first_flags = kRootFailLow2; }), 1, 1},
  };
  for (const StopCase& c : cases) {
    // Stop applies the moment again for each question, so both start from the same flags and a
    // fresh start time.
    EXPECT_EQ(Stop(c.moment, 1), c.between_moves) << c.name;
    EXPECT_EQ(Stop(c.moment, 0), c.inside_tree) << c.name;
  }
}

TEST_F(StopTest, ProgressLine) {
  Moment m;
  m.elapsed = 1600;
  m.nodes = 300000;
  // At 1600 the target of 1000 is already past. Pondering has no time limit, so the call can print
  // its line and still answer 0.
  m.pondering = 1;
  Apply(m);
  // This and the settings below have to follow Apply, which pushes the next line far away and sets
  // white to move. Black to move is what gives the dots in "12. ...".
  next_progress_time = 1500;
  verbosity_mask = kShowMoves | kShowMoveNumbers;
  root_side = kBlack;
  game_move_number = 12;
  search_speed = 1500000;
  snprintf(block_->move_number_text, sizeof block_->move_number_text, "2/20");
  snprintf(block_->current_move_text, sizeof block_->current_move_text, "Nf3     ");
  testing::internal::CaptureStdout();
  EXPECT_EQ(ShouldStopOnTime(block_.get(), 0), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string prefix = "                5    16.0";
  const std::string suffix = "   2/20?  12. ... Nf3     (1.5Mnps)             \r";
  // ASSERT ends the test here if the text is too short. Otherwise the unsigned subtraction below
  // would wrap and substr would throw. Whatever is printed between the prefix and the suffix is
  // left unchecked.
  ASSERT_GE(out.size(), prefix.size() + suffix.size());
  EXPECT_EQ(out.substr(0, prefix.size()), prefix);
  EXPECT_EQ(out.substr(out.size() - suffix.size()), suffix);
  // The due time moves on by 1500 from the old due time, not from the 1600 elapsed, so the lines
  // keep an even rhythm.
  EXPECT_EQ(next_progress_time, 3000);

  // Nothing again until the next 15 seconds have passed.
  testing::internal::CaptureStdout();
  ShouldStopOnTime(block_.get(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // TearDown in this fixture does not touch the move number, so it is put back here.
  game_move_number = 1;
}

}  // namespace
