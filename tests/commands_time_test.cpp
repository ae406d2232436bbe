/*
 * Runs whole command lines for time controls, clocks, search limits and pondering, and compares
 * both the printed text and the engine's global variables. A line is copied into input_line,
 * ExecuteCommand acts on it, and the captured output goes back to the test. Clocks and periods are
 * held in hundredths of a second, while the commands take minutes, seconds or hundredths depending
 * on the word and on protocol_mode. These settings are globals that outlive a test, so the fixture
 * copies them beforehand and puts them back afterwards.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "interface/clock.h"
#include "commands/command.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "commands/time_text.h"
#include "search/search_block.h"

namespace {

// Each test starts in console mode with no search running, because "time" sets a time control
// there but reports a clock in protocol mode. A test may change what Settings lists without
// cleaning up. A global outside that list, such as root_side or program_colour, keeps its last
// value, so set it before relying on it.
class TimeCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    AllocateCommandWords();
    protocol_mode = search_active = ponder_active = 0;
    // Filled by position: the two clocks and the two move counts run on into the arrays clocks and
    // moves_to_go. All members are int, so two names swapped here or in Settings would still
    // compile, and TearDown would restore the wrong values.
    saved_ = {period_moves, period_time, later_period_moves, later_period_time, clock_increment, control_kind,
              clock_remaining[0], clock_remaining[1], moves_until_control[0], moves_until_control[1],
              operator_allowance, time_surplus_limit, time_usage_pct, timebook_factor, timebook_moves,
              fixed_move_time, depth_limit, node_limit, ponder_allowed};
  }
  // Later tests search with the clocks: they get them back as they were.
  void TearDown() override {
    protocol_mode = 0;
    period_moves = saved_.period_moves;
    period_time = saved_.period_time;
    later_period_moves = saved_.later_period_moves;
    later_period_time = saved_.later_period_time;
    clock_increment = saved_.clock_increment;
    control_kind = saved_.control_kind;
    clock_remaining[0] = saved_.clocks[0];
    clock_remaining[1] = saved_.clocks[1];
    moves_until_control[0] = saved_.moves_to_go[0];
    moves_until_control[1] = saved_.moves_to_go[1];
    operator_allowance = saved_.operator_allowance;
    time_surplus_limit = saved_.time_surplus_limit;
    time_usage_pct = saved_.time_usage_pct;
    timebook_factor = saved_.timebook_factor;
    timebook_moves = saved_.timebook_moves;
    fixed_move_time = saved_.fixed_move_time;
    depth_limit = saved_.depth_limit;
    node_limit = saved_.node_limit;
    ponder_allowed = saved_.ponder_allowed;
    // A clock reported while the engine was idle may still be waiting. Dropping it keeps a later
    // search from writing it over the clocks just restored.
    ForgetProtocolClocks();
  }
  struct Settings {
    int period_moves, period_time, later_period_moves, later_period_time, clock_increment, control_kind;
    int clocks[2], moves_to_go[2];
    int operator_allowance, time_surplus_limit, time_usage_pct, timebook_factor, timebook_moves;
    int fixed_move_time, depth_limit, node_limit, ponder_allowed;
  } saved_{};
  // Runs a line and returns what it printed.
  static std::string Run(const std::string& line) {
    std::snprintf(input_line, sizeof input_line, "%s", line.c_str());
    // Only one capture of stdout can be open at a time, so it must be closed on every path. That
    // is why the check below is an EXPECT, which carries on to the closing call after a failure.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExecuteCommand(nullptr), 1) << line;
    return testing::internal::GetCapturedStdout();
  }
};

TEST(TimeText, ReadsFieldsAndSkipsIllegalCharacters) {
  // Each colon multiplies what came before by 60: "1:2:3" is 3600 + 120 + 3 = 3723. An illegal
  // character is reported but skipped, so "1:x3" still counts as 1:03, or 63 seconds, and empty
  // text is 0.
  struct Case {
    const char* text;
    int seconds;
    bool complains;
  } cases[] = {{"90", 90, false},  {"1:30", 90, false}, {"1:00:05", 3605, false}, {"1:2:3", 3723, false},
               {"", 0, false},     {"5x", 5, true},     {"1:x3", 63, true}};
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(TimeTextToSeconds(c.text), c.seconds) << c.text;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out == "illegal character in time, please re-enter\n", c.complains) << c.text;
  }
  // The argument is in hundredths: 372300 is 3723 seconds, or 1:02:03. Hours are padded to three
  // columns, and the shorter form drops the 3 seconds instead of rounding.
  EXPECT_STREQ(FormatHoursMinutesSeconds(372300), "  1:02:03");
  EXPECT_STREQ(FormatHoursMinutes(372300), "  1:02");
}

TEST_F(TimeCommands, XboardLevel) {
  // The second argument is in minutes, so 5 becomes 300 seconds and is stored as 30000. Both
  // sides' clocks and move counts start afresh from the new control.
  EXPECT_EQ(Run("level 40 5 0"),
            "40 moves/300 seconds primary time control\n40 moves/300 seconds secondary time control\n");
  EXPECT_EQ(period_moves, 40);
  EXPECT_EQ(period_time, 30000);
  EXPECT_EQ(control_kind, 0);
  EXPECT_EQ(clock_remaining[kWhite], 30000);
  EXPECT_EQ(moves_until_control[kBlack], 40);

  // Zero moves means the whole game in the given time: control_kind becomes 1 and the move count
  // is stored as 1000, not 0. "2:30" is minutes and seconds here, so 150 seconds or 15000, and the
  // increment of 5 seconds is stored as 500.
  EXPECT_EQ(Run("level 0 2:30 5"), " game/150 seconds primary time control\nincrement 5 seconds.\n");
  EXPECT_EQ(control_kind, 1);
  EXPECT_EQ(period_time, 15000);
  EXPECT_EQ(period_moves, 1000);
  EXPECT_EQ(moves_until_control[kWhite], 1000);
  EXPECT_EQ(clock_increment, 500);

  // With the increment left out the line must be refused as a whole. Had its first two numbers
  // been used, the period would have gone from 15000 to 30000.
  const int before = period_time;
  EXPECT_EQ(Run("level 40 5"), "usage:  level <nmoves> <stime> <inc>\n");
  EXPECT_EQ(period_time, before);
}

TEST_F(TimeCommands, ConsoleTime) {
  // Fields that no argument sets are 30 minutes.
  EXPECT_EQ(Run("time"), "60 moves/30 minutes primary time control\n60 moves/30 minutes secondary time control\n");
  EXPECT_EQ(period_time, 180000);
  EXPECT_EQ(clock_remaining[kWhite], 180000);
  EXPECT_EQ(time_surplus_limit, 30000);

  // 120 minutes is 7200 seconds, or 720000. With no second control given, the later period repeats
  // the first.
  Run("time 40 120");
  EXPECT_EQ(period_moves, 40);
  EXPECT_EQ(period_time, 720000);
  EXPECT_EQ(later_period_time, 720000);

  EXPECT_EQ(Run("time sd 30"), " game/30 minutes primary time control\n");
  EXPECT_EQ(control_kind, 1);
  EXPECT_EQ(period_moves, 1000);
  EXPECT_EQ(period_time, 180000);

  // Two controls in one line: 40 moves in 120 minutes, then the rest of the game in 30. That mix
  // is control_kind 2, and the 1000 moves now stand in the later period only. The last number is
  // the increment in seconds.
  EXPECT_EQ(Run("time 40 120 sd 30 10"),
            "40 moves/120 minutes primary time control\ngame/30 minutes secondary time control\n"
            "increment 10 seconds.\n");
  EXPECT_EQ(control_kind, 2);
  EXPECT_EQ(later_period_moves, 1000);
  EXPECT_EQ(later_period_time, 180000);
  EXPECT_EQ(clock_increment, 1000);
}

TEST_F(TimeCommands, ProtocolClocksAreTheProgramsAndTheOpponentsWhateverColourSearchedLast) {
  protocol_mode = 1;
  program_colour = kWhite;
  clock_remaining[kWhite] = clock_remaining[kBlack] = 50000;
  // Idle, after a search for black: the clocks wait for the colour of the
  // next search, which here is white's ("go" from force mode).
  root_side = kBlack;
  // In protocol mode the number is already in hundredths and is stored unscaled. "time" is the
  // program's own clock and "otime" the opponent's, so neither can be given to a colour until it
  // is known which side the program will search for.
  Run("time 12345");
  Run("otime 777");
  EXPECT_EQ(clock_remaining[kWhite], 50000);
  EXPECT_EQ(clock_remaining[kBlack], 50000);
  ApplyProtocolClocks(kWhite);
  EXPECT_EQ(clock_remaining[kWhite], 12345);
  EXPECT_EQ(clock_remaining[kBlack], 777);
  // Applied once: the deductions that follow are not undone by them.
  clock_remaining[kWhite] = 100;
  ApplyProtocolClocks(kWhite);
  EXPECT_EQ(clock_remaining[kWhite], 100);

  // During a search (a ponder search plays the program's colour) they are
  // filed at once.
  ponder_active = 1;
  // Here root_side decides, not program_colour, which is still white: "time" goes to black and
  // "otime" to white.
  root_side = kBlack;
  Run("time 4000");
  Run("otime 3000");
  ponder_active = 0;
  EXPECT_EQ(clock_remaining[kBlack], 4000);
  EXPECT_EQ(clock_remaining[kWhite], 3000);
  // A new game forgets clocks not yet filed.
  Run("time 1");
  ForgetProtocolClocks();
  ApplyProtocolClocks(kWhite);
  EXPECT_EQ(clock_remaining[kWhite], 3000);

  Run("flag on");
  // The program is white by root_side as well as by program_colour, so an opponent's clock at 0 is
  // black's loss and the result is 1-0. With the flag off the same line prints nothing.
  root_side = kWhite;
  EXPECT_EQ(Run("otime 0"), "1-0 {Black ran out of time}\n");
  Run("flag off");
  EXPECT_EQ(Run("otime 0"), "");
  EXPECT_EQ(Run("otime"), "usage:  otime <time(unit=.01 secs))>\n");
  // Unlike "time" and "otime", this command takes seconds, white first, so 60 is stored as 6000
  // even in protocol mode.
  Run("timeleft 60 30");
  EXPECT_EQ(clock_remaining[kWhite], 6000);
  EXPECT_EQ(clock_remaining[kBlack], 3000);
}

TEST_F(TimeCommands, LimitsAndAllowances) {
  // The rows run in order and share state, so the checks after the loop see what the last row for
  // each setting left: depth 9 rather than 7, usage -50 rather than 50. Usage is clamped to 50
  // either way, whereas a timebook factor of 600 is refused and ends as 0 although its move span
  // of 10 is kept.
  struct Case {
    const char* line;
    const char* printed;
  } cases[] = {
      {"st 2.5", "search time set to 2.50.\n"},
      {"sd 7", "search depth set to 7.\n"},
      {"depth 9", "search depth set to 9.\n"},
      {"sn 5000", "search nodes set to 5000.\n"},
      {"usage 80", "time usage up front set to 50 percent increase/(-)decrease.\n"},
      {"usage -70", "time usage up front set to -50 percent increase/(-)decrease.\n"},
      {"timebook 600 10", "ERROR, factor must be >= 0 and <= 500\n"},
      {"operator 1:30", "reserving 90 seconds per move for operator overhead.\n"},
      {"st", "usage:  st <time>\n"},
      {"sd", "usage:  sd <depth>\n"},
      {"depth", "usage:  depth <n>\n"},
      {"flag", "usage:  flag on|off\n"},
      {"timebook 5", "usage:  timebook <percentage> <move span>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.printed) << c.line;
  EXPECT_EQ(depth_limit, 9);
  EXPECT_EQ(node_limit, 5000);
  EXPECT_EQ(ponder_allowed, 0);
  EXPECT_EQ(time_usage_pct, -50);
  EXPECT_EQ(timebook_factor, 0);
  EXPECT_EQ(timebook_moves, 10);
  EXPECT_EQ(operator_allowance, 9000);
  // 0.009 seconds is 0.9 hundredths, which is cut to 0; rounding would have given 1.
  Run("st 0.009");
  EXPECT_EQ(fixed_move_time, 0);
  EXPECT_EQ(Run("hard"), "pondering enabled.\n");
  EXPECT_EQ(ponder_allowed, 1);
  EXPECT_EQ(Run("easy"), "pondering disabled.\n");
  EXPECT_EQ(Run("surplus 3"), "time surplus set to   3:00.\n");
  EXPECT_EQ(time_surplus_limit, 18000);
  fixed_move_time = depth_limit = node_limit = 0;
}

// Numbers outside what a command can use are refused with a message and
// change nothing; none of them may wrap around into another value.
TEST_F(TimeCommands, OutOfRangeNumbersAreRefusedAndChangeNothing) {
  // The first row is chosen for overflow: 35791395 minutes times 60 is 2147483700, just past the
  // largest 32-bit int, 2147483647. "nan" needs a row of its own because every ordered comparison
  // with it is false, so a test for too small or too large would let it through. With several bad
  // fields, as in "level -1 -5 -3", the first is the one reported.
  struct Case {
    const char* line;
    const char* message;   // the start of the refusal
  } cases[] = {
      {"level 0 35791395 0", "ERROR.  level minutes must be from 0 to 60000"},
      {"level 40 5 99999999", "ERROR.  level increment must be from 0 to 3600"},
      {"level -1 -5 -3", "ERROR.  level moves must be from 0 to 999"},
      {"level 40 5:75 0", "ERROR.  level seconds must be from 0 to 59"},
      {"st 99999999999", "ERROR.  st seconds must be from 0 to 3.6e+06"},
      {"st -1", "ERROR.  st seconds must be from 0 to 3.6e+06"},
      {"st nan", "ERROR.  st seconds must be from 0 to 3.6e+06"},
      {"sn 99999999999", "ERROR.  search nodes must be from 0 to 2000000000"},
      {"sd -3", "ERROR.  search depth must be from 0 to 60"},
      {"sd 99999999999999999999999", "ERROR.  search depth must be from 0 to 60"},
      {"timeleft 99999999 1", "ERROR.  timeleft seconds must be from -3600000 to 3600000"},
      {"settc 1 99999999 1 1", "ERROR.  settc minutes must be from 0 to 60000"},
      {"settc -2147483648 1 1 1", "ERROR.  settc moves must be from 0 to 1000"},
      {"operator 99999999999", "ERROR.  operator seconds must be from 0 to 3600"},
      {"surplus 999999", "ERROR.  surplus minutes must be from 0 to 60000"},
  };
  // Taken once, before the first row, so a change made by any row shows up in that row's own
  // checks.
  const int moves = period_moves, time = period_time, increment = clock_increment;
  const int white = clock_remaining[kWhite], black = clock_remaining[kBlack];
  const int white_moves = moves_until_control[kWhite];
  const int fixed = fixed_move_time, nodes = node_limit, depth = depth_limit;
  const int allowance = operator_allowance, surplus = time_surplus_limit;
  for (const Case& c : cases) {
    EXPECT_THAT(Run(c.line), ::testing::StartsWith(c.message)) << c.line;
    EXPECT_EQ(period_moves, moves) << c.line;
    EXPECT_EQ(period_time, time) << c.line;
    EXPECT_EQ(clock_increment, increment) << c.line;
    EXPECT_EQ(clock_remaining[kWhite], white) << c.line;
    EXPECT_EQ(clock_remaining[kBlack], black) << c.line;
    EXPECT_EQ(moves_until_control[kWhite], white_moves) << c.line;
    EXPECT_EQ(fixed_move_time, fixed) << c.line;
    EXPECT_EQ(node_limit, nodes) << c.line;
    EXPECT_EQ(depth_limit, depth) << c.line;
    EXPECT_EQ(operator_allowance, allowance) << c.line;
    EXPECT_EQ(time_surplus_limit, surplus) << c.line;
  }
  // Console "time" checks every field before it starts the new control.
  EXPECT_THAT(Run("time 1 99999999"), ::testing::StartsWith("ERROR.  time minutes must be from 0 to 60000"));
  EXPECT_EQ(period_time, time);
  // The largest accepted values stay whole numbers of their unit.
  Run("level 999 60000 3600");
  // 60000 minutes times 6000 hundredths is 360000000, which still fits an int.
  EXPECT_EQ(period_time, 360000000);
  EXPECT_EQ(clock_increment, 360000);
  Run("level 0 0:30 0");
  EXPECT_EQ(period_time, 3000);
  // A protocol clock beyond the range is held to it.
  protocol_mode = 1;
  // An active search makes the clock take effect at once, for the colour in root_side. Without it
  // the value would be held back and the check below would see the old clock.
  root_side = kWhite;
  search_active = 1;
  EXPECT_THAT(Run("time 99999999999"), ::testing::StartsWith("ERROR.  clock must be from"));
  EXPECT_EQ(clock_remaining[kWhite], 360000000);
  search_active = 0;
}

TEST_F(TimeCommands, ClockAndSettc) {
  control_kind = 0;
  // A time with a colon is hours and minutes here, not minutes and seconds as in "level": "1:00"
  // is 60 minutes, or 360000. White's moves and time come first, then black's.
  Run("settc 20 1:00 25 30");
  EXPECT_EQ(moves_until_control[kWhite], 20);
  EXPECT_EQ(clock_remaining[kWhite], 360000);
  EXPECT_EQ(clock_remaining[kBlack], 180000);
  clock_remaining[kWhite] = 372300;
  EXPECT_EQ(Run("clock"),
            "time remaining (white):   1:02:03  (20 more moves)\ntime remaining (black):   0:30:00  (25 more moves)\n");
}

}  // namespace

namespace {

// The switch sets the same ponder_allowed and prints the same messages as "hard" and "easy".
// Without an argument it prints its usage line.
TEST_F(TimeCommands, PonderSwitchAndPredictedMove) {
  EXPECT_EQ(Run("ponder off"), "pondering disabled.\n");
  EXPECT_EQ(ponder_allowed, 0);
  EXPECT_EQ(Run("ponder on"), "pondering enabled.\n");
  EXPECT_EQ(ponder_allowed, 1);
  EXPECT_EQ(Run("ponder"), "usage:  ponder off|on|<move>\n");
}

}  // namespace
