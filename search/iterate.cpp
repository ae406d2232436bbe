// The iterative-deepening driver.
#include <algorithm>
#include <cstdio>

#include "book/book_select.h"
#include "evaluation/king_safety.h"
#include "interface/clock.h"
#include "base/format.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "search/search_hooks.h"
#include "base/wall_clock.h"
#include "position/attacks.h"
#include "position/legality.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "search/root.h"
#include "search/search.h"
#include "search/tablebase_probe.h"
#include "search/threads.h"
#include "search/time_control.h"
#include "search/tt.h"
#include "tablebases/probe.h"

namespace {

constexpr int kMaxIteration = 60;
constexpr int kAspirationMargin = 40;
constexpr int kLargestCheckInterval = 3000000;
// Nodes between the checks while the root list is built.
constexpr int kPreparationCheckInterval = 20000;
constexpr u32 kFailLowBits = kRootFailLow1 | kRootFailLow2 | kRootFailLow3;
constexpr u32 kFailHighBits = kRootFailHigh1 | kRootFailHigh2 | kRootFailHigh3;

// The next of the three widening steps: 1, 2, then 3 (the open window).
int NextStep(u32& flags, u32 first, u32 second, u32 third) {
  if (!(flags & first)) {
    flags |= first;
    return 1;
  }
  if (!(flags & second)) {
    flags |= second;
    return 2;
  }
  flags |= third;
  return 3;
}

// Plays the previous search's line into the table, so that this search
// follows it first; a move that no longer fits the position ends it.
void InstallPreviousLine(SearchBlock* block, int wtm) {
  const VariationRecord& line = block->ply_path[0];
  const int last = std::min<int>(line.pathl, kMaxPly - 1);
  int side = wtm;
  int installed = 0;
  for (int p = 1; p <= last; ++p) {
    const MoveWord move = MoveWord(line.line_moves[p]);
    if (!IsMoveLegal(block, p, side, move)) {
      EmitMessage(kAlwaysShow, "ERROR, not installing bogus pv info at ply=%d\n", p);
      EmitMessage(kAlwaysShow, "not installing from=%d  to=%d  piece=%d\n", MoveFrom(move), MoveTo(move),
                  MovePiece(move));
      EmitMessage(kAlwaysShow, "pathlen=%d\n", line.pathl);
      break;
    }
    StorePathMoveInHash(block, side, move);
    PlayMove(block, p, move, side);
    side = !side;
    installed = p;
  }
  for (int p = installed; p >= 1; --p) {
    side = !side;
    TakeBackMove(block, p, MoveWord(line.line_moves[p]), side);
  }
}

// How many nodes pass between two time and input checks: about a
// hundredth of a second's worth for short targets, more for long ones.
void SetCheckInterval(const SearchBlock* block) {
  if (block->node_count != 0) {
    if (analysis_loop_active) {
      time_check_interval = std::min(search_speed, 100000);
    } else {
      int interval = std::max(search_speed, 50000);
      if (target_time <= 50)
        interval /= 100;
      else if (target_time <= 100)
        interval /= 20;
      else if (target_time <= 300)
        interval /= 10;
      time_check_interval = interval;
    }
    if (node_limit) time_check_interval = int(std::clamp<i64>(i64(node_limit) - i64(block->node_count), INT32_MIN, INT32_MAX));
  }
  time_check_interval = std::min(time_check_interval, kLargestCheckInterval);
}

void PrintMoveNumber(int mask, int wtm) {
  if (!(verbosity_mask & kShowMoveNumbers)) return;
  EmitMessage(mask, "%d. ", game_move_number);
  if (!wtm) EmitMessage(mask, "... ");
}

// The line that reports a widened window; its mark tells the direction
// from white's point of view and the step ("1", "3" or "M").
void PrintFailLine(SearchBlock* block, bool fail_low, int step, int wtm, int v) {
  const bool white_better = fail_low ? !wtm : wtm;
  const char mark[3] = {white_better ? '+' : '-', "13M"[step - 1], 0};
  if (fail_low) {
    EmitMessage(kShowVariation, "               %2i   %s     %2s   ", current_iteration,
                FormatTimeFixed(u32(ElapsedSince(search_started_at))), mark);
    PrintMoveNumber(kShowVariation, wtm);
    EmitMessage(kShowVariation, "%s?                    \n",
                MoveToSAN(block, MoveWord(root_candidates[0].move), 1, wtm));
    return;
  }
  const int time = TimeBetween(search_started_at, pv_change_time);
  EmitMessage(kShowChanges, "               %2i   %s     %2s   ", current_iteration, FormatTimeFixed(u32(time)),
              mark);
  PrintMoveNumber(kShowChanges, wtm);
  const char* san = MoveToSAN(block, MoveWord(block->ply_path[0].line_moves[1]), 1, wtm);
  EmitMessage(kShowChanges, "%s!                    \n", san);
  int length = 0;
  announce_text[0] = 0;
  if (verbosity_mask & kShowMoveNumbers)
    length = snprintf(announce_text, kAnnounceTextSize, wtm ? " %d." : " %d. ...", game_move_number);
  snprintf(announce_text + length, size_t(kAnnounceTextSize - length), " %s!", san);
  ReportSearchResult(kThinkingFailHigh, wtm, current_iteration, time, v, block->node_count, block->tb_hit_count,
                       announce_text);
}

// Searches one iteration, widening the window after each fail high or
// fail low; returns the score of the last root search.
int SearchIteration(SearchBlock* block, int wtm) {
  for (;;) {
    worker_block[0] = block;
    for (int i = 0; i < root_candidate_count; ++i) {
      if (root_candidates[i].search_flags & kRootHandedOut) continue;
      root_candidates[i].search_flags &= ~kRootReducible;
      break;
    }
    const int v = ExploreRootMoves(block, window_low, window_high, wtm, current_iteration);
    output_threshold_passed = block->node_count > u64(output_node_threshold) ? 1 : 0;
    if (stop_requested.load(std::memory_order_relaxed) || stopped_on_time.load(std::memory_order_relaxed)) return v;
    u32& flags = root_candidates[0].search_flags;
    if (v < window_high && (v > window_low || (flags & kFailHighBits))) return v;

    const bool fail_low = v <= window_low;
    const int step = fail_low ? NextStep(flags, kRootFailLow1, kRootFailLow2, kRootFailLow3)
                              : NextStep(flags, kRootFailHigh1, kRootFailHigh2, kRootFailHigh3);
    // Both bounds follow the bits of the move: a fail high of a move that
    // failed low before lowers the lower bound again, so that the score
    // now swinging back still lands inside the window.
    if (flags & kFailLowBits) {
      window_low = flags & kRootFailLow3 ? -kInfinity
                   : flags & kRootFailLow2 ? window_low - 200
                                            : window_low - 100;
      root_score = window_low;
    }
    if (flags & kFailHighBits) {
      window_high = flags & kRootFailHigh3 ? kInfinity
                    : flags & kRootFailHigh2 ? window_high + 200
                                              : window_high + 100;
    }
    if (fail_low) standout_move = 0;
    // The move that failed is searched first again.
    root_candidates[0].subtree_nodes = 0;
    flags &= ~kRootHandedOut;
    if (output_threshold_passed) PrintFailLine(block, fail_low, step, wtm, v);
  }
}

bool AnswersTestPosition() {
  int correct = epd_avoid_mode;
  const MoveWord chosen = MoveWord(search_blocks[0]->ply_path[0].line_moves[1]);
  for (int i = 0; i < epd_solution_count && i < kMaxSolutionMoves; ++i)
    if (epd_solution_moves[i] == chosen) correct = !epd_avoid_mode;
  return correct != 0;
}

// Between iterations the root moves are kept in order of the effort their
// subtrees took, and the flags for the next iteration are set from it.
void ReorderRootMoves(SearchBlock* block, int wtm) {
  const int count = root_candidate_count;
  if (count > 2) {
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (int i = 1; i + 1 < count; ++i) {
        if (root_candidates[i + 1].subtree_nodes > root_candidates[i].subtree_nodes) {
          std::swap(root_candidates[i], root_candidates[i + 1]);
          swapped = true;
        }
      }
    }
  }
  u32 flags_before[kMaxRootMoves];
  for (int i = 0; i < count; ++i) {
    flags_before[i] = root_candidates[i].search_flags;
    root_candidates[i].search_flags &= kRootReducible;
  }
  const u64 first_nodes = count > 0 ? root_candidates[0].subtree_nodes : 0;
  if (first_nodes > 1000) {
    for (int i = 0; i < count; ++i) {
      if (i < std::min(16, count) && root_candidates[i].subtree_nodes > first_nodes / 3)
        root_candidates[i].search_flags |= kRootLargeSubtree;
      if (i > count / 4) root_candidates[i].search_flags |= kRootReducible;
    }
  }
  if (verbosity_mask & kShowNodes) {
    EmitMessage(kShowGeneral, "       move       nodes      hi/low   reduce\n");
    u64 total = 0;
    for (int i = 0; i < count; ++i) {
      const RootListEntry& entry = root_candidates[i];
      total += entry.subtree_nodes;
      EmitMessage(kShowGeneral, " %10s  %10llu       %d   %d     %d\n", MoveToSAN(block, MoveWord(entry.move), 1, wtm),
                  static_cast<unsigned long long>(entry.subtree_nodes), (flags_before[i] & kFailHighBits) ? 1 : 0,
                  (flags_before[i] & kFailLowBits) ? 1 : 0, (entry.search_flags & kRootReducible) ? 1 : 0);
    }
    EmitMessage(kShowNodes, "      total  %10llu\n", static_cast<unsigned long long>(total));
  }
  for (int i = 0; i < count; ++i) root_candidates[i].subtree_nodes = 0;
}

int NodesPerSecond(u64 nodes, int elapsed) { return int(std::min<u64>(nodes * 100 / u64(elapsed), u64(INT32_MAX))); }

void PrintStatistics(const SearchBlock* block, int elapsed) {
  EmitMessage(kShowStats, "              time=%s  mat=%d", FormatTime(u32(elapsed)),
              block->position.material_balance / piece_value_pairs[kPawn][kWhite]);
  EmitMessage(kShowStats, "  n=%llu", static_cast<unsigned long long>(block->node_count));
  // In 64 bits: a long search has more than enough cutoffs to overflow a
  // 32-bit product.
  EmitMessage(kShowStats, "  fh=%u%%", u32(u64(block->first_move_cutoff_count) * 100 / block->cutoff_count));
  EmitMessage(kShowStats, "  nps=%s\n", FormatCount(u64(search_speed)));
  EmitMessage(kShowExtStats, "              extensions=%s ", FormatCount(block->check_extension_count));
  EmitMessage(kShowExtStats, "qchecks=%s ", FormatCount(block->qcheck_count));
  EmitMessage(kShowExtStats, "reduced=%s ", FormatCount(block->reduced_count));
  EmitMessage(kShowExtStats, "pruned=%s\n", FormatCount(block->pruned_count));
  EmitMessage(kShowExtStats, "              predicted=%d  evals=%s  50move=%d", predicted_count,
              FormatCount(block->eval_count), block->ply_status[0].fifty_move_count);
  EmitMessage(kShowExtStats, "  EGTBprobes=%s", FormatCount(block->tb_probe_count));
  EmitMessage(kShowExtStats, "  hits=%s\n", FormatCount(block->tb_hit_count));
  EmitMessage(kShowExtStats, "              SMP->  splits=%d  aborts=%d  data=%d/%d  ", split_count, split_aborts,
              blocks_used_max, kSearchBlockCount - 1);
  EmitMessage(kShowExtStats, "elap=%s\n", FormatTime(u32(elapsed)));
}

bool Stopping() {
  return stop_requested.load(std::memory_order_relaxed) || stopped_on_time.load(std::memory_order_relaxed);
}

// Runs the iterations from current_iteration on until a stop rule ends
// the search.
void RunIterations(SearchBlock* block, int wtm) {
  int correct_count = 0;
  for (;;) {
    InstallPreviousLine(block, wtm);
    if (trace_setting) {
      std::printf("==================================\n");
      std::printf("=      search iteration %2d       =\n", current_iteration);
      std::printf("==================================\n");
    }
    SetCheckInterval(block);

    const int v = SearchIteration(block, wtm);

    if (window_low < root_score && root_score < window_high) completed_score = root_score;
    correct_count = AnswersTestPosition() ? correct_count + 1 : 0;
    pv_change_time = WallClockCentiseconds();
    ReorderRootMoves(block, wtm);
    const int elapsed = TimeBetween(search_started_at, pv_change_time);
    search_speed = elapsed <= 10 ? 1000000 : NodesPerSecond(block->node_count, elapsed);
    if (!Stopping() && (output_threshold_passed || correct_count >= epd_stop_after || v > kMateThreshold ||
                        block->ply_path[0].source == 2) &&
        v != kMatedAtRoot)
      ReportThinkingLine(block, kThinkingIteration, wtm, elapsed, v, &block->ply_path[0]);

    window_low = root_score = v - kAspirationMargin;
    window_high = v + kAspirationMargin;
    if (current_iteration > 3 && v > kMateThreshold && v >= 32767 - current_iteration && v > mate_score_seen) return;

    if (depth_limit && current_iteration >= depth_limit) return;
    if (Stopping()) return;
    if (search_active && ElapsedSince(search_started_at) >= target_time) return;
    if (correct_count >= epd_stop_after) return;
    int s;
    if (current_iteration > 3 && block->position.TotalAllPieces <= tb_max_pieces && probe_men_limit && !root_all_tb &&
        LookUpTablebaseScore(block, 1, wtm, &s))
      return;
    if (node_limit && block->node_count >= u64(node_limit)) return;
    if (++current_iteration > kMaxIteration) return;
  }
}

// The line a search hands back is played from the root, so every move of
// it must be playable there in turn. A search stopped before its first
// root move was searched still holds the line it started from: the
// previous search's, whose first move may belong to another position or
// to the other side. The line is cut before its first unplayable move;
// when not even its first move fits, the root list's first move (the
// previous best, or the best by its quiescence score) is the answer.
void KeepPlayableLine(SearchBlock* block, int wtm) {
  VariationRecord& line = block->ply_path[0];
  if (line.pathl == 0) return;
  const int last = std::min<int>(line.pathl, kMaxPly - 2);
  int side = wtm;
  int playable = 0;
  for (int p = 1; p <= last; ++p) {
    const MoveWord move = MoveWord(line.line_moves[p]);
    if (!IsMoveLegal(block, p, side, move)) break;
    PlayMove(block, p, move, side);
    side = !side;
    playable = p;
  }
  for (int p = playable; p >= 1; --p) {
    side = !side;
    TakeBackMove(block, p, MoveWord(line.line_moves[p]), side);
  }
  if (playable == line.pathl) return;
  if (playable > 0) {
    line.pathl = u8(playable);
    return;
  }
  line = VariationRecord{};
  const MoveWord first = root_candidate_count > 0 ? MoveWord(root_candidates[0].move) : 0;
  if (first && IsMoveLegal(block, 1, wtm, first)) {
    line.line_moves[1] = i32(first);
    line.pathl = 1;
  }
}

// The end of every search that got past the start, book moves included.
int FinishSearch(SearchBlock* block, int wtm) {
  KeepPlayableLine(block, wtm);
  if (stop_threads_when_idle && !ponder_allowed && threads_created) EndWorkerThreads();
  search_ended_at = WallClockCentiseconds();
  only_move = 0;
  if (exit_requested) ExitAfterStoppingThreads(0);
  return completed_score;
}

}  // namespace

int IterativeDeepening(int wtm, int search_type, int root_list_ready) {
  SearchBlock* block = search_blocks[0];
  block->ply_move[0] = 0;
  // The root's status is ply 1's as the caller left it: the game
  // position's, or, in a ponder search, the one the predicted reply wrote.
  draw_result_score[wtm] = draw_bias_setting;
  draw_result_score[!wtm] = -draw_bias_setting;

  stopped_on_time = 0;
  stop_requested = 0;
  last_turn_from_book = 0;
  turn_started_at = search_started_at = WallClockCentiseconds();
  root_side = wtm;
  UpdateTrojanCheck(block);
  best_change_depth = 0;
  block->cutoff_count = block->first_move_cutoff_count = 0;
  block->node_count = 0;
  split_count = split_aborts = blocks_used_max = 0;

  if (!book_search_active && SelectBookMove(block, wtm, root_list_ready)) {
    completed_score = root_score = 0;
    last_turn_from_book = 1;
    block->ply_path[0] = block->ply_path[1];
    if (analysis_loop_active) ReportSearchResult(kAnnounceBook, wtm, 0, 0, 0, 0, 0, announce_text);
    return FinishSearch(block, wtm);
  }
  if (stop_requested.load(std::memory_order_relaxed)) return FinishSearch(block, wtm);

  // A position whose side not to move is in check has no legal play: the
  // search would start by taking the king. Nothing is searched.
  if (SquareAttackedBy(block, block->position.king_location[!wtm], wtm)) {
    EmitMessage(kAlwaysShow, "ERROR.  %s is in check with %s to move: no search.\n", wtm ? "black" : "white",
                wtm ? "white" : "black");
    block->ply_path[0] = VariationRecord{};
    root_candidate_count = 0;
    search_ended_at = WallClockCentiseconds();
    return completed_score = 0;
  }

  // The clocks the interface gave count from now, for the program's side.
  ApplyProtocolClocks(ponder_pick_active ? !wtm : wtm);
  // Building the root list runs quiescence searches, which may go deep:
  // the move's hard limit and input hold there already.
  current_iteration = 0;
  time_check_countdown = std::min(time_check_interval, kPreparationCheckInterval);
  if (!root_list_ready) {
    SetTimeLimitQuietly(block, search_type);
    PrepareRootMoves(wtm);
  }
  const bool stopped_in_preparation = Stopping();
  probe_men_limit = swindle_at_drawn_root && !ponder_pick_active && draw_swindle_option ? 0 : tb_max_pieces;
  if (tb_max_pieces && !probe_men_limit) EmitMessage(kShowGeneral, "Drawn at root, trying for swindle.\n");

  next_progress_time = 1500;
  time_check_countdown = time_check_interval;
  search_generation = (search_generation + 1) & 7;
  block->eval_count = block->tb_probe_count = block->tb_hit_count = 0;
  block->check_extension_count = block->qcheck_count = block->reduced_count = block->pruned_count = 0;
  root_side = wtm;

  if (root_candidate_count == 0) {
    search_ended_at = WallClockCentiseconds();
    block->ply_path[0].pathl = 0;
    block->ply_path[0].found_at_depth = 0;
    root_score = InCheck(block, wtm) ? kMatedAtRoot
                                                                                    : draw_result_score[wtm];
    EmitMessage(kShowChanges | kShowVariation, "              depth   time  score   variation\n");
    EmitMessage(kShowChanges | kShowVariation, "                                    (no moves)\n");
    block->node_count = 1;
    if (!ponder_pick_active) completed_score = root_score;
    return root_score;
  }

  ComputeTimeLimit(block, search_type);
  if (stopped_in_preparation) {
    // Stopped before any iteration: the list's first move (the previous
    // best, or the best by its quiescence score) is the answer.
    VariationRecord& line = block->ply_path[0];
    line = VariationRecord{};
    line.line_moves[1] = i32(root_candidates[0].move);
    line.pathl = 1;
    return FinishSearch(block, wtm);
  }
  current_iteration = previous_variation.found_at_depth > 1 ? previous_variation.found_at_depth + 1 : 1;
  EmitMessage(kShowChanges | kShowVariation, "              depth   time  score   variation (%d)\n", current_iteration);
  stopped_on_time = 0;
  stop_requested = 0;
  block->ply_path[0] = previous_variation;
  if (current_iteration == 1) {
    window_low = root_score = -kInfinity;
    window_high = kInfinity;
  } else {
    root_score = window_low = prior_search_score - kAspirationMargin;
    window_high = prior_search_score + kAspirationMargin;
  }
  if (idle_threads + 1 < thread_limit) StartWorkerThreads();
  output_threshold_passed = 0;
  if (node_limit) time_check_interval = node_limit;

  if (current_iteration <= kMaxIteration) RunIterations(block, wtm);

  const int now = WallClockCentiseconds();
  pv_change_time = now;
  const int elapsed = TimeBetween(search_started_at, now);
  if (elapsed > 10) search_speed = NodesPerSecond(block->node_count, elapsed);
  block->eval_count = std::max(block->eval_count, 1u);
  if ((!stop_requested.load(std::memory_order_relaxed) || stopped_on_time.load(std::memory_order_relaxed)) &&
      !ponder_pick_active) {
    block->cutoff_count++;
    block->first_move_cutoff_count++;
    PrintStatistics(block, elapsed);
  }
  return FinishSearch(block, wtm);
}
