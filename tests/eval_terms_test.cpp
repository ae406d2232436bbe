// The term table's slots and defaults, and the term printers' texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "evaluation/term_display.h"
#include "evaluation/terms.h"
#include "evaluation/weights.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "position/board.h"

namespace {

// A row of the expected layout. The slot test compares it with the live table, and the mirror test
// uses its kind to pick the layout to check.
struct ExpectedSlot {
  int slot;
  // Held without padding; the slot test adds the blanks. It may be at most 37 characters, since
  // the unsigned subtraction that works out the padding would wrap on a longer one.
  const char* label;
  int kind;
  // Counts every int behind the storage pointer, so a table for two phases, two sides and 64
  // squares has 256. Headings and single values both have 0, and the kind tells them apart.
  int count;
};

// Every used slot: number, label, kind and value count.
const ExpectedSlot kSlots[] = {
    {0, "search options", 0, 0},
    {1, "check extension", 1, 0},
    {2, "null-move reduction", 1, 0},
    {3, "LMR min distance to frontier", 1, 0},
    {4, "LMR reduction", 1, 0},
    {5, "prune depth", 1, 0},
    {6, "prune margin", 8, 8},
    {10, "raw piece values", 0, 0},
    {11, "pawn value", 9, 2},
    {12, "knight value", 9, 2},
    {13, "bishop value", 9, 2},
    {14, "rook value", 9, 2},
    {15, "queen value", 9, 2},
    {20, "miscellaneous scoring values", 0, 0},
    {21, "bad trade bonus/penalty", 1, 0},
    {22, "wtm bonus", 2, 2},
    {23, "draw score", 1, 0},
    {30, "pawn evaluation", 0, 0},
    {31, "pawn piece/square table (white)", 3, 256},
    {32, "connected passed pawn [rank]", 2, 2},
    {33, "passed pawn [rank]", 6, 32},
    {34, "blockading a passed pawn [rank]", 6, 32},
    {35, "pawn duo", 2, 2},
    {36, "pawn isolated", 2, 2},
    {37, "pawn weak", 2, 2},
    {38, "pawn can promote", 1, 0},
    {39, "outside passed pawn", 2, 2},
    {40, "hidden passed pawn", 2, 2},
    {41, "doubled pawn", 2, 2},
    {50, "knight scoring", 0, 0},
    {51, "knight piece/square table (white)", 3, 256},
    {52, "knight outpost [square]", 4, 128},
    {53, "knight king tropism [distance]", 8, 8},
    {54, "knight mobility", 8, 4},
    {60, "bishop scoring", 0, 0},
    {61, "bishop pair", 2, 2},
    {62, "bishop piece/square table (white)", 3, 256},
    {63, "bishop king tropism [distance]", 8, 8},
    {64, "bishop mobility/square table", 8, 4},
    {65, "bishop with wing pawns", 2, 2},
    {66, "bishop trapped", 1, 0},
    {70, "rook scoring", 0, 0},
    {71, "rook open file", 2, 2},
    {72, "rook king tropism [distance]", 8, 8},
    {73, "rook mobility/square table", 8, 4},
    {74, "rook half open file", 2, 2},
    {75, "rook on 7th", 2, 2},
    {76, "rook behind passed pawn", 2, 2},
    {77, "rook trapped", 1, 0},
    {80, "queen scoring", 0, 0},
    {81, "queen piece/square table (white)", 3, 256},
    {82, "queen king tropism [distance]", 8, 8},
    {90, "king scoring", 0, 0},
    {91, "king piece/square normal", 4, 128},
    {92, "king piece/square kside pawns", 4, 128},
    {93, "king piece/square qside pawns", 4, 128},
    {94, "king safety pawn-shield vector", 8, 16},
    {95, "king safety tropism vector", 8, 16},
    {96, "king safe open file [file]", 8, 8},
    {97, "king safe half-open file [file]", 8, 8},
    {98, "king king tropism (endgame)", 1, 0},
    {99, "king safety trojan horse threat", 1, 0},
    {110, "development scoring", 0, 0},
    {111, "development thematic", 1, 0},
    {112, "development losing castle rights", 1, 0},
    {113, "development not castled", 1, 0},
};

// Reads a term through its table pointer, so the result shows the value at the time of the call.
// Not for headings: their storage is null, and a count of 0 is taken as one value here.
std::vector<int> Values(int slot) {
  const EvalTerm& term = eval_term_table[slot];
  const int count = term.value_count == 0 ? 1 : term.value_count;
  return std::vector<int>(term.storage, term.storage + count);
}

// Walks the whole table instead of just the list, so a term added in a slot that should be empty
// fails as surely as a missing one.
TEST(TermTable, SlotsLabelsKindsAndCounts) {
  std::map<int, const ExpectedSlot*> used;
  for (const ExpectedSlot& expected : kSlots) used[expected.slot] = &expected;
  // A slot number listed twice would overwrite its first entry in the map and leave fewer than 66,
  // so this also guards the list against duplicates.
  ASSERT_EQ(used.size(), 66u);
  for (int slot = 0; slot < kEvalTermSlots; ++slot) {
    const EvalTerm& term = eval_term_table[slot];
    auto it = used.find(slot);
    if (it == used.end()) {
      // Gaps between the groups, such as 7 to 9, must have neither label nor storage.
      EXPECT_EQ(term.label, nullptr) << slot;
      EXPECT_EQ(term.storage, nullptr) << slot;
      continue;
    }
    const ExpectedSlot& expected = *it->second;
    // Has to be fatal: the next check builds a std::string from the label, which is undefined for
    // a null pointer.
    ASSERT_NE(term.label, nullptr) << slot;
    // Padded with blanks to 37 characters.
    EXPECT_EQ(std::string(term.label), std::string(expected.label) + std::string(37 - std::strlen(expected.label), ' '))
        << slot;
    EXPECT_EQ(term.kind, expected.kind) << slot;
    EXPECT_EQ(term.value_count, expected.count) << slot;
    // Works in both directions: a heading must have no storage, and every other kind must have
    // some.
    EXPECT_EQ(term.storage == nullptr, expected.kind == kTermHeading) << slot;
  }
}

// Reads the live weights, so it holds only while they have their defaults. A test that changes a
// weight has to put it back. In the piece value pairs black comes first, with a negative sign:
// {-100, 100} for the pawn.
TEST(TermTable, SingleValuesPairsAndVectorsHoldTheirDefaults) {
  const std::map<int, std::vector<int>> defaults = {
      {1, {1}}, {2, {3}}, {3, {1}}, {4, {1}}, {5, {5}},
      {6, {0, 125, 125, 300, 300, 400, 400, 500}},
      {11, {-100, 100}}, {12, {-325, 325}}, {13, {-325, 325}}, {14, {-500, 500}}, {15, {-1050, 1050}},
      {21, {90}}, {22, {5, 8}}, {23, {1}},
      {32, {1, 3}}, {35, {4, 8}}, {36, {12, 18}}, {37, {16, 24}}, {38, {525}}, {39, {20, 60}},
      {40, {0, 40}}, {41, {5, 6}},
      {53, {0, 3, 3, 2, 1, 0, 0, 0}}, {54, {1, 2, 3, 4}},
      {61, {30, 30}}, {63, {0, 2, 2, 1, 0, 0, 0, 0}}, {64, {1, 2, 3, 4}}, {65, {18, 36}}, {66, {174}},
      {71, {40, 20}}, {72, {0, 4, 3, 2, 1, 1, 1, 1}}, {73, {1, 2, 3, 4}}, {74, {10, 10}}, {75, {20, 40}},
      {76, {10, 36}}, {77, {60}},
      {82, {0, 6, 5, 4, 3, 2, 2, 2}},
      {94, {0, 7, 14, 21, 28, 35, 42, 49, 56, 63, 70, 77, 84, 91, 98, 105}},
      {95, {0, 1, 2, 3, 4, 5, 11, 20, 32, 47, 65, 86, 110, 137, 167, 200}},
      {96, {6, 5, 4, 4, 4, 4, 5, 6}}, {97, {4, 4, 3, 3, 3, 3, 4, 4}}, {98, {10}}, {99, {600}},
      {111, {12}}, {112, {20}}, {113, {20}},
  };
  for (const auto& [slot, values] : defaults) EXPECT_EQ(Values(slot), values) << slot;
  // The storage is the live variable the code reads.
  EXPECT_EQ(eval_term_table[11].storage, piece_value_pairs[kPawn]);
  // Here and in its neighbours the addresses are compared, not the values: an equal copy held
  // elsewhere would fail.
  EXPECT_EQ(eval_term_table[23].storage, &draw_bias_setting);
  EXPECT_EQ(eval_term_table[94].storage, shield_curve);
  EXPECT_EQ(eval_term_table[5].storage, &prune_depth);
}

// Squares count from a1 = 0 to h8 = 63. A board pair is indexed by phase * 128 + side * 64 +
// square with black's grid first, so 64 + 11 is white's d2 in the middlegame and 128 + 64 + 11 the
// same square in the endgame.
TEST(TermTable, BoardTablesHoldWhitesGridAndItsRankMirror) {
  // The pawn table: -12 on d2 and e2, 70 on the seventh, in both phases.
  const std::vector<int> pawn = Values(31);
  for (int phase = 0; phase < 2; ++phase) {
    EXPECT_EQ(pawn[phase * 128 + 64 + 11], -12);
    EXPECT_EQ(pawn[phase * 128 + 64 + 12], -12);
    EXPECT_EQ(pawn[phase * 128 + 64 + 48], 70);
  }
  EXPECT_EQ(Values(51)[64 + 0], -19);   // knight a1
  EXPECT_EQ(Values(62)[64 + 60], 4);    // bishop e8
  EXPECT_EQ(Values(81)[64 + 27], 8);    // queen d4
  EXPECT_EQ(Values(52)[64 + 36], 8);    // knight outpost e5
  EXPECT_EQ(Values(92)[64 + 63], -20);  // king, kside pawns, h8
  EXPECT_EQ(Values(93)[64 + 7], -60);   // king, qside pawns, h1
  // s ^ 56 flips the rank and keeps the file: 12 (e2) becomes 52 (e7). Black's entry on e7 must
  // thus equal white's on e2, with the same sign.
  for (const ExpectedSlot& expected : kSlots) {
    const std::vector<int> v = expected.kind == kTermHeading ? std::vector<int>{} : Values(expected.slot);
    if (expected.kind == kTermBoardPair) {
      for (int phase = 0; phase < 2; ++phase)
        for (int s = 0; s < 64; ++s) ASSERT_EQ(v[phase * 128 + s], v[phase * 128 + 64 + (s ^ 56)]) << expected.slot;
      for (int s = 0; s < 128; ++s) ASSERT_EQ(v[s], v[128 + s]) << expected.slot;  // mg and eg equal
    } else if (expected.kind == kTermSideBoards) {
      // One grid for each side and no phases: black's 64 values, then white's.
      for (int s = 0; s < 64; ++s) ASSERT_EQ(v[s], v[64 + (s ^ 56)]) << expected.slot;
    } else if (expected.kind == kTermRankTable) {
      // Indexed by phase * 16 + side * 8 + rank, where 7 - r is the mirrored rank. Black's entry 1
      // pairs with white's entry 8 + 6 = 14.
      for (int phase = 0; phase < 2; ++phase)
        for (int r = 0; r < 8; ++r) ASSERT_EQ(v[phase * 16 + r], v[phase * 16 + 8 + 7 - r]) << expected.slot;
    }
  }
  // The first eight values are black's middlegame row and the last eight white's endgame row.
  // Black's peak of 200 is at index 1, his second rank from the bottom of the board, and white's
  // 234 at index 6, the seventh rank.
  const std::vector<int> passed = Values(33);
  EXPECT_EQ(std::vector<int>(passed.begin(), passed.begin() + 8), (std::vector<int>{0, 200, 120, 80, 20, 0, 0, 0}));
  EXPECT_EQ(std::vector<int>(passed.begin() + 24, passed.end()), (std::vector<int>{0, 2, 2, 24, 95, 140, 234, 0}));
}

TEST(TermTable, DivisorsAndIndexesAreClamped) {
  // These are live globals that other tests read, so they are restored by hand at the end. The
  // checks between are EXPECTs because a failing ASSERT would return early and leave the changed
  // values behind.
  const int saved_depth = prune_depth, saved_pawn = piece_value_pairs[kPawn][kWhite];
  prune_depth = 40;
  piece_value_pairs[kPawn][kWhite] = 0;
  ClampTermValues();
  EXPECT_EQ(prune_depth, kPruneMarginSlots);
  EXPECT_EQ(piece_value_pairs[kPawn][kWhite], 1);
  // Values already in range must come through unchanged.
  prune_depth = 3;
  piece_value_pairs[kPawn][kWhite] = 150;
  ClampTermValues();
  EXPECT_EQ(prune_depth, 3);
  EXPECT_EQ(piece_value_pairs[kPawn][kWhite], 150);
  prune_depth = saved_depth;
  piece_value_pairs[kPawn][kWhite] = saved_pawn;
}

// Runs a printer and returns what it wrote to stdout. GoogleTest allows one stdout capture at a
// time, so calls must not be nested.
template <typename Fn>
std::string Printed(Fn fn) {
  testing::internal::CaptureStdout();
  fn();
  // Pushes text still in the stdio buffer into the capture before it is read.
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Builds the cells the printers are expected to write: at least three characters and a blank, so
// {-12, 0} gives "-12   0 ". The last cell keeps its blank too, and a value of four characters,
// such as -100, widens the row.
std::string Row(const int* values, int count) {
  std::string text;
  char buffer[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(buffer, sizeof buffer, "%3d ", values[i]);
    text += buffer;
  }
  return text;
}

const std::string kHeader8 = std::string("    ----------- Middlegame -----------   ") + "    ------------- Endgame -----------" + "\n";

// Expected text of two boards side by side. Each pointer is to the a1 entry of a 64-square grid;
// the loop starts at offset 56 to put rank 8 on top.
std::string BoardPair(const int* left, const int* right) {
  std::string text = kHeader8;
  for (int rank = 7; rank >= 0; --rank) {
    text += "    " + Row(left + 8 * rank, 8) + "  |  " + std::to_string(rank + 1) + "  |" + "  " +
            Row(right + 8 * rank, 8) + "\n";
  }
  text += "    ----------------------------------       ---------------------------------\n";
  text += std::string("      a   b   c   d   e   f   g   h        ") + "      a   b   c   d   e   f   g   h\n";
  return text;
}

// The printer is given the start of each phase and skips black's grid itself, hence the expected
// offsets 64 and 128 + 64 = 192.
TEST(TermDisplay, PawnTableListsWhitesGridsRankEightFirst) {
  const int* values = eval_term_table[31].storage;
  const std::string text = Printed([&] { ShowBoardTermPair2(values, values + 128); });
  EXPECT_EQ(text, BoardPair(values + 64, values + 192));
  EXPECT_NE(text.find("    " + Row(values + 64 + 8, 8) + "  |  2  |"), std::string::npos);
  // A literal row, independent of the Row helper, so a formatting error made in both places would
  // still show.
  EXPECT_NE(text.find("  0   0   0 -12 -12   0   0   0 "), std::string::npos);
}

// Unlike the printer for phase pairs, this one prints from the very pointers it is given: black's
// grid on the left, white's on the right, under the same header line.
TEST(TermDisplay, SideBoardsShowBlackThenWhite) {
  const int* values = eval_term_table[52].storage;
  EXPECT_EQ(Printed([&] { ShowBoardTermPair(values, values + 64); }), BoardPair(values, values + 64));
}

// Each pointer is to the start of a phase, where black's eight ranks lie. The endgame row 0 234
// 140 95 24 2 2 0 is therefore white's row reversed. The middle column has no rank number, as the
// ranks run across.
TEST(TermDisplay, RankTermsShowBlacksRows) {
  const int* values = eval_term_table[33].storage;
  const std::string text = Printed([&] { ShowTermPair8(values, values + 16); });
  EXPECT_EQ(text, kHeader8 + "    " + "  0 200 120  80  20   0   0   0 " + "  |     |" + "  " +
                      "  0 234 140  95  24   2   2   0 " + "\n");
}

TEST(TermDisplay, VectorsAndShortPairs) {
  EXPECT_EQ(Printed([] { PrintIntRow(eval_term_table[53].storage, 8); }), "     0   3   3   2   1   0   0   0 \n");
  // Nine values serve both forms: the five-value form must stop after 5 and -5. The opposite signs
  // show which array went to which side.
  const int mg[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, eg[9] = {-1, -2, -3, -4, -5, -6, -7, -8, -9};
  EXPECT_EQ(Printed([&] { ShowTermPair5(mg, eg); }), std::string("    ----- Middlegame -----   ") +
                                                         "    ------- Endgame ------" + "\n" + "    " + Row(mg, 5) +
                                                         "  |     |" + "  " + Row(eg, 5) + "\n");
  EXPECT_EQ(Printed([&] { ShowTermPair9(mg, eg); }), std::string("    ------------- Middlegame -------------   ") +
                                                         "    --------------- Endgame --------------" + "\n" +
                                                         "    " + Row(mg, 9) + "  |     |" + "  " + Row(eg, 9) + "\n");
}

// The third argument counts rows of eight. Labels fall from 8 whatever that count is, so with two
// rows the last gets 8 and the first gets 7.
TEST(TermDisplay, RowsAreListedLastFirstWithFallingLabels) {
  int mg[16], eg[16];
  for (int i = 0; i < 16; ++i) mg[i] = i, eg[i] = 100 + i;
  EXPECT_EQ(Printed([&] { ShowTermRows(mg, eg, 2); }),
            kHeader8 + "    " + Row(mg + 8, 8) + "  |  8  |" + "  " + Row(eg + 8, 8) + "\n" + "    " + Row(mg, 8) +
                "  |  7  |" + "  " + Row(eg, 8) + "\n");
}

// The count picks the row length: 20 is printed in tens and 24 in eights, while 18, a multiple of
// neither, goes in sixteens with a short row of 2.
TEST(TermDisplay, ArraysByRowLength) {
  int values[64];
  for (int i = 0; i < 64; ++i) values[i] = i;
  EXPECT_EQ(Printed([&] { ShowTermArray(values, 20); }),
            "    " + Row(values, 10) + "\n" + "    " + Row(values + 10, 10) + "\n");
  EXPECT_EQ(Printed([&] { ShowTermArray(values, 24); }),
            "    " + Row(values, 8) + "\n" + "    " + Row(values + 8, 8) + "\n" + "    " + Row(values + 16, 8) + "\n");
  EXPECT_EQ(Printed([&] { ShowTermArray(values, 18); }),
            "    " + Row(values, 16) + "\n" + "    " + Row(values + 16, 2) + "\n");
  std::string board;
  for (int rank = 7; rank >= 0; --rank) board += "    " + Row(values + 8 * rank, 8) + " | " + std::to_string(rank + 1) + "\n";
  board += "    ---------------------------------\n      a   b   c   d   e   f   g   h\n";
  // A count of -64 selects the board form, with rank 8 first, rank numbers and a line of file
  // letters.
  EXPECT_EQ(Printed([&] { ShowTermArray(values, -64); }), board);
}

// The size covers both arrays together: 32 prints a row of eight from each pointer, without a
// header, and 4 prints two values from each. An unsupported size gives only the message, which
// shows the number negated.
TEST(TermDisplay, TableRefusesSizesItHasNoFormFor) {
  int values[256] = {};
  EXPECT_EQ(Printed([&] { ShowTermTable(values, values + 128, 64); }), "ERROR, invalid size = -64 in packet\n");
  EXPECT_EQ(Printed([&] { ShowTermTable(values, values + 16, 32); }),
            "    " + Row(values, 8) + "  |     |" + "  " + Row(values + 16, 8) + "\n");
  // All values are zero, so this checks the layout chosen for 256 and not which grid is read.
  EXPECT_EQ(Printed([&] { ShowTermTable(values, values + 128, 256); }), BoardPair(values, values + 128));
  const int mg[2] = {3, 4}, eg[2] = {5, 6};
  EXPECT_EQ(Printed([&] { ShowTermTable(mg, eg, 4); }), "  3   4   |<mg    eg>|  5   6 \n");
}

}  // namespace
