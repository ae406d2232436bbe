#include "interface/resign_draw.h"

#include <cstdlib>

#include "book/learning.h"
#include "interface/alerts.h"
#include "interface/clock.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "interface/pgn_tags.h"
#include "search/search_block.h"
#include "interface/resign_draw_settings.h"

int resign_threshold = 9;
int resign_moves = 5;
int draw_offer_moves = 5;
int draw_offer_enabled = 1;
int draw_accept_enabled = 1;
int resign_count, draw_count;
int program_offered_draw;
int opponent_offered_draw;

namespace {

constexpr Bitboard kLightSquares = 0x55aa55aa55aa55aaull;

// Non-pawn material in pawn units: knight and bishop 3, rook 5, queen 9.
constexpr int kOneMinor = 3;
constexpr int kLoneRook = 5;
constexpr int kTwoMinors = 6;

// Clock rules apply only with this much time to play on.
constexpr int kResignIncrementFloor = 200;
constexpr int kResignClockFloor = 2999;
// Mated within 14 plies: resign whatever the threshold.
constexpr int kResignMateScore = -32753;
constexpr int kLossResult = -300;

bool BishopsOnOneColour(const BoardState& p) {
  const Bitboard bishops = p.bitboards[kWhite][kBishop] | p.bitboards[kBlack][kBishop];
  return (bishops & kLightSquares) == 0 || (bishops & ~kLightSquares) == 0;
}

}  // namespace

int DrawnByMaterial(const SearchBlock* block, int score) {
  const BoardState& p = block->position;
  if (p.piece_tally[kWhite][kPawn] || p.piece_tally[kBlack][kPawn]) return kNotDrawnByMaterial;
  const int w = p.piece_tally[kWhite][0], b = p.piece_tally[kBlack][0];
  if (w <= kOneMinor + 1 && b <= kOneMinor + 1) {
    // At most one minor piece each. Only a lone minor piece, or bishops
    // that all run on one colour, can never mate; the others can, with
    // help, so they are no claim, but still a draw to offer.
    if (w == 0 || b == 0) return kDeadDraw;
    const bool only_bishops = p.minor_tally[kWhite] == p.piece_tally[kWhite][kBishop] &&
                              p.minor_tally[kBlack] == p.piece_tally[kBlack][kBishop];
    if (only_bishops && BishopsOnOneColour(p)) return kDeadDraw;
    return kDrawishMaterial;
  }
  if (w == kLoneRook || b == kLoneRook || w > kTwoMinors || b > kTwoMinors) return kNotDrawnByMaterial;
  // Two knights cannot force mate, but a mate against bad defence exists.
  if (w == kTwoMinors && !p.bitboards[kWhite][kBishop] && p.material_balance > 0) return kDrawishMaterial;
  if (b == kTwoMinors && !p.bitboards[kBlack][kBishop] && p.material_balance < 0) return kDrawishMaterial;
  if (score == draw_result_score[side_to_move]) return w == b ? kDrawishMaterial : kNotDrawnByMaterial;
  return kNotDrawnByMaterial;
}

int WeighResignationAndDrawOffer(SearchBlock* block, int score) {
  int decision = DrawnByMaterial(block, score) == kDrawishMaterial ? kOfferedDraw : kNoDecision;

  if (clock_increment > kResignIncrementFloor || clock_remaining[root_side ^ 1] > kResignClockFloor) {
    if (resign_threshold != 0) {
      const bool lost = score < kResignMateScore || (score < -100 * resign_threshold && score >= -kMateThreshold + 1);
      if (lost) {
        if (++resign_count >= resign_moves) decision = kResigned;
      } else {
        resign_count = 0;
      }
    }
    const int draw_distance = std::abs(std::abs(score) - std::abs(draw_result_score[side_to_move]));
    if (draw_distance <= 1 && moves_since_book > 3) {
      if (++draw_count >= draw_offer_moves) {
        draw_count = 0;
        decision = kOfferedDraw;
      }
    } else {
      draw_count = 0;
    }
  }

  if (decision == kResigned) {
    SetGameEndValue(kLossResult);
    WriteBookLearning();
    if (protocol_mode) EmitMessage(kAlwaysShow, "resign\n");
    RingAlarmBell();
    Speak("Resign");
    if (program_colour == kWhite) {
      EmitMessage(kAlwaysShow, "0-1 {White resigns}\n");
      SetResultTag("0-1");
    } else {
      EmitMessage(kAlwaysShow, "1-0 {Black resigns}\n");
      SetResultTag("1-0");
    }
    program_offered_draw = 0;
    game_over = 1;
    return kResigned;
  }
  if (decision == kOfferedDraw && draw_offer_enabled) {
    program_offered_draw = 1;
    if (protocol_mode) {
      EmitMessage(kAlwaysShow, "offer draw\n");
    } else {
      EmitMessage(kShowGeneral, "\nI offer a draw.\n\n");
      RingAlarmBell();
      Speak("Drawoffer");
    }
    return kOfferedDraw;
  }
  program_offered_draw = 0;
  return kNoDecision;
}
