// The three quiescence searches. None of them uses the transposition table.
#include "evaluation/evaluate.h"
#include "search/search_hooks.h"
#include "position/attacks.h"
#include "position/exchange.h"
#include "position/make_move.h"
#include "position/movegen.h"
#include "search/move_picker.h"
#include "search/search.h"
#include "search/threads.h"

namespace {

// Only the main thread counts quiescence nodes. When its count runs out
// here, the time and input checks run as in the node search: a long
// capture sequence, or the quiescence scoring of the root list, must not
// outlast the clock or a "?" or "quit".
inline void CountDownForTimeCheck(SearchBlock* block, int ply) {
  if (block->owner_thread != 0) return;
  if (time_check_countdown.fetch_sub(1, std::memory_order_relaxed) - 1 > 0) return;
  time_check_countdown.store(time_check_interval, std::memory_order_relaxed);
  if (ShouldStopInTree(block)) {
    stopped_on_time.fetch_add(1, std::memory_order_relaxed);
    stop_requested.store(1, std::memory_order_relaxed);
    return;
  }
  if (SearchInputWaits()) HandleInputInTree(ply);
}

inline int DrawScoreAtNode(SearchBlock* block, int beta, int wtm, int ply) {
  const int v = draw_result_score[wtm];
  if (v < beta) RecordLineEnd(block, ply, 0);
  return v;
}

// Generates and orders the captures at ply. Returns false when one of them
// takes the king: the move that led here was illegal.
inline bool PrepareQuiescenceCaptures(SearchBlock* block, int ply, int wtm) {
  MoveWord* start = block->list_end[ply - 1];
  MoveWord* end = ListCaptureMoves(block, ply, wtm, start);
  block->list_end[ply] = end;
  const int count = int(end - start);
  for (int i = 0; i < count; ++i) {
    if (MoveCaptured(start[i]) == kKing) return false;
    block->order_scores[i] = CaptureOrderKey(start[i]);
  }
  SortMovesByKey(start, block->order_scores, count);
  return true;
}

// Losing captures of a smaller piece are skipped, unless they take the
// enemy's last piece.
inline bool SkipCapture(SearchBlock* block, u32 move, int wtm) {
  return exchange_values[MoveCaptured(move)] < exchange_values[MovePiece(move)] &&
         block->position.piece_tally[!wtm][0] - pawn_unit_values[MoveCaptured(move)] > 0 &&
         StaticExchangeEval(block, move, wtm) < 0;
}

// Raises a; true when the caller must return (fail high, or cancelled),
// with the value to return in result.
inline bool AfterReply(SearchBlock* block, int v, int& a, int beta, int& result) {
  if (v > a) {
    a = v;
    if (v >= beta) {
      result = v;
      return true;
    }
  }
  if (SearchStopping(block)) {
    result = 0;
    return true;
  }
  return false;
}

inline int BackUp(SearchBlock* block, int alpha, int a, int ply) {
  if (a == alpha) return a;
  BackUpLine(block, ply);
  return a;
}

}  // namespace

int QuiescenceCaptures(SearchBlock* block, int alpha, int beta, int wtm, int ply) {
  if (ply > 63) return beta;
  CountDownForTimeCheck(block, ply);
  block->list_end[ply] = block->list_end[ply - 1];

  const int stand_pat = ComputeStaticScore(block, ply, wtm, alpha, beta);
  int a = alpha;
  if (stand_pat > alpha) {
    if (stand_pat >= beta) return stand_pat;
    a = stand_pat;
    RecordEmptyLine(block, ply);
  }

  if (!PrepareQuiescenceCaptures(block, ply, wtm)) return beta;
  if (block->list_end[ply] == block->list_end[ply - 1]) {
    if (a != alpha) BackUpLine(block, ply);
    return stand_pat;
  }

  for (MoveWord* next = block->list_end[ply - 1]; next < block->list_end[ply]; ++next) {
    const MoveWord move = *next;
    if (SkipCapture(block, move, wtm)) continue;
    // No legality test: a move that leaves the king attacked is answered
    // by the king capture one ply deeper, which can never raise a.
    block->ply_move[ply] = i32(move);
    PlayMove(block, ply, move, wtm);
    CountNodes(block);
    const int v = -QuiescenceCaptures(block, -beta, -a, !wtm, ply + 1);
    TakeBackMove(block, ply, move, wtm);
    int result;
    if (AfterReply(block, v, a, beta, result)) return result;
  }
  return BackUp(block, alpha, a, ply);
}

int QuiescenceInCheck(SearchBlock* block, int alpha, int beta, int wtm, int ply) {
  if (ply > 63) return beta;
  if (IsDrawByRule(block, ply, wtm)) return DrawScoreAtNode(block, beta, wtm, ply);

  int moves = 0;
  block->list_end[ply] = block->list_end[ply - 1];
  block->next_status[ply].phase = kPickHashMove;
  block->probe_move[ply] = 0;
  int a = alpha;
  while (const int phase = PickEvasion(block, ply, wtm)) {
    block->picked_phase[ply] = u8(phase);
    const MoveWord move = MoveWord(block->ply_move[ply]);
    PlayMove(block, ply, move, wtm);
    CountNodes(block);
    const int v = -QuiescenceCaptures(block, -beta, -a, !wtm, ply + 1);
    TakeBackMove(block, ply, move, wtm);
    int result;
    if (AfterReply(block, v, a, beta, result)) return result;
    moves++;
  }
  if (moves > 0) return BackUp(block, alpha, a, ply);

  const int score = InCheck(block, wtm) ? ply - kMateBase : draw_result_score[wtm];
  if (alpha <= score && score < beta) RecordLineEnd(block, ply, 0);
  return score;
}

int QuiescenceFrontier(SearchBlock* block, int alpha, int beta, int wtm, int ply) {
  if (ply > 63) return beta;
  CountDownForTimeCheck(block, ply);
  block->list_end[ply] = block->list_end[ply - 1];
  if (IsDrawByRule(block, ply, wtm)) return DrawScoreAtNode(block, beta, wtm, ply);

  const int stand_pat = ComputeStaticScore(block, ply, wtm, alpha, beta);
  int a = alpha;
  if (stand_pat > alpha) {
    if (stand_pat >= beta) return stand_pat;
    a = stand_pat;
    RecordEmptyLine(block, ply);
  }

  if (!PrepareQuiescenceCaptures(block, ply, wtm)) return beta;
  for (MoveWord* next = block->list_end[ply - 1]; next < block->list_end[ply]; ++next) {
    const MoveWord move = *next;
    if (SkipCapture(block, move, wtm)) continue;
    block->ply_move[ply] = i32(move);
    PlayMove(block, ply, move, wtm);
    CountNodes(block);
    if (InCheck(block, wtm)) {
      TakeBackMove(block, ply, move, wtm);
      continue;
    }
    int v;
    if (InCheck(block, !wtm)) {
      block->qcheck_count++;
      v = -QuiescenceInCheck(block, -beta, -a, !wtm, ply + 1);
    } else {
      v = -QuiescenceCaptures(block, -beta, -a, !wtm, ply + 1);
    }
    TakeBackMove(block, ply, move, wtm);
    int result;
    if (AfterReply(block, v, a, beta, result)) return result;
  }

  // The quiet checks overwrite the capture list.
  block->list_end[ply] = ListQuietChecks(block, ply, wtm, block->list_end[ply - 1]);
  for (MoveWord* next = block->list_end[ply - 1]; next < block->list_end[ply]; ++next) {
    const MoveWord move = *next;
    if (StaticExchangeEval(block, move, wtm) < 0) continue;
    block->ply_move[ply] = i32(move);
    PlayMove(block, ply, move, wtm);
    CountNodes(block);
    if (InCheck(block, wtm)) {
      TakeBackMove(block, ply, move, wtm);
      continue;
    }
    block->qcheck_count++;
    const int v = -QuiescenceInCheck(block, -beta, -a, !wtm, ply + 1);
    TakeBackMove(block, ply, move, wtm);
    int result;
    if (AfterReply(block, v, a, beta, result)) return result;
  }
  return BackUp(block, alpha, a, ply);
}
