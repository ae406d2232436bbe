// Test support for the tablebase tests: a block holding a few men, set up
// fast enough to probe every position of a table, and the outcome that a
// probe's score stands for.
#pragma once

#include <cstring>

#include "search/search_block.h"
#include "tests/fen_board.h"
#include "tests/tablebase_fixtures/table_solver.h"

namespace tb_testing {

struct BoardMan {
  int side;   // kWhite or kBlack
  int kind;
  int square;
};

// Only what the probe reads: the bitboards, the kings and the en passant
// square of ply 1.
inline void PlaceMen(SearchBlock* block, const BoardMan* men, int count, int ep_square = 0) {
  std::memset(block->position.bitboards, 0, sizeof block->position.bitboards);
  for (int i = 0; i < count; ++i) {
    const BoardMan& m = men[i];
    if (m.kind == kKing) block->position.king_location[m.side] = m.square;
    else block->position.bitboards[m.side][m.kind] |= u64(1) << m.square;
    block->position.bitboards[m.side][0] |= u64(1) << m.square;
  }
  block->position.TotalAllPieces = u8(count);
  block->ply_status[1].ep_square = u8(ep_square);
}

// A probe score (draw scores set to 0) as an outcome for the side to move.
inline tb_fixtures::TbOutcome OutcomeOfScore(int score) {
  if (score > 0) return {1, (32768 - score) / 2};
  if (score < 0) return {-1, (score + 32768) / 2};
  return {0, 0};
}

}  // namespace tb_testing
