// The rule that decides how far a move is searched, one for the node, the
// split-point and the root searches, so that all extend, reduce and prune
// alike.
#pragma once

#include <algorithm>

#include "evaluation/weights.h"
#include "position/attacks.h"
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

// How the move just made changes its search depth: extension plies are
// added (a check) or taken off (a late-move reduction); a pruned move is
// not searched at all.
struct DepthChange {
  int extension;
  bool pruned;
};

// The move just made at ply by wtm, with depth plies left at ply. A move
// that gives check is extended and leaves the next ply in check. A late
// move (the picker's last phase, or a reducible root move) that is quiet,
// made out of check and gives none may be reduced, and where may_prune
// allows it is pruned when the material balance plus the futility margin
// cannot reach alpha. Counts extensions, reductions and prunings.
inline DepthChange ChangeDepth(SearchBlock* block, int ply, MoveWord move, int wtm, int depth, int in_check,
                               bool late, bool may_prune, int alpha) {
  DepthChange change{0, false};
  const int gives_check = InCheck(block, !wtm);
  block->ply_in_check[ply + 1] = u8(gives_check);
  if (gives_check) {
    block->check_extension_count++;
    change.extension = check_extension;
  }
  if (late && !in_check && !gives_check && !IsCaptureOrPromotion(move)) {
    if (LateMoveReducible(block, move, wtm, depth)) {
      change.extension -= lmr_reduction;
      block->reduced_count++;
    }
    const int material = wtm ? block->position.material_balance : -block->position.material_balance;
    if (may_prune && depth < prune_depth && material + PruneMargin(depth) <= alpha) {
      block->pruned_count++;
      change.pruned = true;
    }
  }
  return change;
}
