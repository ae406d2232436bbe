#include "evaluation/terms.h"

#include "evaluation/weights.h"
#include "position/board.h"

void ClampTermValues() {
  // The node search prunes at depths below prune_depth and reads
  // prune_margin[depth].
  if (prune_depth > kPruneMarginSlots) prune_depth = kPruneMarginSlots;
  // Other code divides by the white pawn value.
  if (piece_value_pairs[kPawn][kWhite] == 0) piece_value_pairs[kPawn][kWhite] = 1;
}
