// Shared set-up of the evaluation tests on top of the common test board:
// the king-safety tables, a search's view of a FEN position, the two board
// mirrors, and a pawn table that a test can switch on.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "evaluation/king_safety.h"
#include "position/board.h"
#include "search/search_block.h"
#include "search/tt.h"
#include "tests/fen_board.h"

namespace evaltest {

using testing_board::BlockPtr;
using testing_board::NewBlock;
using testing_board::Sq;

inline void BuildTablesOnce() {
  static const bool built = [] {
    testing_board::BuildTablesOnce();
    FillShelterTropismPenalty();
    return true;
  }();
  (void)built;
}

// Sets the block up from "placement side [castling [ep [halfmove]]]" and
// copies ply 0's status into ply 1, as a search does. Returns wtm.
inline int SetupFen(SearchBlock* block, const std::string& fen) {
  const int wtm = testing_board::SetUpFen(block, fen);
  block->ply_status[1] = block->ply_status[0];
  return wtm;
}

// Colours reversed (ranks mirrored, side to move swapped) or files mirrored.
// Castling rights are dropped: they are not part of the comparison.
inline void FlipColours(SearchBlock* block, int& wtm) {
  i8 board[64];
  for (int s = 0; s < 64; ++s) board[s ^ 56] = i8(-block->position.board[s]);
  std::memcpy(block->position.board, board, sizeof board);
  block->ply_status[0] = PlyStatus{};
  RebuildPositionFromBoard(block);
  block->ply_status[1] = block->ply_status[0];
  wtm ^= 1;
}
inline void FlopFiles(SearchBlock* block) {
  i8 board[64];
  for (int s = 0; s < 64; ++s) board[s ^ 7] = block->position.board[s];
  std::memcpy(block->position.board, board, sizeof board);
  block->ply_status[0] = PlyStatus{};
  RebuildPositionFromBoard(block);
  block->ply_status[1] = block->ply_status[0];
}

// Gives the tests a pawn table for their lifetime and restores whatever
// the table words held before.
class ScopedPawnTable {
 public:
  explicit ScopedPawnTable(int log2)
      : saved_table_(pawn_table), saved_entries_(pawn_entries), saved_log2_(pawn_log2), saved_mask_(pawn_table_mask),
        storage_(size_t(1) << log2) {
    pawn_table = storage_.data();
    pawn_entries = i32(storage_.size());
    pawn_log2 = log2;
    pawn_table_mask = u32(storage_.size() - 1);
  }
  ~ScopedPawnTable() {
    pawn_table = saved_table_;
    pawn_entries = saved_entries_;
    pawn_log2 = saved_log2_;
    pawn_table_mask = saved_mask_;
  }
  PawnTableEntry& SlotFor(u64 key) { return storage_[u32(key) & pawn_table_mask]; }

 private:
  PawnTableEntry* saved_table_;
  i32 saved_entries_, saved_log2_;
  u32 saved_mask_;
  std::vector<PawnTableEntry> storage_;
};

// Runs without any pawn table, as after a failed allocation.
class ScopedNoPawnTable {
 public:
  ScopedNoPawnTable() : table_(pawn_table), entries_(pawn_entries), log2_(pawn_log2), mask_(pawn_table_mask) {
    pawn_table = nullptr;
    pawn_entries = pawn_log2 = 0;
    pawn_table_mask = 0;
  }
  ~ScopedNoPawnTable() {
    pawn_table = table_;
    pawn_entries = entries_;
    pawn_log2 = log2_;
    pawn_table_mask = mask_;
  }

 private:
  PawnTableEntry* table_;
  i32 entries_, log2_;
  u32 mask_;
};

// Sets a weight for one scope.
template <typename T>
class ScopedValue {
 public:
  ScopedValue(T& variable, T value) : variable_(variable), saved_(variable) { variable_ = value; }
  ~ScopedValue() { variable_ = saved_; }

 private:
  T& variable_;
  T saved_;
};

// The fixture every evaluation test uses: tables built, a fresh block,
// no pawn table, draw score 0 and no trojan state.
class EvalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildTablesOnce();
    block_ = NewBlock();
    draw_result_score[0] = draw_result_score[1] = 0;
    ResetTrojanCheck();
  }
  int Setup(const std::string& fen) { return SetupFen(block_.get(), fen); }
  void ClearSums() {
    block_->mg_total = block_->eg_total = 0;
    block_->king_pressure[0] = block_->king_pressure[1] = 0;
    block_->king_danger_flag[0] = block_->king_danger_flag[1] = 0;
  }

  BlockPtr block_;
  ScopedNoPawnTable no_table_;
};

}  // namespace evaltest
