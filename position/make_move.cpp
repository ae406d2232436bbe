#include "position/make_move.h"

#include <cstring>

// make_move_inline.h works on the block's fields: the definition comes first.
#include "search/search_block.h"
#include "position/make_move_inline.h"

namespace make_move_detail {

// A full list loses its oldest key, so a position can never write past the
// list; the game routine trims long before this is reached.
int DropOldestRepetition(SearchBlock* block, int side) {
  u64* keys = block->repetition_keys[side];
  std::memmove(keys, keys + 1, (kRepetitionSlots - 1) * sizeof(u64));
  return kRepetitionSlots - 1;
}

}  // namespace make_move_detail

void PlayMove(SearchBlock* block, int ply, MoveWord move, int side) {
  if (side)
    PlayMoveFor<kWhite>(block, ply, move);
  else
    PlayMoveFor<kBlack>(block, ply, move);
}

void TakeBackMove(SearchBlock* block, int ply, MoveWord move, int side) {
  if (side)
    TakeBackMoveFor<kWhite>(block, ply, move);
  else
    TakeBackMoveFor<kBlack>(block, ply, move);
}

void PlayMoveAtRoot(SearchBlock* block, MoveWord move, int side) {
  PlayMove(block, 0, move, side);
  PlyStatus& status = block->ply_status[1];
  for (int s = 0; s < 2; ++s)
    if (status.castle_rights[s] < 0) status.castle_rights[s] = 0;
  if (status.fifty_move_count == 0) {
    block->repetition_fill[0] = 0;
    block->repetition_fill[1] = 0;
  }
  // A long reversible game keeps only its newest positions, leaving room
  // for the keys a search appends behind them.
  for (int s = 0; s < 2; ++s) {
    const int excess = block->repetition_fill[s] - kGameRepetitionKeep;
    if (excess > 0) {
      u64* keys = block->repetition_keys[s];
      std::memmove(keys, keys + excess, kGameRepetitionKeep * sizeof(u64));
      block->repetition_fill[s] = kGameRepetitionKeep;
    }
  }
  block->ply_status[0] = status;
}
