// The tablebase probe of a block's position at ply, as the search and its
// callers ask it: a drawn entry scores the draw score of the side to move.
#pragma once

#include "search/search_block.h"
#include "tablebases/probe.h"

inline int LookUpTablebaseScore(SearchBlock* block, int ply, int wtm, int* score) {
  return ProbeTablebaseScore(block->position, block->ply_status[ply].ep_square, wtm, draw_result_score[wtm], score);
}
