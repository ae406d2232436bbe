// Endgame tablebase lookup for the search.
#pragma once

struct SearchBlock;

// 1 with *score set (on the search's scale, from the view of the side to
// move at ply) when a registered table knows the block's position at ply;
// 0 when no table answers.
// Most men of a position any registered table covers; 0 with no tables.
extern int tb_max_pieces;

int LookUpTablebaseScore(SearchBlock* block, int ply, int wtm, int* score);
