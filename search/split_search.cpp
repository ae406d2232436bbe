// The move loop of a split node, run by each joining thread in its own
// split block; it is the node search's loop, with its depth rule and child
// search, and the moves taken from the parent's picker under the parent's
// lock.
#include "evaluation/weights.h"
#include "position/attacks.h"
#include "position/make_move.h"
#include "position/tables.h"
#include "search/move_picker.h"
#include "search/root.h"
#include "search/move_rules.h"
#include "search/search.h"
#include "search/split_point.h"
#include "search/threads.h"

namespace {

// The root entry of a move; under best_line_lock. Found by the move, as a
// new best move reorders the list while the split runs.
RootListEntry* RootEntryOf(i32 move) {
  for (int i = 0; i < root_candidate_count; ++i)
    if (root_candidates[i].move == move) return &root_candidates[i];
  return nullptr;
}

int PickFromParent(SearchBlock* block, SearchBlock* parent, int wtm, int ply, int in_check) {
  LockSpin(parent->split_lock);
  int phase;
  if (ply == 1) {
    LockSpin(best_line_lock);
    phase = PickRootMove(parent, block, wtm);
    block->root_candidate_index = parent->root_candidate_index;
    UnlockSpin(best_line_lock);
  } else {
    phase = in_check ? PickEvasion(parent, ply, wtm) : PickMove(parent, ply, wtm);
  }
  block->picked_phase[ply] = u8(phase);
  block->ply_move[ply] = parent->ply_move[ply];
  UnlockSpin(parent->split_lock);
  return phase;
}

// A fail high here makes the siblings' work useless.
void StopSiblings(SearchBlock* block, SearchBlock* parent) {
  LockSpin(parallel_lock);
  ++split_aborts;
  LockSpin(parent->split_lock);
  if (!block->cancelled.load(std::memory_order_relaxed)) {
    for (int i = 0; i < thread_limit; ++i)
      if (i != block->owner_thread && parent->child_block[i]) StopBlockTree(parent->child_block[i]);
  }
  UnlockSpin(parent->split_lock);
  UnlockSpin(parallel_lock);
}

}  // namespace

int SearchSplitBlock(SearchBlock* block, int alpha, int beta, int /*value*/, int wtm, int depth, int ply) {
  SearchBlock* parent = block->parent_block;
  const int in_check = block->ply_in_check[ply];
  i32 interrupted_move = 0;

  while (const int phase = PickFromParent(block, parent, wtm, ply, in_check)) {
    const MoveWord move = MoveWord(block->ply_move[ply]);
    PlayMove(block, ply, move, wtm);
    CountNodes(block);
    const u64 nodes_before = block->node_count;

    // As in the node search: a hash move is only pseudo-legal, in check too.
    if ((!in_check || phase == kPickHashMove) && InCheck(block, wtm)) {
      TakeBackMove(block, ply, move, wtm);
      continue;
    }
    // Every move of a split node has a searched move before it, so the
    // move count does not matter; the root is never pruned.
    const DepthChange change =
        ChangeDepth(block, ply, move, wtm, depth, in_check, phase == kPickRemaining, ply > 1, alpha);
    if (change.pruned) {
      TakeBackMove(block, ply, move, wtm);
      continue;
    }
    const int v = SearchMoveWindows(block, alpha, alpha + 1, beta, wtm, depth, change.extension, ply);

    if (SearchStopping(block)) {
      TakeBackMove(block, ply, move, wtm);
      interrupted_move = i32(move);
      break;
    }
    if (ply == 1) {
      LockSpin(best_line_lock);
      if (RootListEntry* entry = RootEntryOf(i32(move))) entry->subtree_nodes = block->node_count - nodes_before;
      UnlockSpin(best_line_lock);
    }
    if (v > alpha) {
      if (ply == 1) {
        LockSpin(best_line_lock);
        if (v > root_score) {
          RecordRootBestMove(block, v, beta);
          root_score = v;
        }
        UnlockSpin(best_line_lock);
      }
      alpha = v;
      if (v >= beta) {
        TakeBackMove(block, ply, move, wtm);
        StopSiblings(block, parent);
        return v;
      }
    }
    TakeBackMove(block, ply, move, wtm);
    if (SearchStopping(block)) break;
  }

  // A root move cut short by a sibling's fail high is handed out again when
  // the root is searched anew.
  if (ply == 1 && interrupted_move && block->cancelled.load(std::memory_order_relaxed)) {
    LockSpin(best_line_lock);
    if (RootListEntry* entry = RootEntryOf(interrupted_move)) entry->search_flags &= ~kRootHandedOut;
    UnlockSpin(best_line_lock);
  }
  return alpha;
}
