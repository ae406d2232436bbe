/*
 * Hands out the moves of one position one at a time, doing the costly work of generating and
 * scoring only when the search asks for more. Each call resumes at the phase stored in
 * next_status[ply], leaves the move in ply_move[ply] and returns the phase it came from, or
 * kPickDone. The moves of a ply lie between list_end[ply - 1] and list_end[ply], so ply must be at
 * least 1 and the previous end must be set before the first call. A zero entry marks a move
 * already dealt with.
 */
#include "search/move_picker.h"

#include <cstdio>

#include "base/messages.h"
#include "position/exchange.h"
#include "position/legality.h"
#include "position/movegen.h"
#include "search/search_block.h"

namespace {

// Scores and sorts the captures just generated at ply; a hash move among
// them is blanked so it is not handed out twice.
void PrepareCaptures(SearchBlock* block, int ply) {
  PickerState& state = block->next_status[ply];
  MoveWord* start = block->list_end[ply - 1];
  const int count = int(block->list_end[ply] - start);
  // The keys are scratch space without a ply index, needed only until the sort, so deeper plies
  // may overwrite them.
  i32* keys = block->order_scores;
  state.pending_count = 0;
  for (int i = 0; i < count; ++i) {
    if (block->probe_move[ply] != 0 && u32(block->probe_move[ply]) == start[i]) {
      keys[i] = kRemovedHashMoveKey;
      start[i] = 0;
      // From here on probe_move[ply] reads 0 for this ply; the evasion picker leaves it set.
      block->probe_move[ply] = 0;
    } else {
      keys[i] = CaptureOrderKey(start[i]);
      state.pending_count++;
    }
  }
  SortMovesByKey(start, keys, count);
  state.cursor = start;
}

// Hands out the next non-blank entry at the cursor; blank=true overwrites
// it so that it is not handed out again.
int NextFromList(SearchBlock* block, int ply, bool blank) {
  PickerState& state = block->next_status[ply];
  MoveWord* end = block->list_end[ply];
  while (state.cursor < end && *state.cursor == 0) ++state.cursor;
  if (state.cursor >= end) return kPickDone;
  block->ply_move[ply] = i32(*state.cursor);
  if (blank) *state.cursor = 0;
  ++state.cursor;
  return kPickRemaining;
}

// Killers are kept by ply, not by position, so one may not fit the board here. The hash move is
// refused because it was offered first.
bool KillerUsable(SearchBlock* block, int ply, int wtm, i32 killer) {
  return killer != 0 && killer != block->probe_move[ply] && IsMovePseudoLegal(block, ply, wtm, u32(killer));
}

}  // namespace

int PickMove(SearchBlock* block, int ply, int wtm) {
  PickerState& state = block->next_status[ply];
  switch (state.phase) {
    case kPickHashMove:
      // The phase advances before the return, so that the next call resumes after the hash move.
      state.phase = kPickGenerateCaptures;
      if (block->probe_move[ply] == 0) {
        state.phase = kPickGoodCapture;
      } else {
        block->ply_move[ply] = block->probe_move[ply];
        if (IsMovePseudoLegal(block, ply, wtm, u32(block->probe_move[ply]))) return kPickHashMove;
      }
      [[fallthrough]];
    case kPickGenerateCaptures:
      state.phase = kPickGoodCapture;
      block->list_end[ply] = ListCaptureMoves(block, ply, wtm, block->list_end[ply - 1]);
      PrepareCaptures(block, ply);
      [[fallthrough]];
    case kPickGoodCapture:
      // Takes pending_count entries from the front without a test for blanks, so it relies on a
      // blanked hash move sorting behind the real captures. Losing captures are passed over but
      // stay in the list.
      while (state.pending_count > 0) {
        MoveWord* entry = state.cursor++;
        if (--state.pending_count == 0) state.phase = kPickKiller1;
        const MoveWord move = *entry;
        block->ply_move[ply] = i32(move);
        // Taking a piece worth at least the capturer cannot lose material, which saves the
        // exchange evaluation.
        if (exchange_values[MovePiece(move)] <= exchange_values[MoveCaptured(move)] ||
            StaticExchangeEval(block, move, wtm) >= 0) {
          *entry = 0;
          return kPickGoodCapture;
        }
      }
      state.phase = kPickKiller1;
      [[fallthrough]];
    case kPickKiller1:
      state.phase = kPickKiller2;
      if (KillerUsable(block, ply, wtm, block->killer_moves[ply].newest)) {
        block->ply_move[ply] = block->killer_moves[ply].newest;
        return kPickKiller1;
      }
      [[fallthrough]];
    case kPickKiller2:
      state.phase = kPickGenerateQuiets;
      if (KillerUsable(block, ply, wtm, block->killer_moves[ply].older)) {
        block->ply_move[ply] = block->killer_moves[ply].older;
        return kPickKiller2;
      }
      [[fallthrough]];
    case kPickGenerateQuiets:
      // Quiet moves are appended behind the captures, and the cursor goes back to the start. With
      // five captures, one the hash move, two good and two losing, the last phase skips three
      // blanks, gives the two losers, then the quiet moves.
      block->list_end[ply] = ListNonCaptureMoves(block, ply, wtm, block->list_end[ply]);
      state.phase = kPickRemaining;
      state.cursor = block->list_end[ply - 1];
      [[fallthrough]];
    case kPickRemaining:
      return NextFromList(block, ply, true);
    default:
      EmitMessage(kAlwaysShow, "oops!  next_status.phase is bad! [normal %d]\n", state.phase);
      return kPickDone;
  }
}

// Evasions are generated and sorted as one list, without separate capture or killer phases.
int PickEvasion(SearchBlock* block, int ply, int wtm) {
  PickerState& state = block->next_status[ply];
  switch (state.phase) {
    case kPickHashMove:
      if (block->probe_move[ply] != 0) {
        state.phase = kPickGenerateEvasions;
        block->ply_move[ply] = block->probe_move[ply];
        if (IsMovePseudoLegal(block, ply, wtm, u32(block->probe_move[ply]))) return kPickHashMove;
      }
      [[fallthrough]];
    case kPickGenerateEvasions: {
      MoveWord* start = block->list_end[ply - 1];
      block->list_end[ply] = ListEscapesFromCheck(block, ply, wtm, start);
      state.phase = kPickRemaining;
      const int count = int(block->list_end[ply] - start);
      i32* keys = block->order_scores;
      for (int i = 0; i < count; ++i) {
        const MoveWord move = start[i];
        if (block->probe_move[ply] != 0 && u32(block->probe_move[ply]) == move) {
          keys[i] = kRemovedHashMoveKey;
          start[i] = 0;
        } else if (exchange_values[MovePiece(move)] <= exchange_values[MoveCaptured(move)]) {
          keys[i] = CaptureOrderKey(move);
        } else {
          const int see = StaticExchangeEval(block, move, wtm);
          // A losing move takes its negative exchange result as key, which grades losers by how
          // much they lose.
          keys[i] = see >= 0 ? CaptureOrderKey(move) : see;
        }
      }
      SortMovesByKey(start, keys, count);
      state.cursor = start;
      // No blanking is needed, as the cursor never goes back over this list.
      return NextFromList(block, ply, false);
    }
    case kPickRemaining:
      return NextFromList(block, ply, false);
    default:
      std::printf("oops!  next_status.phase is bad! [evasion %d]\n", state.phase);
      std::fflush(stdout);
      return kPickDone;
  }
}
