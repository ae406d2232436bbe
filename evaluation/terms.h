// The term table: one slot per tunable weight of the evaluation (and a few
// search settings), describing the live variable so that the personality
// command can list, set, save and load it by slot number. The slot numbers
// are part of the personality file format.
#pragma once

#include "position/types.h"

// Layouts of a term's values.
constexpr int kTermHeading = 0;        // label only
constexpr int kTermInt = 1;            // one int
constexpr int kTermPair = 2;           // [mg, eg]
constexpr int kTermBoardPair = 3;      // int[2][2][64] [mg/eg][side][square]
constexpr int kTermSideBoards = 4;     // int[2][64] [side][square]
constexpr int kTermRankTable = 6;      // int[2][2][8] [mg/eg][side][rank]
constexpr int kTermVector = 8;         // value_count ints
constexpr int kTermSidePair = 9;       // [black, white]

constexpr int kEvalTermSlots = 256;
constexpr int kTermLabelLength = 37;   // labels are padded with blanks

struct EvalTerm {
  const char* label;   // null: empty slot
  i32 kind;
  i32 value_count;     // 0 for a single int
  int* storage;        // null: a heading
};

extern const EvalTerm eval_term_table[kEvalTermSlots];

// Brings the weights that serve as divisors or indexes back into the range
// their users need: a white pawn value of 0 becomes 1, prune_depth at
// most kPruneMarginSlots. The personality command runs it after it
// stores new values, before FillShelterTropismPenalty.
void ClampTermValues();
