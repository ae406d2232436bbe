// Test and benchmark support for the searches below the root: a private
// transposition and pawn table, and a driver that searches a block's
// position from ply 1 with SearchNode, deepening one ply at a time.
#pragma once

#include <memory>

#include "position/attacks.h"
#include "search/search.h"
#include "search/tt.h"
#include "tests/fen_board.h"

namespace search_harness {

// Puts tables of 2^log2 entries in place of the engine's for the lifetime
// of the guard, and restores the search control words afterwards.
class HashTablesForTest {
 public:
  explicit HashTablesForTest(int log2 = 16)
      : saved_table_(trans_table), saved_entries_(trans_entries), saved_log2_(trans_log2), saved_mask_(trans_mask),
        saved_pawns_(pawn_table), saved_pawn_entries_(pawn_entries), saved_pawn_mask_(pawn_table_mask) {
    table_ = std::make_unique<TransBucket[]>(size_t(1) << (log2 - 2));
    pawns_ = std::make_unique<PawnTableEntry[]>(size_t(1) << 12);
    trans_table = table_.get();
    trans_entries = 1 << log2;
    trans_log2 = log2;
    trans_mask = (1u << (log2 - 2)) - 1;
    pawn_table = pawns_.get();
    pawn_entries = 1 << 12;
    pawn_table_mask = (1u << 12) - 1;
    ResetHashTables();
  }
  ~HashTablesForTest() {
    trans_table = saved_table_;
    trans_entries = saved_entries_;
    trans_log2 = saved_log2_;
    trans_mask = saved_mask_;
    pawn_table = saved_pawns_;
    pawn_entries = saved_pawn_entries_;
    pawn_table_mask = saved_pawn_mask_;
    stop_requested = 0;
    draw_result_score[0] = draw_result_score[1] = 0;
  }
  HashTablesForTest(const HashTablesForTest&) = delete;
  HashTablesForTest& operator=(const HashTablesForTest&) = delete;

 private:
  std::unique_ptr<TransBucket[]> table_;
  std::unique_ptr<PawnTableEntry[]> pawns_;
  TransBucket* saved_table_;
  i32 saved_entries_, saved_log2_;
  u32 saved_mask_;
  PawnTableEntry* saved_pawns_;
  i32 saved_pawn_entries_;
  u32 saved_pawn_mask_;
};

// Makes ply 1 the position of ply 0, as the root does before a search.
inline void PrepareRoot(SearchBlock* block, int side) {
  block->ply_status[1] = block->ply_status[0];
  block->list_end[0] = block->move_buffer;
  block->ply_move[0] = 0;
  block->ply_in_check[1] = u8(InCheck(block, side));
  block->owner_thread = 0;
  block->cancelled = 0;
  stop_requested = 0;
  time_check_countdown = 1 << 30;
  probe_men_limit = 0;
}

// Searches with windows (-inf, inf) at depths 1 to depth from ply 1 and
// returns the last score; ply_path[0] then holds the principal variation.
inline int SearchToDepth(SearchBlock* block, int side, int depth) {
  PrepareRoot(block, side);
  int score = 0;
  for (int d = 1; d <= depth; ++d) {
    current_iteration = d;
    score = SearchNode(block, -kInfinity, kInfinity, side, d, 1, 1);
  }
  return score;
}

// The transposition entry of the block's position for side, or nullptr;
// of two entries with the key, the later one in the bucket.
inline const TransEntry* FindTransEntry(const SearchBlock* block, int side) {
  const u64 key = TransKey(block, side);
  const TransEntry* found = nullptr;
  for (const TransEntry& e : trans_table[u32(key) & trans_mask].entries)
    if ((e.data_word.load() ^ e.check_word.load()) == key) found = &e;
  return found;
}

}  // namespace search_harness
