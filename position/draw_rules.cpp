/*
 * Decides draws from the fifty-move count at a ply and from the position's hash key, looked up in
 * the repetition list of one side. The key leaves out the side to move, so each side needs a list
 * of its own. The functions only read the block; they differ in which entries they scan.
 */
#include "position/draw_rules.h"
#include "search/search_block.h"

namespace {

// The list's fill, never more than the list holds.
inline int Fill(const SearchBlock* block, int side) {
  const int fill = block->repetition_fill[side];
  return fill < kRepetitionSlots ? fill : kRepetitionSlots;
}

}  // namespace

int IsRepetitionOrFiftyDraw(const SearchBlock* block, int ply, int side) {
  const int fifty = block->ply_status[ply].fifty_move_count;
  // Coming back to an earlier position takes at least four reversible plies, so a count of 3 rules
  // a repetition out without a scan.
  if (fifty <= 3) return 0;
  if (fifty >= 100) return 1;
  const u64 key = block->position.hash_key;
  const u64* keys = block->repetition_keys[side];
  // Signed: a list of fewer than two entries has nothing to compare.
  for (int i = Fill(block, side) - 2; i >= 0; --i)
    if (keys[i] == key) return 1;
  return 0;
}

int ScanRepetitionList(const SearchBlock* block, int ply, int side) {
  if (block->ply_status[ply].fifty_move_count >= 100) return 1;
  const u64 key = block->position.hash_key;
  const u64* keys = block->repetition_keys[side];
  for (int i = Fill(block, side) - 1; i >= 0; --i)
    if (keys[i] == key) return 1;
  return 0;
}

int ClassifyClaimableDraw(const SearchBlock* block, int ply, int side) {
  if (block->ply_status[ply].fifty_move_count >= 100) return 2;
  const u64 key = block->position.hash_key;
  const u64* keys = block->repetition_keys[side];
  int seen = 0;
  for (int i = Fill(block, side) - 1; i >= 0; --i) seen += keys[i] == key;
  return seen == 2 ? 1 : 0;
}
