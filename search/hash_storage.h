// The storage of both hash tables, the transposition table and the pawn
// hash: the interface allocates and resizes it, the search clears it, and
// the search and the evaluation probe it.
#pragma once

#include <atomic>

#include "evaluation/pawn_entry.h"

// data_word layout: value + 65536 in bits 0-16, draft 17-31, move 32-52,
// bound 59-60, age 61-63.
struct TransEntry {
  std::atomic<u64> data_word;
  std::atomic<u64> check_word;   // data_word XOR key
};

struct alignas(64) TransBucket {
  TransEntry entries[4];
};
static_assert(sizeof(TransEntry) == 16, "an entry is two words");
static_assert(sizeof(TransBucket) == 64, "a bucket fills one cache line");

// Storage words. trans_table is null, and trans_entries 0, when the
// allocation failed; every table routine then does nothing.
extern TransBucket* trans_table;
extern i32 trans_entries;
extern i32 trans_log2;
extern u32 trans_mask;          // buckets - 1
extern i32 search_generation;   // age of the running search, 0 to 7
extern PawnTableEntry* pawn_table;
extern i32 pawn_entries;
extern i32 pawn_log2;
extern u32 pawn_table_mask;

// Empties both hash tables and restarts the age at 0.
void ResetHashTables();
// Keeps every entry's move, draft and age but drops its score (value 0,
// no bound), so that no stale score can cut a search off.
void ScrubTransScores();
