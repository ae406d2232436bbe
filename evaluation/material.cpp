/*
 * Adds material, the imbalance correction and the side-to-move bonus to both totals, white
 * positive.
 */
#include "evaluation/eval_tables.h"
#include "evaluation/evaluate.h"
#include "evaluation/weights.h"
#include "search/search_block.h"

void ScoreMaterialBalance(SearchBlock* block, int wtm) {
  const BoardState& pos = block->position;
  int majors = pos.major_tally[kWhite] - pos.major_tally[kBlack] + 4;
  int minors = pos.minor_tally[kWhite] - pos.minor_tally[kBlack] + 4;
  // Extra promoted pieces can push a difference outside the table: five majors ahead gives 9, read
  // as 8.
  majors = majors < 0 ? 0 : majors > 8 ? 8 : majors;
  minors = minors < 0 ? 0 : minors > 8 ? 8 : minors;
  const int base = pos.material_balance + imbalance_table[majors][minors];
  const int sign = wtm ? 1 : -1;
  block->mg_total += base + sign * wtm_bonus[0];
  block->eg_total += base + sign * wtm_bonus[1];
}
