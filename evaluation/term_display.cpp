/*
 * Formats arrays of weights as text columns on standard output, middlegame values on the left and
 * endgame values on the right. Two small helpers print one line holding both halves, with or
 * without a row label, and the public functions add headers and decide which rows to print and in
 * what order. ShowTermTable picks a layout from the size alone. The values are only read and no
 * state is kept between calls, so callers must pass arrays at least as long as the chosen layout
 * reads.
 */
#include "evaluation/term_display.h"

#include <cstdio>

#include "base/messages.h"

namespace {

// These strings are spaced by hand for eight values a side at four characters each, the width
// PrintValues produces. A change to its format means respacing them too.
constexpr const char* kHeader8 =
    "    ----------- Middlegame -----------       ------------- Endgame -----------\n";
constexpr const char* kBoardRule = "    ----------------------------------       ---------------------------------\n";
// Has no newline, unlike kFileLettersEnd, so that the two print as one line with the letters under
// both boards.
constexpr const char* kFileLetters = "      a   b   c   d   e   f   g   h        ";
constexpr const char* kFileLettersEnd = "      a   b   c   d   e   f   g   h\n";

// Writes no newline, which lets callers put two runs and a separator on one line. A count of zero
// or less prints nothing. The width of 3 is a minimum: -125 takes four characters and pushes the
// rest of its line one column right.
void PrintValues(const int* values, int count) {
  for (int i = 0; i < count; ++i) std::printf("%3d ", values[i]);
}

// Serves the layouts without row labels; count applies to each side, so 5 prints ten values in
// all.
void PrintPairLine(const int* mg, const int* eg, int count) {
  std::printf("    ");
  PrintValues(mg, count);
  std::printf("  |     |");
  std::printf("  ");
  PrintValues(eg, count);
  std::printf("\n");
}

// One labelled line of 8 + 8 values.
void PrintLabelledRow(const int* left, const int* right, int label) {
  std::printf("    ");
  PrintValues(left, 8);
  std::printf("  |  %d  |", label);
  std::printf("  ");
  PrintValues(right, 8);
  std::printf("\n");
}

}  // namespace

void PrintIntRow(const int* values, int count) {
  std::printf("   ");
  PrintValues(values, count);
  std::printf("\n");
}

void ShowTermPair5(const int* mg, const int* eg) {
  std::printf("    ----- Middlegame -----       ------- Endgame ------\n");
  PrintPairLine(mg, eg, 5);
}

void ShowTermPair8(const int* mg, const int* eg) {
  std::printf("%s", kHeader8);
  PrintPairLine(mg, eg, 8);
}

void ShowTermPair9(const int* mg, const int* eg) {
  std::printf("    ------------- Middlegame -------------       --------------- Endgame --------------\n");
  PrintPairLine(mg, eg, 9);
}

// Rows are stored lowest first and printed highest first. With row_count 8, position 0 gives row
// 7, which starts at offset 56 and is labelled 8; the last pass prints offset 0 with label 1.
// Labels count down from 8 whatever row_count is.
void ShowTermRows(const int* mg, const int* eg, int row_count) {
  std::printf("%s", kHeader8);
  for (int position = 0; position < row_count; ++position) {
    const int row = row_count - 1 - position;
    PrintLabelledRow(mg + 8 * row, eg + 8 * row, 8 - position);
  }
}

void ShowBoardTermPair(const int* left, const int* right) {
  std::printf("%s", kHeader8);
  // The rank index is zero-based while the label is the chess rank: index 7 reads values 56 to 63
  // and prints as rank 8, so square 0 ends up at the bottom left, above the letter a.
  for (int rank = 7; rank >= 0; --rank) PrintLabelledRow(left + 8 * rank, right + 8 * rank, rank + 1);
  std::printf("%s", kBoardRule);
  std::printf("%s%s", kFileLetters, kFileLettersEnd);
}

void ShowBoardTermPair2(const int* mg_pair, const int* eg_pair) {
  // Black's 64 squares come first in each pair, so adding 64 skips them.
  ShowBoardTermPair(mg_pair + 64, eg_pair + 64);
}

// The sign of count selects the form. A negative count is only a flag: its magnitude is ignored
// and 64 values are read. Zero prints nothing.
void ShowTermArray(const int* values, int count) {
  if (count > 0) {
    // The tests run in order, so a count that fits several widths takes the first: 80 prints as
    // eight rows of 10, although 16 and 8 divide it too. 24 gives three rows of 8, and a count
    // that fits none, such as 4, falls back to 16 a row.
    const int per_row = count % 10 == 0 ? 10 : count % 16 == 0 ? 16 : count % 8 == 0 ? 8 : 16;
    for (int start = 0; start < count; start += per_row) {
      std::printf("    ");
      // Shortens the last row when count is not a multiple of per_row, so nothing past the end of
      // values is read; a count of 20 never needs it, a count of 4 does.
      PrintValues(values + start, count - start < per_row ? count - start : per_row);
      std::printf("\n");
    }
  } else if (count < 0) {
    for (int rank = 7; rank >= 0; --rank) {
      std::printf("    ");
      PrintValues(values + 8 * rank, 8);
      std::printf(" | %d\n", rank + 1);
    }
    std::printf("    ---------------------------------\n");
    std::printf("%s", kFileLettersEnd);
  }
}

// Here size counts middlegame and endgame values together, and a side's share is derived from it.
// The exact sizes 256 and 32 are tested first because the range test below would otherwise also
// catch 256.
void ShowTermTable(const int* mg, const int* eg, int size) {
  if (size == 256) {
    ShowBoardTermPair(mg, eg);
  } else if (size == 32) {
    PrintPairLine(mg, eg, 8);
  } else if (size >= 129) {
    // Each printed row stands for 32 of the counted values, and the division drops any remainder:
    // 192 gives six rows, the first starting at offset 40 in both tables.
    const int rows = size / 32;
    for (int position = 0; position < rows; ++position) {
      const int row = rows - 1 - position;
      PrintLabelledRow(mg + 8 * row, eg + 8 * row, 8 - position);
    }
  } else if (size <= 20) {
    // Half of size belongs to each side, so a size of 2 prints one value, the separator and one
    // value. There is no header line, which is why the separator itself names the sides. A size of
    // zero or below also lands here and prints only the separator.
    PrintValues(mg, size / 2);
    std::printf("  |<mg    eg>|");
    PrintValues(eg, size / 2);
    std::printf("\n");
  } else {
    EmitMessage(kAlwaysShow, "ERROR, invalid size = -%d in packet\n", size);
  }
}
