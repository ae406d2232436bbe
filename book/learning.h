// Book learning: the game's book line, the first searches after the book,
// the value they (or the game's result) give, and the write of that value
// into the book.bin records of the book moves the program played.
#pragma once

#include "position/types.h"

// Program moves since the last book move; 0 while still in book.
extern int moves_since_book;
// The game's result from the program's point of view (300 won, -300 lost,
// 1 drawn, or a search score); 0 until known.
extern int game_result_value;

// The searches sampled after the book.
constexpr int kLearnSamples = 10;
extern int learn_scores[kLearnSamples];
extern int learn_depths[kLearnSamples];

// The game's book line: for each book move of the program, the book.bin
// cluster offset of its position, its record key and the number of
// candidates it was chosen from.
constexpr int kBookLineSlots = 64;
extern int book_line_length;
extern long book_line_offsets[kBookLineSlots];
extern u64 book_line_keys[kBookLineSlots];
extern int book_line_alternatives[kBookLineSlots];

// Learned values stay within this many centipawns either way.
constexpr int kLearnValueLimit = 600;

// After each of the program's searched moves: samples the first ten
// searches after the book and fixes the value to learn at the eleventh.
// score is the search's score for the program, depth its depth plus 2.
void LearnBook(int score, int depth);
// The value to learn from value found at depth with the rating
// difference (program minus opponent); negative selects the loss table.
int ComputeLearnScore(int value, int depth, int rating_difference, int negative);
// A game-end handler's value (the result, or the last search score): it
// counts only while no value is known yet, so that the value fixed by the
// first searches after the book is the one learned.
void SetGameEndValue(int value);
// Writes game_result_value into the records of the game's book line,
// once per game; nothing without a writable book.bin.
void WriteBookLearning();

// After each of the program's moves: a move from the book joins the
// game's book line.
void RecordBookLineEntry();
// A new game: an empty book line.
void ClearBookLine();
