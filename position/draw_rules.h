// Repetition and fifty-move draw predicates for the position at ply with
// side to move, read from that side's repetition list.
#pragma once

struct SearchBlock;

// 1 when the fifty-move count is 100 or more, or the position repeats one
// of the side's earlier positions other than the newest (two plies back,
// which cannot be the same); 0 when the count is 3 or less.
int IsRepetitionOrFiftyDraw(const SearchBlock* block, int ply, int side);
// 1 when the fifty-move count is 100 or more, or the position is anywhere
// in the side's list.
int ScanRepetitionList(const SearchBlock* block, int ply, int side);
// 2 when the fifty-move count is 100 or more; 1 when the position is on
// the board for the third time with the same side to move; else 0.
int ClassifyClaimableDraw(const SearchBlock* block, int ply, int side);
