// Move-tree leaf counting (perft): the correctness check of the move
// generators and of making and unmaking moves.
#pragma once

#include "position/types.h"

struct SearchBlock;

// Leaves counted by CountLeafNodes; the caller clears it.
extern u64 perft_leaf_count;

// Adds to perft_leaf_count the number of legal move sequences of length
// depth from the block's position at ply with side to move. The list of
// ply starts at list_end[ply - 1]; ply + depth must not pass 64.
void CountLeafNodes(SearchBlock* block, int ply, int depth, int side);
