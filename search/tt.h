// The transposition table: its entry packing, probe and store.
//
// One array of 64-byte buckets of four entries, shared by every search
// thread without locks. Each entry keeps its key XOR its data, so an entry
// that two threads wrote at once matches no key and reads as a miss; the
// words are relaxed atomics so that such races are defined behaviour.
// The probe and the store are inline because the node search runs them at
// every node.
#pragma once

#include <atomic>

#include "evaluation/weights.h"
#include "search/hash_storage.h"
#include "search/search_block.h"

// Bounds of a stored value.
constexpr int kBoundNone = 0;
constexpr int kBoundLower = 1;   // the score is at least the value
constexpr int kBoundUpper = 2;   // the score is at most the value
constexpr int kBoundExact = 3;

// Results of ProbeTransTable.
constexpr int kProbeMiss = 0;
constexpr int kProbeLowerCut = 1;
constexpr int kProbeUpperCut = 2;
constexpr int kProbeExact = 3;
constexpr int kProbeAvoidNull = 4;
constexpr int kProbeTablebase = 5;

// --- Entry packing ---------------------------------------------------------

constexpr u64 kTransAgeBits = u64(7) << 61;
constexpr u64 kTransBoundBits = u64(3) << 59;
constexpr u64 kTransMoveBits = u64(kMoveBits) << 32;
constexpr u64 kTransValueBits = 0x1ffff;

constexpr u64 PackTransData(int value, int draft, u32 move, int bound, int age) {
  return (u64(value + 65536) & kTransValueBits) | ((u64(draft) & 0x7fff) << 17) |
         (u64(move & kMoveBits) << 32) | (u64(bound & 3) << 59) | (u64(age & 7) << 61);
}
constexpr int TransValue(u64 data) { return int(data & kTransValueBits) - 65536; }
constexpr int TransDraft(u64 data) { return int((data >> 17) & 0x7fff); }
constexpr u32 TransMove(u64 data) { return u32((data >> 32) & kMoveBits); }
constexpr int TransBound(u64 data) { return int((data >> 59) & 3); }
constexpr int TransAge(u64 data) { return int(data >> 61); }

// Mate scores are kept relative to the storing node, so that a probe from
// another ply sees the same distance to mate from its own node.
constexpr int MateToNodeRelative(int value, int ply) {
  return value > kMateThreshold ? value + ply - 1 : value < -kMateThreshold ? value - ply + 1 : value;
}
constexpr int MateFromNodeRelative(int value, int ply) {
  return value > kMateThreshold ? value - ply + 1 : value < -kMateThreshold ? value + ply - 1 : value;
}

// The side to move is not part of hash_key: black to move uses its complement.
inline u64 TransKey(const SearchBlock* block, int wtm) {
  return wtm ? block->position.hash_key : ~block->position.hash_key;
}

// The bucket of a key, or null when there is no table.
inline TransBucket* TransBucketFor(u64 key) {
  if (trans_table == nullptr || trans_entries < 4) return nullptr;
  return trans_table + (u32(key) & trans_mask);
}

inline void WriteTransEntry(TransEntry& entry, u64 data, u64 key) {
  entry.data_word.store(data, std::memory_order_relaxed);
  entry.check_word.store(data ^ key, std::memory_order_relaxed);
}

// The first entry of the bucket whose key matches, with its data; null when
// none does.
inline TransEntry* FindTransEntry(TransBucket* bucket, u64 key, u64& data) {
  for (TransEntry& entry : bucket->entries) {
    const u64 d = entry.data_word.load(std::memory_order_relaxed);
    if ((entry.check_word.load(std::memory_order_relaxed) ^ d) == key) {
      data = d;
      return &entry;
    }
  }
  return nullptr;
}

// --- Probe and store -----------------------------------------------------

// Looks the block's position up. Sets probe_move[ply] (0 when nothing is
// found) and returns one of the kProbe codes; for kProbeExact and
// kProbeTablebase the value, re-based to this ply, is written to *alpha.
inline int ProbeTransTable(SearchBlock* block, int ply, int depth, int wtm, int* alpha, int beta) {
  block->probe_move[ply] = 0;
  const u64 key = TransKey(block, wtm);
  TransBucket* bucket = TransBucketFor(key);
  if (bucket == nullptr) return kProbeMiss;
  u64 data;
  TransEntry* entry = FindTransEntry(bucket, key, data);
  if (entry == nullptr) return kProbeMiss;

  data = (data & ~kTransAgeBits) | (u64(search_generation & 7) << 61);
  WriteTransEntry(*entry, data, key);
  block->probe_move[ply] = i32(TransMove(data));

  const int bound = TransBound(data);
  const int draft = TransDraft(data);
  int value = TransValue(data);
  int code = kProbeMiss;
  if ((bound & kBoundUpper) && draft >= depth - null_move_reduction - 1 && value < beta) code = kProbeAvoidNull;
  if (draft >= depth) {
    value = MateFromNodeRelative(value, ply);
    if (bound == kBoundUpper) {
      if (value <= *alpha) code = kProbeUpperCut;
    } else if (bound == kBoundExact) {
      *alpha = value;
      code = draft == kTablebaseDraft ? kProbeTablebase : kProbeExact;
    } else if (bound == kBoundLower) {
      if (value >= beta) code = kProbeLowerCut;
    }
  }
  return code;
}

// Stores one result for the block's position. The slot is the entry with
// the same key, else the shallowest entry of an older search, else the
// shallowest entry of the bucket; the store always happens.
inline void StoreTransTable(SearchBlock* block, int ply, int depth, int wtm, int bound, int value, u32 move) {
  const u64 key = TransKey(block, wtm);
  TransBucket* bucket = TransBucketFor(key);
  if (bucket == nullptr) return;
  const u64 data = PackTransData(MateToNodeRelative(value, ply), depth, move, bound, search_generation);

  TransEntry* slot = nullptr;
  TransEntry* oldest_shallow = nullptr;
  TransEntry* shallowest = nullptr;
  int oldest_draft = 0, shallowest_draft = 0;
  for (TransEntry& entry : bucket->entries) {
    const u64 d = entry.data_word.load(std::memory_order_relaxed);
    if ((entry.check_word.load(std::memory_order_relaxed) ^ d) == key) {
      slot = &entry;
      break;
    }
    const int draft = TransDraft(d);
    if (TransAge(d) != (search_generation & 7) && (oldest_shallow == nullptr || draft < oldest_draft)) {
      oldest_shallow = &entry;
      oldest_draft = draft;
    }
    if (shallowest == nullptr || draft < shallowest_draft) {
      shallowest = &entry;
      shallowest_draft = draft;
    }
  }
  if (slot == nullptr) slot = oldest_shallow != nullptr ? oldest_shallow : shallowest;
  WriteTransEntry(*slot, data, key);
}

// --- Whole-table operations ------------------------------------------------

// Makes sure the block's position has an entry carrying the move: a
// matching entry gets the move, otherwise the shallowest entry of the
// bucket becomes a move-only entry.
void StorePathMoveInHash(SearchBlock* block, int wtm, u32 move);
