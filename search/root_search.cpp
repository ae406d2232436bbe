#include "search/root.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "book/book_select.h"
#include "evaluation/weights.h"
#include "interface/clock.h"
#include "interface/game_state.h"
#include "base/format.h"
#include "base/messages.h"
#include "search/search_hooks.h"
#include "base/wall_clock.h"
#include "position/attacks.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/movegen.h"
#include "position/tables.h"
#include "search/move_rules.h"
#include "search/search.h"
#include "base/spin_lock.h"
#include "search/tablebase_probe.h"
#include "search/threads.h"
#include "search/time_control.h"
#include "tablebases/probe.h"

namespace {

// Scores that push a move out of the root list, and the bonus that keeps
// the previous best move in front.
constexpr int kDroppedMoveScore = -4000000;
constexpr int kDropBelow = -2999999;
constexpr int kPreviousBestBonus = 2000000;
constexpr int kUnderPromotionMalus = 50;
// The best move stands out when it beats the second by this much.
constexpr int kStandoutMargin = 200;

constexpr u32 kFailHighBits = kRootFailHigh1 | kRootFailHigh2 | kRootFailHigh3;

// Castled or still castling kings are outside what the tables cover.
inline bool WithinTablebaseRange(const SearchBlock* block, int ply) {
  const PlyStatus& status = block->ply_status[ply];
  return tb_max_pieces != 0 && block->position.TotalAllPieces <= tb_max_pieces &&
         status.castle_rights[0] + status.castle_rights[1] == 0;
}

inline bool IsUnderPromotion(MoveWord move) {
  const int promote = MovePromote(move);
  return promote == kKnight || promote == kBishop || promote == kRook;
}

// Orders moves and scores together, highest score first; equal scores
// keep their order.
void SortByScore(MoveWord* moves, int* scores, int count) {
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < count; ++i) {
      if (scores[i] < scores[i + 1]) {
        std::swap(scores[i], scores[i + 1]);
        std::swap(moves[i], moves[i + 1]);
        swapped = true;
      }
    }
  }
}

// After a won root, 1 when every root move keeps a tablebase position
// that the tables score as a draw for the opponent; a move whose
// position the tables do not know ends the walk.
int EveryMoveStaysInTablebase(SearchBlock* block, const MoveWord* moves, int count, int wtm) {
  for (int i = 0; i < count; ++i) {
    PlayMove(block, 1, moves[i], wtm);
    bool differs = false;
    if (WithinTablebaseRange(block, 1)) {
      int s2;
      differs = !LookUpTablebaseScore(block, 2, !wtm, &s2) || s2 != draw_result_score[!wtm];
    }
    TakeBackMove(block, 1, moves[i], wtm);
    if (differs) return 0;
  }
  return 1;
}

u64 NodesOfAllThreads() {
  u64 nodes = NodesOfBlock(search_blocks[0]);
  for (int i = 1; i < kSearchBlockCount; ++i) {
    SearchBlock* split = search_blocks[i];
    if (split && split->in_use.load(std::memory_order_relaxed)) nodes += NodesOfBlock(split);
  }
  return nodes;
}

void PrintRootProgress(SearchBlock* root, SearchBlock* searcher, int index, MoveWord move, int wtm) {
  LockSpin(output_lock);
  snprintf(searcher->move_number_text, sizeof searcher->move_number_text, "%d/%d", index + 1, root_candidate_count);
  const int now = WallClockCentiseconds();
  pv_change_time = now;
  const int elapsed = TimeBetween(search_started_at, now);
  std::printf(ponder_active ? "               %2i   %s%7s?  " : "               %2i   %s%7s*  ", current_iteration,
              FormatTimeFixed(u32(elapsed)), searcher->move_number_text);
  if (verbosity_mask & kShowMoveNumbers) {
    std::printf("%d. ", game_move_number);
    if (!wtm) std::printf("... ");
  }
  snprintf(searcher->current_move_text, sizeof searcher->current_move_text, "%s", MoveToSAN(root, move, 1, wtm));
  search_speed = int(std::min<u64>(NodesOfAllThreads() * 100 / u64(std::max(elapsed, 1)), u64(INT32_MAX)));
  const size_t length = strlen(searcher->current_move_text);
  if (length < 8) {
    memset(searcher->current_move_text + length, ' ', 8 - length);
    searcher->current_move_text[8] = 0;
  }
  std::printf("%s", searcher->current_move_text);
  std::printf("(%snps)             \r", FormatCount(u64(search_speed)));
  std::fflush(stdout);
  UnlockSpin(output_lock);
}

}  // namespace

void PrepareRootMoves(int wtm) {
  SearchBlock* block = search_blocks[0];
  // Ply 1's status is the root's, as the caller left it: a ponder search
  // finds there what the predicted reply wrote.
  block->list_end[1] = block->list_end[0];
  swindle_at_drawn_root = 0;
  int tb_bound = 0;

  int s;
  if (WithinTablebaseRange(block, 1) && LookUpTablebaseScore(block, 1, wtm, &s)) {
    const int balance = block->position.material_balance;
    if (draw_swindle_option && s == draw_result_score[wtm] && (wtm ? balance > 0 : balance < 0))
      swindle_at_drawn_root = 1;
    if (s > kMateThreshold) tb_bound = -s - 1;
  }

  standout_move = 0;
  MoveWord moves[kMaxMovesPerPosition];
  int scores[kMaxMovesPerPosition];
  MoveWord* end = ListCaptureMoves(block, 1, wtm, moves);
  end = ListNonCaptureMoves(block, 1, wtm, end);
  int count = int(end - moves);

  const MoveWord previous_best = MoveWord(previous_variation.line_moves[1]) & kMoveBits;
  for (int i = 0; i < count; ++i) {
    const MoveWord move = moves[i];
    PlayMove(block, 1, move, wtm);
    block->node_count++;
    int score;
    if (InCheck(block, wtm)) {
      score = kDroppedMoveScore;
    } else {
      block->ply_move[1] = i32(move);
      int s2 = 0;
      const bool known = (swindle_at_drawn_root || tb_bound != 0) && WithinTablebaseRange(block, 1) &&
                         LookUpTablebaseScore(block, 2, !wtm, &s2);
      const int draw = draw_result_score[!wtm];
      bool dropped = false;
      if (swindle_at_drawn_root) {
        dropped = known && s2 != draw;   // the move gives the draw away
      } else if (tb_bound != 0 && known) {
        // Keep only the moves that mate no later than the root promises.
        dropped = tb_bound < draw ? s2 > tb_bound : tb_bound > draw ? s2 < tb_bound : false;
      }
      if (dropped) {
        score = kDroppedMoveScore;
      } else {
        score = -QuiescenceCaptures(block, -kMateBase, kMateBase, !wtm, 2);
        if ((move & kMoveBits) == previous_best) score += kPreviousBestBonus;
        if (IsUnderPromotion(move)) score -= kUnderPromotionMalus;
      }
    }
    TakeBackMove(block, 1, move, wtm);
    scores[i] = score;
  }

  SortByScore(moves, scores, count);
  while (count > 0 && scores[count - 1] < kDropBelow) --count;
  root_candidate_count = count;
  if (count > 0 && scores[0] > kPreviousBestBonus / 2) scores[0] -= kPreviousBestBonus;

  // With one legal move there is nothing to stand out from; the single
  // move ends the search early anyway.
  if (count > 1 && scores[0] > scores[1] + kStandoutMargin) {
    const MoveWord best = moves[0];
    const MoveWord reply = prior_opponent_reply;
    const bool recapture = MoveCaptured(best) != 0 && MoveTo(best) == MoveTo(reply) &&
                           MoveCaptured(best) == MovePiece(reply);
    if (recapture || scores[0] <= 99) standout_move = 1;
  }

  if (verbosity_mask & kShowPly1) {
    EmitMessage(kShowPly1, "%d moves at root\n", count);
    EmitMessage(kShowPly1, "        move   score\n");
    for (int i = 0; i < count; ++i) {
      block->ply_move[1] = i32(moves[i]);
      EmitMessage(kShowPly1, "%12s", MoveToSAN(block, moves[i], 1, wtm));
      EmitMessage(kShowPly1, "%8d\n", scores[i]);
    }
  }

  root_all_tb = tb_bound == 0 ? 0 : EveryMoveStaysInTablebase(block, moves, count, wtm);

  // A search held to one move must treat it as its best: first in the
  // list, so that it is never reduced and is searched again after a fail
  // low (the driver re-opens entry 0 only). The move that stood out, if
  // another, no longer leads.
  if (only_move) {
    MoveWord* restricted = std::find(moves, moves + count, MoveWord(only_move));
    if (restricted != moves + count && restricted != moves) {
      std::rotate(moves, restricted, restricted + 1);
      standout_move = 0;
    }
  }

  for (int i = 0; i < count; ++i) {
    root_candidates[i].move = i32(moves[i]);
    root_candidates[i].subtree_nodes = 0;
    root_candidates[i].search_flags = kRootReducible;
  }
  root_candidates[0].search_flags = 0;
}

int PickRootMove(SearchBlock* root, SearchBlock* searcher, int wtm) {
  // Added, not stored: a thread stopping on time meanwhile must not be
  // overwritten.
  const int stop = ShouldStopOnTime(root, 1);
  if (stopped_on_time.fetch_add(stop, std::memory_order_relaxed) + stop) return 0;

  if (root_candidate_count == 1 && !annotating && !ponder_active && !book_search_active && current_iteration > 4) {
    stop_requested.store(1, std::memory_order_relaxed);
    return 0;
  }
  if (root_candidate_count == 0) return 0;

  // While the first move fails low no other move is started: the driver
  // widens the window first.
  int handed_out = 0;
  for (int i = 0; i < root_candidate_count; ++i)
    if (root_candidates[i].search_flags & kRootHandedOut) ++handed_out;
  if (handed_out == 1 && (root_candidates[0].search_flags & kRootHandedOut) && root_score == window_low &&
      !(root_candidates[0].search_flags & kFailHighBits))
    return 0;

  int index = -1;
  for (int i = 0; i < root_candidate_count; ++i) {
    RootListEntry& entry = root_candidates[i];
    if (entry.search_flags & kRootHandedOut) continue;
    if (only_move && entry.move != only_move) {
      entry.search_flags |= kRootHandedOut;
      continue;
    }
    index = i;
    break;
  }
  if (index < 0) return 0;

  RootListEntry& entry = root_candidates[index];
  root->root_candidate_index = index;
  root->ply_move[1] = entry.move;
  entry.search_flags |= kRootHandedOut;

  if (root->node_count > u64(output_node_threshold) && (verbosity_mask & kShowMoves))
    PrintRootProgress(root, searcher, index, MoveWord(entry.move), wtm);

  return (entry.search_flags & kRootReducible) ? kRootPickReducible : kRootPickFull;
}

int ExploreRootMoves(SearchBlock* block, int alpha, int beta, int wtm, int depth) {
  const int in_check = InCheck(block, wtm);
  block->ply_in_check[1] = u8(in_check);
  bool first = true;

  for (;; first = false) {
    const int phase = PickRootMove(block, block, wtm);
    block->picked_phase[1] = u8(phase);
    if (phase == 0) break;
    const MoveWord move = MoveWord(block->ply_move[1]);

    PlayMove(block, 1, move, wtm);
    block->node_count++;
    const u64 nodes_before = block->node_count;
    const DepthChange change =
        ChangeDepth(block, 1, move, wtm, depth, in_check, phase == kRootPickReducible, false, alpha);
    // The first move gets the full window and no re-search.
    const int v = first ? SearchChild(block, alpha, beta, wtm, depth + change.extension, 1)
                        : SearchMoveWindows(block, alpha, alpha + 1, beta, wtm, depth, change.extension, 1);
    if (stop_requested.load(std::memory_order_relaxed)) {
      TakeBackMove(block, 1, move, wtm);
      return 0;
    }

    root_candidates[block->root_candidate_index].subtree_nodes = block->node_count - nodes_before;
    if (v > alpha) {
      RecordRootBestMove(block, v, beta);
      if (v >= beta) {
        root_score = alpha;
        UpdateKillers(block->killer_moves[1], move);
        TakeBackMove(block, 1, move, wtm);
        return v;
      }
      alpha = v;
    }
    root_score = alpha;
    TakeBackMove(block, 1, move, wtm);

    if (root_split_allowed && idle_threads != 0 && CanShareRootWork()) {
      block->split_alpha = block->split_value = alpha;
      block->split_beta = beta;
      block->split_ply = 1;
      block->split_side = wtm;
      block->split_depth = depth;
      if (OfferSplitPoint(block)) {
        if (stop_requested.load(std::memory_order_relaxed)) return 0;
        const int r = block->split_result;
        if (r <= alpha) continue;
        if (r >= beta) {
          // As after a serial fail high, root_score keeps the window's
          // old bound, so the stop and hold-back rules read one meaning.
          root_score = alpha;
          UpdateKillers(block->killer_moves[1], u32(block->split_best_move));
          block->cutoff_count++;
          return r;
        }
        alpha = r;
        root_score = alpha;
        first = false;
        break;
      }
    }
  }

  if (stop_requested.load(std::memory_order_relaxed) || stopped_on_time.load(std::memory_order_relaxed)) return 0;
  if (first) {
    // Nothing was searched: only_move matched no root move.
    const int v = in_check ? kMatedAtRoot : draw_result_score[wtm];
    if (alpha <= v && v < beta) {
      VariationRecord& line = block->ply_path[0];
      line.pathl = 0;
      line.source = 0;
      line.found_at_depth = u8(current_iteration);
    }
    return v;
  }
  UpdateKillers(block->killer_moves[1], u32(block->ply_path[1].line_moves[1]));
  return alpha;
}

void RecordRootBestMove(SearchBlock* block, int value, int beta) {
  if (!output_threshold_passed && block->node_count > u64(output_node_threshold)) output_threshold_passed = 1;
  if (stop_requested.load(std::memory_order_relaxed)) return;

  best_change_depth = current_iteration;
  const i32 move = block->ply_move[1];
  for (int i = 1; i < root_candidate_count; ++i) {
    if (root_candidates[i].move != move) continue;
    const RootListEntry best = root_candidates[i];
    std::memmove(root_candidates + 1, root_candidates, size_t(i) * sizeof(RootListEntry));
    root_candidates[0] = best;
    standout_move = 0;
    break;
  }
  pv_change_time = WallClockCentiseconds();

  VariationRecord& line = block->ply_path[1];
  if (value < beta) {
    TakeBackMove(block, 1, MoveWord(move), root_side);
    ReportThinkingLine(block, kThinkingFailHigh, root_side, TimeBetween(search_started_at, pv_change_time), value, &line);
    PlayMove(block, 1, MoveWord(move), root_side);
  } else if (line.line_moves[1] != move) {
    // A fail high brings no line of its own: the move alone is the line.
    line.line_moves[1] = move;
    line.pathl = 1;
    line.source = 0;
    line.found_at_depth = u8(current_iteration);
  }
  block->ply_path[0] = line;
  search_blocks[0]->ply_path[0] = line;
}
