// The rules that decide how far a move is searched, shared by the node
// search and the split-point search so both prune and reduce alike.
#pragma once

#include <algorithm>

#include "evaluation/weights.h"
#include "position/tables.h"
#include "search/search_block.h"


// Futility margin for the depth left; the depth is a tunable term and may
// be out of the table's range.
inline int PruneMargin(int depth) { return prune_margin[std::clamp(depth, 0, kPruneMarginSlots - 1)]; }

// A late quiet move may be reduced when enough depth is left, unless it is
// a pawn move whose path no enemy pawn can stop (a passed pawn's push).
inline bool LateMoveReducible(const SearchBlock* block, MoveWord move, int wtm, int depth) {
  return depth - 1 - lmr_reduction >= lmr_min_distance &&
         (MovePiece(move) != kPawn ||
          (passed_pawn_masks[wtm][MoveTo(move)] & block->position.bitboards[!wtm][kPawn]) != 0);
}
