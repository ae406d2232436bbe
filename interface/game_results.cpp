/*
 * Decides and announces how a game ends, from the position on block 0, the search score and the
 * clocks. The game loop calls the draw claims after a move is played, when side_to_move has
 * already passed on, but answers a draw offer before the program's move is played, while
 * side_to_move is still the program's. An agreed draw, or mate or stalemate found without a move,
 * sets game_over here; the draw claims only print and adjust the score.
 */
#include "interface/game_results.h"

#include "interface/alerts.h"
#include "interface/clock.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "interface/pgn_tags.h"
#include "interface/resign_draw.h"
#include "interface/resign_draw_settings.h"
#include "position/legality.h"
#include "search/search_block.h"

namespace {

// Opponent's clock (9.99 s) below which a draw offer is not taken without
// an increment: the opponent may be about to lose on time.
constexpr int kDrawOfferClockFloor = 999;
constexpr int kDrawAcceptMoveNumber = 39;
constexpr int kDrawRefusalScore = -300;
constexpr int kFiftyMovePlies = 100;

}  // namespace

void AnnounceMateResult(int winner) {
  if (winner == kWhite) {
    EmitMessage(kAlwaysShow, "1-0 {White mates}\n");
    SetResultTag("1-0");
  } else {
    EmitMessage(kAlwaysShow, "0-1 {Black mates}\n");
    SetResultTag("0-1");
  }
}

int CountEarlierOccurrences(const SearchBlock* block, int side) {
  // The fill count is capped before the scan, so no slot past the table is read; positions are
  // compared by hash key alone.
  int fill = block->repetition_fill[side];
  if (fill > kRepetitionSlots) fill = kRepetitionSlots;
  int count = 0;
  for (int i = 0; i < fill; i++) count += block->repetition_keys[side][i] == block->position.hash_key;
  return count;
}

int ClaimDrawsAfterMove(int own_move, int score) {
  SearchBlock* root = search_blocks[0];
  const int side = side_to_move;
  // The count is in half-moves, so 100 means 50 by each side. When this claim is made, repetition
  // is not tested.
  if (root->ply_status[0].fifty_move_count >= kFiftyMovePlies) {
    EmitMessage(kShowGeneral, own_move ? "I claim a draw by the 50 move rule after my move.\n"
                                       : "I claim a draw by the 50 move rule.\n");
    score = draw_result_score[side];
    if (protocol_mode) EmitMessage(kAlwaysShow, "1/2-1/2 {Drawn by 50-move rule}\n");
  } else if (CountEarlierOccurrences(root, side) == 2) {
    EmitMessage(kShowGeneral, own_move ? "I claim a draw by 3-fold repetition after my move.\n"
                                       : "I claim a draw by 3-fold repetition.\n");
    score = draw_result_score[side];
    if (protocol_mode) EmitMessage(kAlwaysShow, "1/2-1/2 {Drawn by 3-fold repetition}\n");
  }
  // Tested apart from the two claims above, so it can follow one of them; it leaves the score as
  // it is.
  if (DrawnByMaterial(root, final_search_score) == kDeadDraw) {
    EmitMessage(kShowGeneral, own_move ? "I claim a draw due to insufficient material after my move.\n"
                                       : "I claim a draw due to insufficient material.\n");
    if (protocol_mode) EmitMessage(kAlwaysShow, "1/2-1/2 {Insufficient material}\n");
  }
  return score;
}

int AnswerDrawOffer(int score) {
  if (!opponent_offered_draw) return 0;
  // Cleared before the decision, so one offer gets one answer.
  opponent_offered_draw = 0;
  // With draw_accept_enabled set and draw_bias_setting at 1, a score of 1 is low enough from move
  // 40 on; at move 39 it takes -300 or lower.
  const int threshold =
      game_move_number > kDrawAcceptMoveNumber && draw_accept_enabled ? draw_bias_setting : kDrawRefusalScore;
  const int opponent = side_to_move ^ 1;
  if (score <= threshold && (clock_increment != 0 || clock_remaining[opponent] > kDrawOfferClockFloor)) {
    if (protocol_mode) {
      EmitMessage(kAlwaysShow, "offer draw\n");
    } else {
      EmitMessage(kShowGeneral, "Draw accepted.\n");
      RingAlarmBell();
      Speak(" Drawaccept");
    }
    EmitMessage(kAlwaysShow, "1/2-1/2 {Draw agreed}\n");
    SetResultTag("1/2-1/2");
    game_over = 1;
    return 1;
  }
  if (!protocol_mode) EmitMessage(kAlwaysShow, "Draw declined.\n");
  return 0;
}

int AnnounceGameEndWithoutMove() {
  const int status = GameEndStatus(side_to_move);
  if (status == 2) {
    game_over = 1;
    // The side to move is the mated one, so the other colour wins.
    AnnounceMateResult(side_to_move ^ 1);
    Speak(" Checkmate");
    return 1;
  }
  if (status == 1) {
    game_over = 1;
    if (protocol_mode) {
      EmitMessage(kAlwaysShow, "1/2-1/2 {stalemate}\n");
    } else {
      EmitMessage(kShowGeneral, "stalemate\n");
      Speak(" Stalemate");
    }
    return 1;
  }
  return 0;
}

