// The recursive searches below the root: the full-width node search and
// the three quiescence searches, with the bookkeeping of principal
// variations and draws that they share with the root and split searches.
//
// All take a block whose position is the position at ply and return a
// score from the view of the side to move (wtm 1 = white). While a stop is
// under way (stop_requested, or the block's cancelled) the result is
// meaningless: every caller tests those two words after each call.
#pragma once

#include <algorithm>

#include "search/search_block.h"

// The search's entry point for block 0's position with wtm to move: the
// book, the root list (unless root_list_ready: the caller built it), the
// time limit, then iteration after iteration up to depth 60. Returns
// completed_score; the move to play is block 0's ply_path[0].line_moves[1].
// search_type is that of ComputeTimeLimit.
int IterativeDeepening(int wtm, int search_type, int root_list_ready);

// Principal-variation search of one node with `depth` plies left (at least
// 1). Fail-soft on fail highs (the cut-off value), alpha on fail lows.
// do_null 0 forbids the null move here.
int SearchNode(SearchBlock* block, int alpha, int beta, int wtm, int depth, int ply, int do_null);

// First ply after the full-width search: stand pat, captures, then quiet
// checking moves.
int QuiescenceFrontier(SearchBlock* block, int alpha, int beta, int wtm, int ply);
// Stand pat and captures only.
int QuiescenceCaptures(SearchBlock* block, int alpha, int beta, int wtm, int ply);
// Every evasion of a check, no stand pat.
int QuiescenceInCheck(SearchBlock* block, int alpha, int beta, int wtm, int ply);

// The killer update as a routine.
void UpdateKillerMoves(SearchBlock* block, int ply, u32 move);

// Debugging trace of one node, under output_lock. phase -1 prints the
// window and the depth; any other phase the move searched at ply.
void PrintTraceLine(SearchBlock* block, int ply, int depth, int wtm, int alpha, int beta, const char* caller,
                    int phase);

// --- Shared bookkeeping ---------------------------------------------------

inline bool SearchStopping(const SearchBlock* block) {
  return stop_requested.load(std::memory_order_relaxed) != 0 || block->cancelled.load(std::memory_order_relaxed) != 0;
}

// --- The search below a move ----------------------------------------------

// The search below the move just made at ply, from the mover's view, with
// depth the mover's plies left after the move's depth change: the frontier
// quiescence search when less than a full ply is left below, otherwise
// the node search one ply shallower.
inline int SearchChild(SearchBlock* block, int alpha, int beta, int wtm, int depth, int ply, int do_null = 1) {
  if (depth < 2) return -QuiescenceFrontier(block, -beta, -alpha, !wtm, ply + 1);
  return -SearchNode(block, -beta, -alpha, !wtm, depth - 1, ply + 1, do_null);
}

// A move of a principal-variation loop: searched on (alpha, upper) at the
// changed depth (upper is beta for the move searched first, alpha + 1 for
// the later ones); a reduced move that beats alpha again at the full
// depth; a move that lands inside the window on a null window again on
// (alpha, beta), unless the search is stopping. The caller tests for a
// stop afterwards.
inline int SearchMoveWindows(SearchBlock* block, int alpha, int upper, int beta, int wtm, int depth, int extension,
                             int ply) {
  int v = SearchChild(block, alpha, upper, wtm, depth + extension, ply);
  if (extension < 0 && v > alpha) v = SearchChild(block, alpha, upper, wtm, depth, ply);
  if (upper < beta && v > alpha && v < beta && !SearchStopping(block))
    v = SearchChild(block, alpha, beta, wtm, depth + std::max(extension, 0), ply);
  return v;
}

// Ends the line at ply - 1 with the move that led here.
inline void RecordLineEnd(SearchBlock* block, int ply, int source) {
  VariationRecord& line = block->ply_path[ply - 1];
  line.line_moves[ply - 1] = block->ply_move[ply - 1];
  line.source = u8(source);
  line.pathl = u8(ply - 1);
  line.found_at_depth = u8(current_iteration);
}

// An empty line from ply on: the stand pat is the best the node has.
inline void RecordEmptyLine(SearchBlock* block, int ply) {
  VariationRecord& line = block->ply_path[ply];
  line.source = 0;
  line.pathl = u8(ply - 1);
  line.found_at_depth = u8(current_iteration);
}

// Copies the best line found from ply into ply - 1 and puts the move that
// led here in front of it.
inline void BackUpLine(SearchBlock* block, int ply) {
  const VariationRecord& from = block->ply_path[ply];
  VariationRecord& to = block->ply_path[ply - 1];
  for (int p = ply; p <= from.pathl; ++p) to.line_moves[p] = from.line_moves[p];
  to.source = from.source;
  to.pathl = from.pathl;
  to.found_at_depth = from.found_at_depth;
  to.line_moves[ply - 1] = block->ply_move[ply - 1];
}

// A draw by the fifty-move rule or by repetition. The newest repetition
// entry is skipped: it is the position two plies back, which one move by
// each side can never bring back.
inline bool IsDrawByRule(const SearchBlock* block, int ply, int wtm) {
  const int fifty = block->ply_status[ply].fifty_move_count;
  if (fifty <= 3) return false;
  if (fifty > 99) return true;
  const u64 key = block->position.hash_key;
  for (int i = block->repetition_fill[wtm] - 2; i >= 0; --i) {
    if (block->repetition_keys[wtm][i] == key) return true;
  }
  return false;
}
