// The display and information commands: the display bits and their
// words, output settings, the check evasions of "debug", and the score
// breakdown with the evaluation state it must leave alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "book/book_select.h"
#include "evaluation/evaluate.h"
#include "fen_fixture.h"
#include "interface/alerts.h"
#include "commands/command.h"
#include "interface/clock.h"
#include "interface/engine_state.h"
#include "base/messages.h"
#include "commands/tablebase_settings.h"
#include "interface/thinking_output.h"
#include "search/hash_storage.h"
#include "search/search_block.h"
#include "tests/eval_test_support.h"

namespace {

// Drives the console commands as typed lines and checks two results of each: the text on stdout
// and the global settings left behind. Printed is the single way in, and positions are set up
// through it too, so "setboard" runs the same command path as the command under test. The settings
// are process-wide, so the fixture saves them before a test and puts them back after it; within a
// test the steps run in sequence, and many rely on the setting the step before left. The score
// tests also turn the printed table back into numbers and compare the total with a direct call of
// the evaluation.
class DisplayCommands : public FenFixture {
 protected:
  // The saves must come before the mask is overwritten, or TearDown would put back the default
  // instead of the earlier value. The search, ponder and protocol flags are cleared without being
  // saved.
  void SetUp() override {
    FenFixture::SetUp();
    saved_mask = verbosity_mask;
    saved_width = output_wrap_width;
    saved_long = output_long;
    saved_alarm = alarm_bell;
    saved_speech = speech_enabled;
    saved_trace = trace_setting;
    verbosity_mask = kDefaultVerbosity;
    search_active = ponder_active = protocol_mode = 0;
  }
  void TearDown() override {
    verbosity_mask = saved_mask;
    output_wrap_width = saved_width;
    output_long = saved_long;
    alarm_bell = saved_alarm;
    speech_enabled = saved_speech;
    trace_setting = saved_trace;
    // Set to 0, not to a saved value: the "show" checks count on a start at 0, because the command
    // toggles.
    book_table_display = 0;
    FenFixture::TearDown();
  }

  // The "%s" format keeps a percent sign in the line from being read as a conversion. The result
  // is checked after the capture has ended, so that a failure message reaches the real stdout and
  // not the text under test. EXPECT is needed here, as ASSERT does not compile in a function that
  // returns a value. A command that returns anything but 1 fails the test even if its text is
  // right.
  std::string Printed(const std::string& line) {
    std::snprintf(input_line, kInputLineSize, "%s", line.c_str());
    testing::internal::CaptureStdout();
    const int result = ExecuteCommand(block);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 1) << line;
    return out;
  }
  // Sets up a position the way "setboard" does.
  void SetUpPosition(const std::string& fen) { Printed("setboard " + fen); }

  int saved_mask = 0, saved_width = 0, saved_long = 0, saved_trace = 0;
  char saved_alarm = 0, saved_speech = 0;
};

TEST_F(DisplayCommands, DisplayWordsSetAndClearTheirBitsInTableOrder) {
  struct Case {
    const char* word;
    // "nochanges" clears 0x002, so 0xcff becomes 0xcfd; "nodes" sets 0x100, giving 0xdff. A word
    // whose bit is already set, such as "ext", leaves 0xcff but still prints its message.
    int mask_after;   // from the default 0xcff
    const char* message;
  } cases[] = {
      {"no", 0xcfe, "don't display time for moves played in game.\n"},   // "notime" comes first
      {"mo", 0xcff, "display move numbers in variations.\n"},            // "movenum" before "moves"
      {"nomoves", 0xcdf, "don't display ply-1 moves as they are searched.\n"},
      {"nodes", 0xdff, "display ply-1 node counts after each iteration.\n"},
      {"p", 0xeff, "display ply-1 moves/evaluations.\n"},
      {"nochanges", 0xcfd, "don't display PV each time it changes.\n"},
      {"ext", 0xcff, "display extended statistics at end of each search.\n"},
      {"nogeneral", 0xc7f, ""},   // judged by the mask it leaves
      {"g", 0xcff, "display informational messages.\n"},
      {"bogus", 0xcff, ""},
  };
  for (const Case& c : cases) {
    // Start again from the default, so that no case sees the bits of the one before.
    verbosity_mask = kDefaultVerbosity;
    EXPECT_EQ(Printed(std::string("display ") + c.word), c.message) << c.word;
    EXPECT_EQ(verbosity_mask, c.mask_after) << c.word;
  }
  // Clearing never brings in bits above the twelve the words know.
  verbosity_mask = -1;
  // From all bits set, the result keeps just the low twelve, 0xfff, less the time bit 0x001:
  // 0xffe.
  Printed("display notime");
  EXPECT_EQ(verbosity_mask, 0xffe);
}

// The default 0xcff has ten bits set but yields eight lines: 0x400 and 0x800 have no line of their
// own.
TEST_F(DisplayCommands, DisplayStarListsTheSetBitsInBitOrder) {
  EXPECT_EQ(Printed("display *"),
            "display time for moves\n"
            "display variation when it changes.\n"
            "display variation at end of iteration.\n"
            "display basic search stats.\n"
            "display extended search stats.\n"
            "display ply-1 moves as they are searched.\n"
            "display move numbers in variations.\n"
            "display general messages.\n");
  // The order in which the constants are combined has no effect; the line for changes still comes
  // first.
  verbosity_mask = kShowNodes | kShowPly1 | kShowChanges;
  EXPECT_EQ(Printed("display *"),
            "display variation when it changes.\n"
            "display ply-1 node counts every iteration.\n"
            "display ply-1 moves and evaluations.\n");
}

TEST_F(DisplayCommands, OutputLineLengthTraceAlarmSpeechAndShow) {
  EXPECT_EQ(Printed("output long"), "output moves in long algebraic format\n");
  EXPECT_EQ(output_long, 1);
  // An unknown word brings the usage and then the format still in force, while a bare "output"
  // further down brings the usage alone.
  EXPECT_EQ(Printed("output wide"), "usage:  output long|short\noutput moves in long algebraic format\n");
  EXPECT_EQ(Printed("output short"), "output moves in short algebraic format\n");
  EXPECT_EQ(output_long, 0);
  EXPECT_EQ(Printed("output"), "usage:  output long|short\n");

  output_wrap_width = 80;
  EXPECT_EQ(Printed("linelength"), "line length set to 80.\n");
  // A surplus word makes the whole line invalid, so the 100 before it is not taken either.
  EXPECT_EQ(Printed("linelength 100 x"), "usage:  linelength <n>\n");
  EXPECT_EQ(output_wrap_width, 80);
  EXPECT_EQ(Printed("linelength 100"), "line length set to 100.\n");
  EXPECT_EQ(output_wrap_width, 100);
  // A width that does not fit the setting is refused, not wrapped.
  EXPECT_NE(Printed("linelength 99999999999").find("ERROR"), std::string::npos);
  EXPECT_EQ(output_wrap_width, 100);

  const std::string sorry = "Sorry, but I can't display traces unless compiled with -DTRACE\n";
  // The value is stored although the apology is printed first.
  EXPECT_EQ(Printed("trace 3"), sorry + "trace=3\n");
  EXPECT_EQ(trace_setting, 3);
  EXPECT_EQ(Printed("trace"), sorry + "usage:  trace <depth>\n");
  trace_setting = 0;

  EXPECT_EQ(Printed("alarm off"), "");
  EXPECT_EQ(alarm_bell, 0);
  EXPECT_EQ(Printed("alarm on"), "");
  // The setting holds the character to send, 7 being the ASCII bell, and not a 0/1 flag like
  // speech_enabled.
  EXPECT_EQ(alarm_bell, 7);
  EXPECT_EQ(Printed("alarm loud"), "usage:  alarm on|off\n");
  EXPECT_EQ(alarm_bell, 7);

  EXPECT_EQ(Printed("speech on"), "Audio output enabled\n");
  EXPECT_EQ(speech_enabled, 1);
  // Unlike "alarm", an unknown word here gives no usage: it reports the current state, which is
  // still on from the step before.
  EXPECT_EQ(Printed("speech maybe"), "Audio output enabled\n");
  EXPECT_EQ(Printed("speech off"), "Audio output disabled\n");
  EXPECT_EQ(speech_enabled, 0);
  EXPECT_EQ(Printed("speech"), "usage:  speech on|off\n");

  // Each accepted word flips the setting, so "b" turns it on and "book" turns it off again. A
  // beginning of "book" is enough, but the longer "books" is ignored without a message.
  EXPECT_EQ(Printed("show b"), "show book statistics\n");
  EXPECT_EQ(book_table_display, 1);
  EXPECT_EQ(Printed("show book"), "don't show book statistics\n");
  EXPECT_EQ(Printed("show books"), "");
  EXPECT_EQ(book_table_display, 0);
  EXPECT_EQ(Printed("show"), "usage:  show book\n");
}

TEST_F(DisplayCommands, DebugListsCheckEvasionsOnlyInCheck) {
  // The rook checks along the first rank: the king steps off it.
  SetUpPosition("4k3/8/8/8/8/8/8/4K2r w - -");
  // Kd1 and Kf1 are missing because both stay on the rook's rank; d1 is attacked as soon as the
  // king no longer shields it. Comparing the full text also fixes the order of the moves.
  EXPECT_EQ(Printed("debug"), "Kf2\nKe2\nKd2\n");
  // A check that a capture or a block also answers.
  SetUpPosition("4k3/8/8/8/8/8/3PN3/r3K3 w - -");
  const std::string out = Printed("debug");
  // Nc1 puts the knight between the rook on a1 and the king on e1.
  EXPECT_NE(out.find("Nc1"), std::string::npos) << out;
  EXPECT_NE(out.find("Kf2"), std::string::npos) << out;
  // Not in check: nothing to escape from.
  SetUpPosition(kStartFen);
  EXPECT_EQ(Printed("debug"), "");
  // The same board as the first case with black to move: white's king is still attacked, but only
  // the side to move counts.
  SetUpPosition("4k3/8/8/8/8/8/8/4K2r b - -");
  EXPECT_EQ(Printed("debug"), "");
}

TEST_F(DisplayCommands, InfoShowsTableSizesTimeControlAndBookWeights) {
  // The fixture does not cover these settings, so the test keeps them itself. The checks below are
  // EXPECTs, which do not leave the function, so the restoring lines after the loop are reached
  // even when a case fails.
  const i32 saved_trans = trans_entries, saved_pawns = pawn_entries;
  const u64 saved_cache = tb_block_cache_bytes;
  const int saved_kind = control_kind, saved_moves = period_moves, saved_time = period_time;
  const int saved_later_moves = later_period_moves, saved_later_time = later_period_time;
  const int saved_increment = clock_increment;
  // 65536 entries shown as 1M means 16 bytes each; the 16384 pawn entries shown as 512K are 32
  // bytes each.
  trans_entries = 65536;   // "hash 1M"
  pawn_entries = 16384;
  // One kilobyte more than 1M: the size is no whole number of megabytes, so it must appear as
  // 1025K and not be rounded to 1M.
  tb_block_cache_bytes = 1048576 + 1024;
  const std::string header =
      "Tamrik version 23.1 ZW\n"
      "hash table memory =         1M bytes.\n"
      "pawn hash table memory =  512K bytes.\n"
      "EGTB cache memory =      1025K bytes.\n";
  const std::string weights =
      "frequency (freq)..............1.00\n"
      "static evaluation (eval)......0.10\n"
      "learning (learn)..............1.00\n";
  struct Case {
    // Times are in hundredths of a second: 720000 / 100 / 60 is 120 minutes, and an increment of
    // 9000 is 90 seconds. Kind 0 has a move count in both periods, kind 1 is a whole game in one
    // period and does not print its 1000 moves, and kind 2 ends with the rest of the game in the
    // later time.
    int kind, moves, time, later_moves, later_time, increment;
    const char* lines;
  } cases[] = {
      {0, 40, 720000, 20, 366000, 0,
       "40 moves/120 minutes 0 seconds primary time control\n20 moves/61 minutes 0 seconds secondary time control\n"},
      {1, 1000, 540000, 0, 0, 9000, " game/90 minutes primary time control\nincrement 90 seconds.\n"},
      {2, 40, 720000, 0, 180000, 0, "40 moves/120 minutes primary time control\ngame/30 minutes secondary time control\n"},
  };
  for (const Case& c : cases) {
    control_kind = c.kind;
    period_moves = c.moves;
    period_time = c.time;
    later_period_moves = c.later_moves;
    later_period_time = c.later_time;
    clock_increment = c.increment;
    EXPECT_EQ(Printed("info"), header + c.lines + weights) << c.kind;
  }
  trans_entries = saved_trans;
  pawn_entries = saved_pawns;
  tb_block_cache_bytes = saved_cache;
  control_kind = saved_kind;
  period_moves = saved_moves;
  period_time = saved_time;
  later_period_moves = saved_later_moves;
  later_period_time = saved_later_time;
  clock_increment = saved_increment;
}

// The lines of a "score" breakdown, split into their labels and numbers.
struct ScoreLine {
  std::string label;
  // Seven numbers on a full line: the total, then blend, middlegame and endgame for white, then
  // the same three for black. Other lines carry one.
  std::vector<double> numbers;
};
// A line counts only if it holds two dots in a row, which a number like 0.05 does not, so the note
// at the top is skipped. The label is the text before the dots; after them, fields without a
// digit, such as "|", "comp" or the "+---" rule, are dropped. "material.......   0.05  |    comp"
// thus gives the label "material" and the single number 0.05.
std::vector<ScoreLine> ParseScore(const std::string& text) {
  std::vector<ScoreLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t dots = line.find("..");
    if (dots == std::string::npos) continue;
    ScoreLine parsed{line.substr(0, dots), {}};
    std::istringstream fields(line.substr(line.find_first_not_of('.', dots)));
    std::string field;
    while (fields >> field)
      if (field != "|" && field.find_first_of("0123456789") != std::string::npos) parsed.numbers.push_back(std::stod(field));
    lines.push_back(parsed);
  }
  return lines;
}

TEST_F(DisplayCommands, ScoreOfTheStartPositionIsTheSideToMoveBonus) {
  evaltest::ScopedPawnTable pawns(12);
  SetUpPosition(kStartFen);
  const std::string out = Printed("score");
  EXPECT_EQ(out.rfind("note: scores are for the white side\n", 0), 0u) << out;
  EXPECT_NE(out.find("material.......   0.05  |    comp     mg      eg   |    comp     mg      eg   |\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("pawn races.....   0.00  +--------------------------+--------------------------+\n"
                     "total..........   0.05\n"),
            std::string::npos)
      << out;
  const std::vector<ScoreLine> lines = ParseScore(out);
  const std::vector<std::string> labels = {"material", "pawns",   "passed pawns", "knights",    "bishops", "rooks",
                                           "queens",   "kings",   "development",  "pawn races", "total"};
  // ASSERT, because the loop below indexes labels by the line number.
  ASSERT_EQ(lines.size(), labels.size()) << out;
  for (size_t i = 0; i < lines.size(); i++) {
    EXPECT_EQ(lines[i].label, labels[i]);
    if (lines[i].numbers.size() != 7) continue;
    // Full material: each blend is the middlegame part; the colours cancel.
    EXPECT_EQ(lines[i].numbers[0], 0.0) << labels[i];
    EXPECT_EQ(lines[i].numbers[1], lines[i].numbers[2]) << labels[i];
    EXPECT_EQ(lines[i].numbers[4], lines[i].numbers[5]) << labels[i];
    // Both colours are printed from white's view, so equal play for black shows as the negated
    // number, and the two blends add up to the total in front.
    EXPECT_EQ(lines[i].numbers[1], -lines[i].numbers[4]) << labels[i];
  }
  // Black to move: the bonus is black's, the total still white's view.
  SetUpPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
  const std::string black = Printed("score");
  EXPECT_NE(black.find("material.......  -0.05"), std::string::npos) << black;
  EXPECT_NE(black.find("total..........  -0.05\n"), std::string::npos) << black;
}

TEST_F(DisplayCommands, ScoreOfAPawnRaceBlendsToTheEndgameParts) {
  evaltest::ScopedPawnTable pawns(12);
  // The pawn on a5 needs three moves to a8 and the black king on h8 is seven files away, so it
  // cannot catch the pawn.
  SetUpPosition("7k/8/1K6/P7/8/8/8/8 w - -");
  const std::string out = Printed("score");
  // The pawn's 1.00 plus the 0.05 bonus for the side to move.
  EXPECT_NE(out.find("material.......   1.05"), std::string::npos) << out;
  EXPECT_NE(out.find("pawns..........  -0.21  |   -0.21   -0.12   -0.21  |    0.00    0.00    0.00  |\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("passed pawns...   1.91  |    1.91    1.00    1.91  |    0.00    0.00    0.00  |\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("kings..........   1.20  |    0.60    0.00    0.60  |    0.60    0.00    0.60  |\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("pawn races.....   5.25  +"), std::string::npos) << out;
  EXPECT_NE(out.find("total..........   9.23\n"), std::string::npos) << out;
  for (const ScoreLine& line : ParseScore(out)) {
    if (line.numbers.size() != 7) continue;
    // No pieces: each blend is the endgame part.
    EXPECT_EQ(line.numbers[1], line.numbers[3]) << line.label;
    EXPECT_EQ(line.numbers[4], line.numbers[6]) << line.label;
  }
  // The total is the evaluation's own, from white's view.
  const int white_view = ComputeStaticScore(block, 1, kWhite, -99999, 99999);
  EXPECT_EQ(white_view, 923);
  // Without a passed pawn there is no race to score.
  SetUpPosition("7k/p7/1K6/P7/8/8/8/8 w - -");
  // The black pawn on a7 stands in the way of a5 on the same file; the kings are where they were,
  // so the pawn alone makes the difference.
  EXPECT_NE(Printed("score").find("pawn races.....   0.00"), std::string::npos);
}

TEST_F(DisplayCommands, ScoreWithoutPawnsLeavesThePawnEntryCopyAlone) {
  evaltest::ScopedPawnTable pawns(12);
  SetUpPosition("4k3/pp6/8/8/8/8/PP6/4K3 w - -");
  // This call fills the block's copy for the structure with pawns, so it must come before the
  // snapshot is taken.
  const int before = ComputeStaticScore(block, 1, kWhite, -99999, 99999);
  const PawnTableEntry copy = block->pawn_entry_copy;
  // A pawnless position never loads the copy, so the breakdown's pawn
  // scoring would otherwise rewrite the entry of the earlier structure.
  SetUpPosition("4k3/8/8/8/8/8/8/R3K3 w - -");
  // The text is ignored; the command is run for its effect on the block.
  Printed("score");
  EXPECT_EQ(std::memcmp(&block->pawn_entry_copy, &copy, sizeof copy), 0);
  SetUpPosition("4k3/pp6/8/8/8/8/PP6/4K3 w - -");
  // With the same pawns back on the board, a copy altered in between could show up here as a
  // different score.
  EXPECT_EQ(ComputeStaticScore(block, 1, kWhite, -99999, 99999), before);
}

}  // namespace
