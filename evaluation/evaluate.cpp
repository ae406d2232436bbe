/*
 * Sums white-positive middlegame and endgame parts that the helper terms add into the search
 * block, and flips the sign for the side to move at the return. The order matters: danger flags
 * and zeroed totals come first, the pawn entry is loaded before the passer terms read it, and both
 * sides' piece terms build king_pressure before the king terms consume it. Pawnless endings with
 * enough material return eg_total alone; the other paths blend the two parts and pass through
 * ScaleDrawishScore.
 */
#include "evaluation/evaluate.h"

#include "evaluation/endgame.h"
#include "evaluation/eval_geometry.h"
#include "evaluation/passed_pawns.h"
#include "evaluation/pawns.h"
#include "evaluation/pieces.h"
#include "search/search_block.h"

int lazy_margin = 125;

namespace {

constexpr int kCanWinWhite = 1;
constexpr int kCanWinBlack = 2;

inline int BlendByPhase(const SearchBlock* block) {
  const BoardState& pos = block->position;
  int phase = pos.piece_tally[kBlack][0] + pos.piece_tally[kWhite][0];
  // Promotions can lift the sum above 62, which would give the endgame part a negative weight.
  // With mg 100, eg 40 and phase 31 the result is (3100 + 1240) / 62 = 70.
  if (phase > 62) phase = 62;
  return (block->mg_total * phase + block->eg_total * (62 - phase)) / 62;
}

}  // namespace

int ComputeStaticScore(SearchBlock* block, int ply, int wtm, int alpha, int beta) {
  const BoardState& pos = block->position;
  const int black_material = pos.piece_tally[kBlack][0];
  const int white_material = pos.piece_tally[kWhite][0];

  for (int side = kBlack; side <= kWhite; ++side) {
    const int material = pos.piece_tally[side][0];
    // The flag belongs to the attacker: it says this side has enough force to endanger the other
    // king. The piece terms gather king_pressure only under it.
    block->king_danger_flag[side] = (pos.piece_tally[side][kQueen] && material > 13) ||
                                    (pos.piece_tally[side][kRook] >= 2 && material > 15);
  }
  block->eval_count++;
  block->mg_total = 0;
  block->eg_total = 0;

  ScoreMaterialBalance(block, wtm);

  const u64 black_pawns = pos.bitboards[kBlack][kPawn];
  const u64 white_pawns = pos.bitboards[kWhite][kPawn];
  // Bits are only ever cleared below, so a later test can not give back a winning chance that an
  // earlier one removed.
  int can_win_mask = kCanWinWhite | kCanWinBlack;
  if (black_material <= 12 && white_material <= 12) {
    const bool pawns_everywhere =
        black_material == 0 && white_material == 0 && (black_pawns & inner_files_mask) && (white_pawns & inner_files_mask);
    if (!pawns_everywhere) {
      bool decided = false;
      const int major_difference = pos.major_tally[kWhite] - pos.major_tally[kBlack];
      const int minor_difference = pos.minor_tally[kWhite] - pos.minor_tally[kBlack];
      if ((major_difference == 1 || major_difference == -1) && minor_difference == -major_difference) {
        // A rook against a minor piece: no win without pawns.
        if (white_pawns == 0) can_win_mask &= ~kCanWinWhite;
        if (black_pawns == 0) can_win_mask &= ~kCanWinBlack;
        // With pawns left the exchange rule does not settle the matter, and SideCanStillWin is
        // asked as well.
        decided = (white_pawns | black_pawns) == 0;
      }
      if (!decided) {
        if (!SideCanStillWin(block, kWhite, wtm)) can_win_mask &= ~kCanWinWhite;
        if (!SideCanStillWin(block, kBlack, wtm)) can_win_mask &= ~kCanWinBlack;
      }
    }
  }

  block->pawn_occupancy = black_pawns | white_pawns;
  if (block->pawn_occupancy == 0) {
    // When neither side has more than 3, control falls through to the ordinary terms without a
    // loaded pawn entry. Both danger flags are then off, so ScoreKingTerms returns before it would
    // read the entry.
    if (black_material > 3 || white_material > 3) {
      if (pos.material_balance > 0) {
        ScoreMateDrive(block, kWhite);
      } else if (pos.material_balance < 0) {
        ScoreMateDrive(block, kBlack);
      }
      const int draw = draw_result_score[kWhite];
      int e = block->eg_total;
      // A lead for a side that can not win is cut to a quarter: 200 becomes 50 when the draw score
      // is 0. The cut value also goes back into eg_total.
      if (e > draw && !(can_win_mask & kCanWinWhite)) {
        e /= 4;
        block->eg_total = e;
      }
      if (e < draw && !(can_win_mask & kCanWinBlack)) {
        e /= 4;
        block->eg_total = e;
      }
      return wtm ? e : -e;
    }
  } else {
    LoadPawnEntry(block);
    const PawnTableEntry& pawns = block->pawn_entry_copy;
    block->mg_total += pawns.pawn_mg;
    block->eg_total += pawns.pawn_eg;
    if (pawns.passer_files[kBlack]) ScorePassedPawnTerms(block, kBlack);
    if (pawns.passer_files[kWhite]) ScorePassedPawnTerms(block, kWhite);
    if ((white_material == 0 && pawns.passer_files[kBlack]) || (black_material == 0 && pawns.passer_files[kWhite])) {
      ScorePawnRaces(block, wtm);
    }
  }

  ScoreDevelopmentTerms(block, ply, kBlack);
  ScoreDevelopmentTerms(block, ply, kWhite);

  // Lazy exit: far outside the window the piece terms can not bring the
  // score back.
  const int blend = BlendByPhase(block);
  const int score = wtm ? blend : -blend;
  // The margin grows with the pieces whose terms are still uncounted: tallies adding up to 14 give
  // 4 * 14 + 125 = 181. With alpha 0, a score of -200 then exits, as -200 + 181 is still below
  // alpha.
  const int margin = 4 * (pos.major_tally[kBlack] + pos.major_tally[kWhite] + pos.minor_tally[kBlack] +
                          pos.minor_tally[kWhite]) + lazy_margin;
  if (score + margin <= alpha || score - margin >= beta) {
    const int scaled = ScaleDrawishScore(block, ply, can_win_mask, blend);
    return wtm ? scaled : -scaled;
  }

  block->king_pressure[kBlack] = 0;
  block->king_pressure[kWhite] = 0;
  for (int side = kBlack; side <= kWhite; ++side) {
    ScoreKnightTerms(block, side);
    ScoreBishopTerms(block, side);
    ScoreRookTerms(block, side);
    ScoreQueenTerms(block, side);
  }
  // Each king is charged with the other side's pressure, so this has to wait until the loop has
  // finished both sides.
  ScoreKingTerms(block, ply, kBlack);
  ScoreKingTerms(block, ply, kWhite);

  const int scaled = ScaleDrawishScore(block, ply, can_win_mask, BlendByPhase(block));
  return wtm ? scaled : -scaled;
}
