#include "tools/perft.h"

#include "position/attacks.h"
#include "position/make_move.h"
#include "position/movegen.h"

u64 perft_leaf_count;

void CountLeafNodes(SearchBlock* block, int ply, int depth, int side) {
  MoveWord* const start = block->list_end[ply - 1];
  MoveWord* end = ListCaptureMoves(block, ply, side, start);
  // A king capture means the previous move left its own king in check:
  // this branch is no legal sequence and counts nothing.
  for (const MoveWord* m = start; m < end; ++m)
    if (MoveCaptured(*m) == kKing) return;
  end = ListNonCaptureMoves(block, ply, side, end);
  block->list_end[ply] = end;

  if (depth == 1) {
    u64 leaves = 0;
    for (const MoveWord* m = start; m < end; ++m) {
      PlayMove(block, ply, *m, side);
      leaves += !SquareAttackedBy(block, block->position.king_location[side], side ^ 1);
      TakeBackMove(block, ply, *m, side);
    }
    perft_leaf_count += leaves;
    return;
  }
  for (const MoveWord* m = start; m < end; ++m) {
    PlayMove(block, ply, *m, side);
    CountLeafNodes(block, ply + 1, depth - 1, side ^ 1);
    TakeBackMove(block, ply, *m, side);
  }
}
