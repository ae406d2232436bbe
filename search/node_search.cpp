// The full-width node search.
#include "evaluation/weights.h"
#include "search/search_hooks.h"
#include "position/attacks.h"
#include "position/make_move.h"
#include "position/tables.h"
#include "position/zobrist.h"
#include "search/move_picker.h"
#include "search/move_rules.h"
#include "search/search.h"
#include "search/tablebase_probe.h"
#include "search/threads.h"
#include "search/tt.h"
#include "tablebases/probe.h"

void UpdateKillerMoves(SearchBlock* block, int ply, u32 move) {
  UpdateKillers(block->killer_moves[ply], move);
}

namespace {

// A tablebase score on the search's scale at this node. A draw leans one
// point toward the side with more material, so that the search still
// prefers keeping it.
inline int MapTablebaseScore(const SearchBlock* block, int s, int wtm, int ply) {
  if (s > kMateThreshold) return s - ply + 1;
  if (s < -kMateThreshold) return s + ply;
  if (s != 0) return s;
  const int balance = block->position.material_balance;
  int v = draw_result_score[wtm];
  if ((balance > 0 && wtm) || (balance < 0 && !wtm)) v += 1;
  else if (balance != 0) v -= 1;
  return v;
}


// Nodes a worker takes from the shared countdown at once.
constexpr int kWorkerCountdownSlice = 64;

// The main thread counts every node on the countdown; a worker takes its
// nodes from it in slices, so that the word every thread shares is written
// by the workers once a slice rather than at each node. 1 when the count
// has run out.
inline bool TimeCheckDue(const SearchBlock* block) {
  if (block->owner_thread == 0) return time_check_countdown.fetch_sub(1, std::memory_order_relaxed) - 1 <= 0;
  thread_local int slice_left = 0;
  if (--slice_left > 0) return false;
  slice_left = kWorkerCountdownSlice;
  return time_check_countdown.fetch_sub(kWorkerCountdownSlice, std::memory_order_relaxed) - kWorkerCountdownSlice <= 0;
}

}  // namespace

int SearchNode(SearchBlock* block, int alpha, int beta, int wtm, int depth, int ply, int do_null) {
  // 1. Time and input: a stop unwinds every thread.
  if (TimeCheckDue(block)) {
    time_check_countdown.store(time_check_interval, std::memory_order_relaxed);
    if (ShouldStopInTree(block)) {
      stopped_on_time.fetch_add(1, std::memory_order_relaxed);
      stop_requested.store(1, std::memory_order_relaxed);
      return 0;
    }
    if (block->owner_thread == 0 && SearchInputWaits()) HandleInputInTree(ply);
  }
  const u64 nodes_at_entry = block->node_count;

  // 2. Too deep, or drawn by rule (repetition, fifty moves).
  if (ply > 63) return beta;

  if (IsDrawByRule(block, ply, wtm)) {
    const int v = draw_result_score[wtm];
    if (v < beta) RecordLineEnd(block, ply, 0);
    return v;
  }

  // 3. The transposition table: a cutoff, an exact value, or no null move.
  {
    int value = alpha;
    switch (ProbeTransTable(block, ply, depth, wtm, &value, beta)) {
      case kProbeAvoidNull:
        do_null = 0;
        break;
      case kProbeUpperCut:
        return alpha;
      case kProbeLowerCut:
        return beta;
      case kProbeExact:
        if (value < beta) RecordLineEnd(block, ply, 1);
        return value;
      case kProbeTablebase:
        if (value < beta) RecordLineEnd(block, ply, 2);
        return value;
      default:
        break;
    }
  }

  // 4. The tablebases, after a capture or near the root.
  const PlyStatus& status = block->ply_status[ply];
  if (ply <= current_iteration && block->position.TotalAllPieces <= probe_men_limit &&
      status.castle_rights[0] + status.castle_rights[1] == 0 &&
      (IsCaptureOrPromotion(u32(block->ply_move[ply - 1])) || ply <= 2)) {
    block->tb_probe_count++;
    int s;
    if (LookUpTablebaseScore(block, ply, wtm, &s)) {
      block->tb_hit_count++;
      const int value = MapTablebaseScore(block, s, wtm, ply);
      if (value < beta) RecordLineEnd(block, ply, 2);
      block->ply_path[ply].pathl = 0;
      // The result needs no move, and ply_path[ply] holds none of this
      // node's: storing its stale move would mislead the next probe.
      StoreTransTable(block, ply, kTablebaseDraft, wtm, kBoundExact, value, 0);
      return value;
    }
  }

  block->ply_in_check[ply + 1] = 0;
  block->list_end[ply] = block->list_end[ply - 1];
  const int in_check = block->ply_in_check[ply];

  // 5. Null move: a pass that still fails high cuts the node off.
  const int non_pawn = block->position.piece_tally[wtm][0];
  if (do_null && beta == alpha + 1 && depth > 1 && !in_check && non_pawn != 0 && (non_pawn > 9 || depth < 7)) {
    block->picked_phase[ply] = 0;
    block->ply_move[ply] = 0;
    PlyStatus& next = block->ply_status[ply + 1];
    next.castle_rights[0] = status.castle_rights[0];
    next.castle_rights[1] = status.castle_rights[1];
    next.fifty_move_count = 0;
    next.ep_square = 0;
    const u64 saved_key = block->position.hash_key;
    if (status.ep_square) block->position.hash_key ^= ep_keys[status.ep_square];
    const int v = SearchChild(block, beta - 1, beta, wtm, depth - null_move_reduction, ply, 0);
    block->position.hash_key = saved_key;
    if (SearchStopping(block)) return 0;
    if (v >= beta) {
      StoreTransTable(block, ply, depth, wtm, kBoundLower, v, 0);
      return v;
    }
  }

  // 6. The move loop: the first move with the full window, the later ones
  // with a null window and a re-search when they beat alpha.
  int moves_searched = 0;
  block->next_status[ply].phase = kPickHashMove;
  int a = alpha;
  int upper = beta;   // the first move gets the full window, later ones a null window
  u32 first_move = 0;
  while (const int phase = in_check ? PickEvasion(block, ply, wtm) : PickMove(block, ply, wtm)) {
    block->picked_phase[ply] = u8(phase);
    const MoveWord move = MoveWord(block->ply_move[ply]);
    PlayMove(block, ply, move, wtm);
    CountNodes(block);
    if (moves_searched == 0) first_move = move;

    // Evasions are generated legal, but a hash move is only pseudo-legal
    // (a key collision can bring any move), so it is tested in check too.
    if ((!in_check || phase == kPickHashMove) && InCheck(block, wtm)) {
      TakeBackMove(block, ply, move, wtm);
    } else {
      const DepthChange change =
          ChangeDepth(block, ply, move, wtm, depth, in_check, phase == kPickRemaining, moves_searched > 0, a);
      if (change.pruned) {
        TakeBackMove(block, ply, move, wtm);
      } else {
        const int v = SearchMoveWindows(block, a, upper, beta, wtm, depth, change.extension, ply);
        if (SearchStopping(block)) {
          TakeBackMove(block, ply, move, wtm);
          return 0;
        }
        if (v >= beta) {
          UpdateKillers(block->killer_moves[ply], move);
          TakeBackMove(block, ply, move, wtm);
          StoreTransTable(block, ply, depth, wtm, kBoundLower, v, move);
          block->cutoff_count++;
          if (moves_searched == 0) block->first_move_cutoff_count++;
          return v;
        }
        if (v > a) a = v;   // the child has copied its line into ply_path[ply]
        moves_searched++;
        upper = a + 1;
        TakeBackMove(block, ply, move, wtm);
        if (SearchStopping(block)) return 0;
      }
    }

    // 7. Offer the rest of this node to idle threads once it has shown it
    // is worth sharing.
    if (idle_threads != 0 && moves_searched > 0 &&
        block->node_count - nodes_at_entry > u64(split_min_nodes.load(std::memory_order_relaxed))) {
      block->split_alpha = block->split_value = a;
      block->split_beta = beta;
      block->split_side = wtm;
      block->split_ply = ply;
      block->split_depth = depth;
      if (OfferSplitPoint(block)) {
        if (SearchStopping(block)) return 0;
        if (block->owner_thread == 0 && SearchInputWaits()) HandleInputInTree(ply);
        const int r = block->split_result;
        if (r <= a) continue;   // the pickers have no move left
        if (r >= beta) {
          UpdateKillers(block->killer_moves[ply], u32(block->split_best_move));
          StoreTransTable(block, ply, depth, wtm, kBoundLower, r, u32(block->split_best_move));
          block->cutoff_count++;
          return r;
        }
        a = r;
        moves_searched++;
        upper = a + 1;
      }
    }
  }

  // 8. The result: mate or stalemate without a legal move, else the bound
  // or exact value stored with its move.
  if (moves_searched == 0) {
    const int v = InCheck(block, wtm) ? ply - kMateBase : draw_result_score[wtm];
    if (alpha <= v && v < beta) RecordLineEnd(block, ply, 0);
    return v;
  }
  if (a == alpha) {
    StoreTransTable(block, ply, depth, wtm, kBoundUpper, a, first_move);
    return a;
  }
  BackUpLine(block, ply);
  const u32 best = u32(block->ply_path[ply].line_moves[ply]);
  UpdateKillers(block->killer_moves[ply], best);
  StoreTransTable(block, ply, depth, wtm, kBoundExact, a, best);
  return a;
}
