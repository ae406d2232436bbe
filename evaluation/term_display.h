// Printers that show term values on standard output, "%3d " per value;
// the personality listing uses them.
#pragma once

// "   " and count values on one line.
void PrintIntRow(const int* values, int count);
// A header line, then 5 (8, 9) middlegame and endgame values on one line.
void ShowTermPair5(const int* mg, const int* eg);
void ShowTermPair8(const int* mg, const int* eg);
void ShowTermPair9(const int* mg, const int* eg);
// row_count rows of 8 middlegame and 8 endgame values, the last row first.
void ShowTermRows(const int* mg, const int* eg, int row_count);
// Two 64-square grids side by side, rank 8 on top.
void ShowBoardTermPair(const int* left, const int* right);
// Each argument holds a [black, white] pair of grids; shows the white grids.
void ShowBoardTermPair2(const int* mg_pair, const int* eg_pair);
// count > 0: rows of 10, 16 or 8 values; count < 0: one 8 x 8 board.
void ShowTermArray(const int* values, int count);
// Chooses a form by the size; sizes 21 to 128 other than 32 are refused
// with an error message.
void ShowTermTable(const int* mg, const int* eg, int size);
