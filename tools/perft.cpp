#include "tools/perft.h"

#include "position/attacks.h"
// make_move_inline.h works on the block's fields: the definition comes first.
#include "search/search_block.h"
#include "position/make_move_inline.h"
#include "position/movegen.h"

u64 perft_leaf_count;

namespace {

template <int Side>
void CountLeafNodesFor(SearchBlock* block, int ply, int depth) {
  constexpr int Enemy = Side ^ 1;
  MoveWord* const start = block->list_end[ply - 1];
  MoveWord* end = ListCaptureMoves(block, ply, Side, start);
  // A king capture means the previous move left its own king in check:
  // this branch is no legal sequence and counts nothing.
  for (const MoveWord* m = start; m < end; ++m)
    if (MoveCaptured(*m) == kKing) return;
  end = ListNonCaptureMoves(block, ply, Side, end);
  block->list_end[ply] = end;

  if (depth == 1) {
    u64 leaves = 0;
    for (const MoveWord* m = start; m < end; ++m) {
      PlayMoveFor<Side>(block, ply, *m);
      leaves += !SquareAttackedBy(block, block->position.king_location[Side], Enemy);
      TakeBackMoveFor<Side>(block, ply, *m);
    }
    perft_leaf_count += leaves;
    return;
  }
  for (const MoveWord* m = start; m < end; ++m) {
    PlayMoveFor<Side>(block, ply, *m);
    CountLeafNodesFor<Enemy>(block, ply + 1, depth - 1);
    TakeBackMoveFor<Side>(block, ply, *m);
  }
}

}  // namespace

void CountLeafNodes(SearchBlock* block, int ply, int depth, int side) {
  if (side)
    CountLeafNodesFor<kWhite>(block, ply, depth);
  else
    CountLeafNodesFor<kBlack>(block, ply, depth);
}
