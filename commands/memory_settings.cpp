/*
 * Turns size words into byte counts and sets up the transposition and pawn tables with a
 * power-of-two number of entries, so that a mask can stand in for a division when indexing. Each
 * resize checks the size before it touches any global, then updates the counts, the memory and the
 * mask in that order. The adaptive sizing does not call the resizers itself: it writes "hash" and
 * "hashp" lines into input_line and runs them as commands.
 */
#include "commands/memory_settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "evaluation/pawn_entry.h"
#include "base/aligned_alloc.h"
#include "commands/command.h"
#include "base/messages.h"
#include "search/time_control.h"
#include "search/tt.h"

u64 adaptive_nps;
u64 adaptive_hash_min, adaptive_hash_max;
u64 adaptive_pawn_hash_min, adaptive_pawn_hash_max;

i64 ParseSizeWord(const char* word, int unit) {
  const i64 number = std::strtoll(word, nullptr, 10);
  i64 multiplier = 1;
  for (const char* c = word; *c; ++c) {
    if (*c == 'K' || *c == 'k') {
      multiplier = unit;
      break;
    }
    if (*c == 'M' || *c == 'm') {
      multiplier = i64(unit) * unit;
      break;
    }
  }
  // The limit is divided by the multiplier before anything is multiplied, so the test itself
  // cannot overflow. With "64K" and unit 1024 the result is 65536.
  if (number > INT64_MAX / multiplier) return INT64_MAX;
  if (number < INT64_MIN / multiplier) return INT64_MIN;
  return number * multiplier;
}

const char* FormatSizeUnits(u64 count, int binary) {
  static char text[32];
  const u64 kilo = binary ? 1024 : 1000;
  const u64 mega = kilo * kilo;
  if (count < kilo)
    std::snprintf(text, sizeof text, "%5llu", static_cast<unsigned long long>(count));
  else if (count < mega || count % mega != 0)
    std::snprintf(text, sizeof text, "%4lluK", static_cast<unsigned long long>(count / kilo));
  else
    std::snprintf(text, sizeof text, "%4lluM", static_cast<unsigned long long>(count / mega));
  return text;
}

namespace {

// k with 2^k <= entries < 2^(k+1); entries is at least 1.
int FloorLog2(i64 entries) {
  // Stops at the last power that still fits: 5 entries give 2, since 8 is too many. The bound of
  // 62 keeps the shift inside a signed 64-bit value.
  int k = 0;
  while (k < 62 && (i64(1) << (k + 1)) <= entries) ++k;
  return k;
}

}  // namespace

void ResizeTransTable(i64 bytes) {
  if (bytes < 49152) {
    EmitMessage(kAlwaysShow, "ERROR.  Minimum hash table size is 48K bytes.\n");
    return;
  }
  const int k = FloorLog2(bytes / i64(sizeof(TransEntry)));
  if (k > kMaxHashLog2) {
    EmitMessage(kAlwaysShow, "ERROR.  Maximum hash table size is %s bytes.\n",
                FormatSizeUnits(u64(sizeof(TransEntry)) << kMaxHashLog2, 1));
    return;
  }
  // The limit of 30 checked above matters here, because a shift by 31 would not fit the signed
  // 32-bit entry count.
  trans_log2 = k;
  trans_entries = i32(1) << k;
  // A table that a failed resize left out is a null registry entry, which
  // the allocator replaces like any other block.
  AlignedRemalloc(&trans_table, kTransTableAlignment, std::size_t(trans_entries) * sizeof(TransEntry));
  if (trans_table == nullptr) {
    EmitMessage(kShowGeneral, "AlignedRemalloc() failed, not enough memory.\n");
    trans_entries = trans_log2 = 0;
  } else {
    // The allocator hands out uncleared memory; no entry may read as a hit.
    for (i32 b = 0; b < trans_entries / 4; ++b)
      for (TransEntry& entry : trans_table[b].entries) WriteTransEntry(entry, 0, 0);
  }
  // Entries are grouped in fours, so the mask counts groups: a log2 of 12 means 4096 entries, 1024
  // groups and mask 1023. After a failed allocation the log2 is 0 and so is the mask.
  trans_mask = trans_log2 >= 2 ? (u32(1) << (trans_log2 - 2)) - 1 : 0;
  ScrubTransScores();
}

void ResizePawnTable(i64 bytes) {
  if (bytes < 16384) {
    EmitMessage(kAlwaysShow, "ERROR.  Minimum pawn hash table size is 16K bytes.\n");
    return;
  }
  const int k = FloorLog2(bytes / i64(sizeof(PawnTableEntry)));
  if (k > kMaxHashLog2) {
    EmitMessage(kAlwaysShow, "ERROR.  Maximum pawn hash table size is %s bytes.\n",
                FormatSizeUnits(u64(sizeof(PawnTableEntry)) << kMaxHashLog2, 1));
    return;
  }
  pawn_log2 = k;
  pawn_entries = i32(1) << k;
  AlignedRemalloc(&pawn_table, kPawnTableAlignment, std::size_t(pawn_entries) * sizeof(PawnTableEntry));
  if (pawn_table == nullptr) {
    EmitMessage(kShowGeneral, "AlignedRemalloc() failed, not enough memory.\n");
    pawn_entries = pawn_log2 = 0;
  } else {
    for (i32 i = 0; i < pawn_entries; ++i) pawn_table[i] = PawnTableEntry{};
  }
  // Pawn entries are indexed singly, so no 2 is taken off the log2 as for the transposition table.
  pawn_table_mask = pawn_entries > 0 ? (u32(1) << pawn_log2) - 1 : 0;
}

void RunAdaptiveHashSizing(SearchBlock* block) {
  if (adaptive_nps == 0) return;
  ComputeTimeLimit(block, kSearchForMove);
  // Whole seconds only: a target_time below 100 gives 0, and the table then falls to its lower
  // bound.
  const i64 seconds = target_time / 100;
  // Wide enough that no rate and no time can overflow the product.
  const __int128 product = (__int128(seconds) * __int128(adaptive_nps) / 16) * 32;
  const i64 optimal = product > INT64_MAX ? INT64_MAX : product < INT64_MIN ? INT64_MIN : i64(product);
  std::printf("optimal=%lld\n", static_cast<long long>(optimal));
  std::fflush(stdout);
  // Compared unsigned: a negative estimate counts as very large.
  u64 hash = u64(optimal);
  // The upper bound is applied last, so it wins should the two bounds conflict.
  if (hash < adaptive_hash_min) hash = adaptive_hash_min;
  if (hash > adaptive_hash_max) hash = adaptive_hash_max;
  // ExecuteCommand receives only the block, so the command text goes through input_line and
  // replaces whatever line was there.
  std::snprintf(input_line, kInputLineSize, "hash=%llu", static_cast<unsigned long long>(hash));
  ExecuteCommand(block);

  // "adaptive" refuses bounds without a range between them; with none the
  // pawn table takes its minimum.
  const float share = adaptive_hash_max > adaptive_hash_min
                          ? float(hash - adaptive_hash_min) / float(adaptive_hash_max - adaptive_hash_min)
                          : 0.0f;
  // The pawn table takes the same relative place between its bounds as hash has between its own:
  // hash 150 in 100 to 300 is a quarter, so pawn bounds 40 to 80 give 50. The signed casts keep
  // reversed bounds from wrapping to a huge range.
  const float pawn_range = float(i64(adaptive_pawn_hash_max) - i64(adaptive_pawn_hash_min));
  i64 pawn = i64(adaptive_pawn_hash_min) + i64(share * pawn_range);
  if (pawn < i64(adaptive_pawn_hash_min)) pawn = i64(adaptive_pawn_hash_min);
  std::snprintf(input_line, kInputLineSize, "hashp=%lld", static_cast<long long>(pawn));
  ExecuteCommand(block);
}
