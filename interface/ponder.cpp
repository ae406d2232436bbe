#include "interface/ponder.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "interface/clock.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/opponent_settings.h"
#include "interface/protocol.h"
#include "interface/search_input.h"
#include "interface/thinking_output.h"
#include "position/attacks.h"
#include "position/legality.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "position/movegen.h"
#include "search/search.h"
#include "search/time_control.h"
#include "search/tt.h"

char hint_text[kHintTextSize] = "none";
int ponder_score;

namespace {

void ReportIllegalPonderMove(int code, MoveWord move, bool with_pathl) {
  EmitMessage(kAlwaysShow, "ERROR.  ponder_move is illegal (%d).\n", code);
  if (with_pathl) EmitMessage(kAlwaysShow, "ERROR.  PV pathl=%d\n", previous_variation.pathl);
  if (code != 3) EmitMessage(kAlwaysShow, "ERROR.  move=%d  %x\n", int(move), unsigned(move));
}

// The short search for a move to ponder on when neither the kept line nor
// the hash table offers one; any input stops it at once. 1 when
// ponder_move was set.
int PuzzleOverPonderMove(SearchBlock* block, int side) {
  ComputeTimeLimit(block, kSearchPonderPick);
  if (target_time < 20) return 0;
  ponder_pick_active = 1;
  block->ply_status[1] = block->ply_status[0];
  EmitMessage(kShowGeneral, "              puzzling over a move to ponder.\n");
  previous_variation.pathl = 0;
  previous_variation.found_at_depth = 0;
  std::memset(block->killer_moves, 0, sizeof(block->killer_moves));
  IterativeDeepening(side, kSearchPonderPick, 0);
  std::memset(block->killer_moves, 0, sizeof(block->killer_moves));
  ponder_pick_active = 0;
  const VariationRecord& found = block->ply_path[0];
  if (found.pathl < 1) return 0;
  ponder_move = MoveWord(found.line_moves[1]);
  // The rest of the line is the program's own expected continuation.
  for (int i = 1; i < found.pathl; i++) previous_variation.line_moves[i] = found.line_moves[i + 1];
  previous_variation.pathl = u8(found.pathl - 1);
  previous_variation.found_at_depth = 0;
  if (!IsMoveLegal(block, 1, side, ponder_move)) {
    ponder_move = 0;
    ReportIllegalPonderMove(3, 0, true);
    return 0;
  }
  return 1;
}

// The opponent's replies, for the move parser while the ponder search
// runs: the board is then somewhere inside the search and cannot tell
// which moves the game position allows.
void ListOpponentReplies(SearchBlock* block, int side) {
  MoveWord* end = ListCaptureMoves(block, 0, side, move_text_scratch);
  end = ListNonCaptureMoves(block, 0, side, end);
  ponder_reply_count = int(end - move_text_scratch);
  for (MoveWord* move = move_text_scratch; move < end; move++) {
    PlayMove(block, 0, *move, side);
    const bool exposes_king = InCheck(block, side);
    TakeBackMove(block, 0, *move, side);
    if (exposes_king) *move = 0;
  }
}

}  // namespace

int SearchInputCanInterrupt() {
  if (batch_mode) return 0;
  if (command_source != stdin) return 0;
  return protocol_mode || isatty(STDIN_FILENO);
}

int PonderOnPredictedMove(int side) {
  if (!ponder_allowed || force_mode || game_over || InputAvailable()) return kNoPonderSearch;
  // A ponder search ends only on input; one that no input can reach would
  // never end.
  if (!SearchInputCanInterrupt()) return kNoPonderSearch;
  SearchBlock* block = search_blocks[0];
  std::strcpy(hint_text, "none");
  // The legality tests try moves at ply 1, which must hold the game's status.
  block->ply_status[1] = block->ply_status[0];

  if (ponder_move && !IsMoveLegal(block, 1, side, ponder_move)) {
    const MoveWord rejected = ponder_move;
    ponder_move = 0;
    ReportIllegalPonderMove(1, rejected, true);
  }
  if (!ponder_move) {
    int alpha = -999999;
    ProbeTransTable(block, 0, 0, side, &alpha, 999999);
    ponder_move = MoveWord(block->probe_move[0]);
    if (ponder_move && !IsMoveLegal(block, 1, side, ponder_move)) {
      ReportIllegalPonderMove(2, ponder_move, false);
      ponder_move = 0;
    }
  }
  if (!ponder_move && !PuzzleOverPonderMove(block, side)) return kNoPonderSearch;

  char san[kMoveTextSize];
  std::snprintf(san, sizeof san, "%s", MoveToSAN(block, ponder_move, 0, side));
  EmitMessage(kShowGeneral, "%s(%d): %s [pondering]\n", side == kWhite ? "White" : "Black", game_move_number, san);
  std::snprintf(hint_text, sizeof hint_text, "%s", san);
  if (post_thinking) {
    std::printf("Hint: %s\n", hint_text);
    std::fflush(stdout);
  }

  ListOpponentReplies(block, side);
  PlayMove(block, 0, ponder_move, side);
  const MoveWord saved_reply = prior_opponent_reply;
  prior_opponent_reply = ponder_move;
  if (kibitz_level) std::strcpy(announce_text, "n/a");
  pending_input_state = kNoPendingInput;
  predicted_reply_arrived = 0;
  search_active = 0;
  ponder_active = 1;
  if (side == kBlack) game_move_number++;

  ponder_score = IterativeDeepening(side ^ 1, kSearchForMove, 0);

  ponder_active = 0;
  search_active = 0;
  prior_opponent_reply = saved_reply;
  // Counted back rather than restored: an "mn" during the search has
  // renumbered the game.
  if (side == kBlack) game_move_number--;
  TakeBackMove(block, 0, ponder_move, side);
  // The reply wrote ply 1; the game position is ply 0's again.
  block->ply_status[1] = block->ply_status[0];

  if (pending_input_state == kPredictedMovePlayed) return kPonderBecameRealSearch;
  if (pending_input_state == kLineWaitsInInputLine) return predicted_reply_arrived ? kPonderHitLineWaits : kPonderLineWaits;
  return kPonderSearchEnded;
}
