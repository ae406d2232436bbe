// The "score" command: the evaluation of the game position taken apart,
// one line per group of terms with each side's middlegame and endgame
// shares and their blend by the game phase, and the evaluation's total.
#include <string>

#include "evaluation/evaluate.h"
#include "evaluation/king_safety.h"
#include "evaluation/passed_pawns.h"
#include "evaluation/pawns.h"
#include "evaluation/pieces.h"
#include "commands/command.h"
#include "commands/command_handlers.h"
#include "base/format.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "search/score_text.h"
#include "search/search_block.h"

namespace {

constexpr int kFullPhase = 62;
constexpr int kWideWindow = 99999;

// One side's share of a group: its middlegame and endgame parts.
struct Share {
  int mg = 0, eg = 0;
};

int Blend(const Share& share, int phase) { return (phase * share.mg + (kFullPhase - phase) * share.eg) / kFullPhase; }

// The formatter's buffer is reused at each call: every score is copied out.
std::string S(int value) { return FormatScoreColumn(value, 1); }

void PrintGroupLine(const char* label, const Share& white, const Share& black, int phase) {
  const int white_blend = Blend(white, phase);
  const int black_blend = Blend(black, phase);
  std::string line = label;
  line += S(white_blend + black_blend);
  line.append("  | ").append(S(white_blend)).append(" ").append(S(white.mg)).append(" ").append(S(white.eg));
  line.append("  | ").append(S(black_blend)).append(" ").append(S(black.mg)).append(" ").append(S(black.eg));
  line.append("  |\n");
  EmitMessage(kShowGeneral, "%s", line.c_str());
}

// What one call added to the block's sums.
template <typename Term>
Share Increase(SearchBlock* block, Term term) {
  const int mg = block->mg_total, eg = block->eg_total;
  term();
  return {block->mg_total - mg, block->eg_total - eg};
}

using SideTerm = void (*)(SearchBlock* block, int side);
void ScoreKingsAtRoot(SearchBlock* block, int side) { ScoreKingTerms(block, 1, side); }
void ScoreDevelopmentAtRoot(SearchBlock* block, int side) { ScoreDevelopmentTerms(block, 1, side); }

struct TermGroup {
  const char* label;
  SideTerm term;
};
constexpr TermGroup kTermGroups[] = {
    {"passed pawns...", ScorePassedPawnTerms}, {"knights........", ScoreKnightTerms},
    {"bishops........", ScoreBishopTerms},     {"rooks..........", ScoreRookTerms},
    {"queens.........", ScoreQueenTerms},      {"kings..........", ScoreKingsAtRoot},
    {"development....", ScoreDevelopmentAtRoot},
};

}  // namespace

int CommandScore(SearchBlock* block) {
  const BoardState& pos = block->position;
  EmitMessage(kShowGeneral, "note: scores are for the white side\n");
  EmitMessage(kShowGeneral, "                       ");
  EmitMessage(kShowGeneral, " +-----------white----------+");
  EmitMessage(kShowGeneral, "-----------black----------+\n");

  block->mg_total = block->eg_total = 0;
  ScoreMaterialBalance(block, side_to_move);
  EmitMessage(kShowGeneral, "material.......%s", S(block->mg_total).c_str());
  EmitMessage(kShowGeneral, "  |    comp     mg      eg   |");
  EmitMessage(kShowGeneral, "    comp     mg      eg   |\n");

  // The position as a search would see it.
  root_side = side_to_move ^ 1;
  block->ply_status[1] = block->ply_status[0];
  UpdateTrojanCheck(block);
  int total = ComputeStaticScore(block, 1, side_to_move, -kWideWindow, kWideWindow);
  if (side_to_move == kBlack) total = -total;

  // The pawn terms are recomputed into the block's copy of the pawn entry.
  // Without pawns the evaluation never loaded that copy for this position,
  // so it still describes another pawn structure under that one's key; it
  // is put back as it was once the breakdown is done.
  const PawnTableEntry kept_pawn_entry = block->pawn_entry_copy;
  block->mg_total = block->eg_total = 0;
  block->king_pressure[kBlack] = block->king_pressure[kWhite] = 0;
  PawnTableEntry& pawns = block->pawn_entry_copy;
  pawns.pawn_mg = pawns.pawn_eg = 0;
  int phase = pos.piece_tally[kBlack][0] + pos.piece_tally[kWhite][0];
  if (phase > kFullPhase) phase = kFullPhase;

  ScorePawnStructure(block, kBlack);
  const Share black_pawns{pawns.pawn_mg, pawns.pawn_eg};
  ScorePawnStructure(block, kWhite);
  const Share white_pawns{pawns.pawn_mg - black_pawns.mg, pawns.pawn_eg - black_pawns.eg};
  PrintGroupLine("pawns..........", white_pawns, black_pawns, phase);

  for (const TermGroup& group : kTermGroups) {
    const Share black = Increase(block, [&] { group.term(block, kBlack); });
    const Share white = Increase(block, [&] { group.term(block, kWhite); });
    PrintGroupLine(group.label, white, black, phase);
  }

  const bool race = (pos.piece_tally[kWhite][0] == 0 && pawns.passer_files[kBlack]) ||
                    (pos.piece_tally[kBlack][0] == 0 && pawns.passer_files[kWhite]);
  const int races = race ? Increase(block, [&] { ScorePawnRaces(block, side_to_move); }).eg : 0;
  EmitMessage(kShowGeneral, "pawn races.....%s", S(races).c_str());
  block->pawn_entry_copy = kept_pawn_entry;

  EmitMessage(kShowGeneral, "  +--------------------------+--------------------------+\n");
  EmitMessage(kShowGeneral, "total..........%s\n", S(total).c_str());
  return kCommandDone;
}
