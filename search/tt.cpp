/*
 * Holds the shared transposition and pawn tables and the operations that walk or patch them.
 * Clearing wipes both, scrubbing drops scores but keeps moves, and the path store plants a single
 * move. Transposition entries are written through WriteTransEntry, which keeps the check word
 * matching the data.
 */
#include "search/tt.h"

TransBucket* trans_table;
i32 trans_entries = 65536;
i32 trans_log2 = 16;
// Selects a bucket, not an entry: 65536 entries make 16384 buckets, hence the mask 16383.
u32 trans_mask = (1u << (16 - 2)) - 1;
i32 search_generation;
PawnTableEntry* pawn_table;
i32 pawn_entries = 16384;
i32 pawn_log2 = 14;
u32 pawn_table_mask = (1u << 14) - 1;

void ResetHashTables() {
  search_generation = 0;
  if (trans_table != nullptr) {
    for (i32 b = 0; b < trans_entries / 4; ++b) {
      for (TransEntry& entry : trans_table[b].entries) WriteTransEntry(entry, 0, 0);
    }
  }
  if (pawn_table != nullptr && pawn_entries > 0) {
    for (i32 i = 0; i < pawn_entries; ++i) pawn_table[i] = PawnTableEntry{};
  }
}

void ScrubTransScores() {
  if (trans_table == nullptr || trans_entries <= 0) return;
  constexpr u64 kValueZero = 65536;
  for (i32 b = 0; b < trans_entries / 4; ++b) {
    for (TransEntry& entry : trans_table[b].entries) {
      const u64 data = entry.data_word.load(std::memory_order_relaxed);
      const u64 key = entry.check_word.load(std::memory_order_relaxed) ^ data;
      // Draft, move and age survive; with no bound left, a probe yields just the move. The biased
      // 65536 decodes to a score of 0.
      const u64 scrubbed = (data & ~(kTransValueBits | kTransBoundBits)) | kValueZero;
      WriteTransEntry(entry, scrubbed, key);
    }
  }
}

void StorePathMoveInHash(SearchBlock* block, int wtm, u32 move) {
  const u64 key = TransKey(block, wtm);
  TransBucket* bucket = TransBucketFor(key);
  if (bucket == nullptr) return;
  u64 data;
  if (TransEntry* entry = FindTransEntry(bucket, key, data)) {
    WriteTransEntry(*entry, (data & ~kTransMoveBits) | (u64(move & kMoveBits) << 32), key);
    return;
  }
  // Age plays no part here, and on equal drafts the earlier entry is replaced.
  TransEntry* shallowest = &bucket->entries[0];
  int shallowest_draft = TransDraft(shallowest->data_word.load(std::memory_order_relaxed));
  for (TransEntry& entry : bucket->entries) {
    const int draft = TransDraft(entry.data_word.load(std::memory_order_relaxed));
    if (draft < shallowest_draft) {
      shallowest = &entry;
      shallowest_draft = draft;
    }
  }
  WriteTransEntry(*shallowest, PackTransData(0, 0, move, kBoundNone, search_generation), key);
}
