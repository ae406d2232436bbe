// The stop test the search runs whenever the shared node countdown runs
// out, and between root moves.
#pragma once

#include "search/search_block.h"

// 1 when the search must stop now. stop_ok is 1 between root moves, 0
// inside the tree, where some rules wait for the next root move.
int ShouldStopOnTime(SearchBlock* block, int stop_ok);
