#include "evaluation/pawns.h"

#include <atomic>
#include <cstring>

#include "evaluation/eval_geometry.h"
#include "evaluation/eval_tables.h"
#include "evaluation/weights.h"
#include "search/hash_storage.h"
#include "search/search_block.h"

namespace {

// Enemy pawns attacking the square.
inline int PawnAttackers(int side, int square, u64 enemy) {
  return PopCount(pawn_capture_targets[side][square] & enemy);
}
// Own pawns defending the square.
inline int PawnSupporters(int side, int square, u64 own) {
  return PopCount(pawn_capture_targets[side ^ 1][square] & own);
}

// Shelter defects of one file for the side's king.
int FileShelterDefects(const BoardState& pos, int file, int side) {
  const u64 own = pos.bitboards[side][kPawn] & file_bits[file];
  const u64 enemy = pos.bitboards[side ^ 1][kPawn] & file_bits[file];
  if ((own | enemy) == 0) return king_safe_open_file[file];
  int storm;
  if (enemy == 0) {
    storm = king_safe_half_open_file[file] / 2;
  } else {
    // The enemy pawn nearest the king's side of the board.
    const int nearest = side == kWhite ? LowestSquare(enemy) : HighestSquare(enemy);
    storm = pawn_storm_table[side][RankOf(nearest)];
  }
  int shelter;
  if (own == 0) {
    shelter = king_safe_half_open_file[file];
  } else if (own & bit_for_square[SquareAt(side == kWhite ? 1 : 6, file)]) {
    shelter = 0;
  } else if (own & bit_for_square[SquareAt(side == kWhite ? 2 : 5, file)]) {
    shelter = 1;
  } else {
    shelter = 2;
  }
  return storm + shelter;
}

}  // namespace

int ScoreKingFileShelter(SearchBlock* block, int file, int side) {
  int defects = 0;
  for (int f = file - 1; f <= file + 1; ++f) {
    if (f >= 0 && f <= 7) defects += FileShelterDefects(block->position, f, side);
  }
  return defects;
}

void ScorePawnStructure(SearchBlock* block, int side) {
  const BoardState& pos = block->position;
  PawnTableEntry& entry = block->pawn_entry_copy;
  const int enemy_side = side ^ 1;
  const u64 own = pos.bitboards[side][kPawn];
  const u64 enemy = pos.bitboards[enemy_side][kPawn];
  const u64 all_pawns = own | enemy;
  int mg = 0, eg = 0;

  entry.pawn_files[side] = 0;
  entry.passer_files[side] = 0;
  entry.candidate_files[side] = 0;

  if (own != 0) {
    // Safe-advance squares: where each pawn can go without being
    // outnumbered by enemy pawns.
    u64 safe = 0;
    for (u64 pawns = own; pawns;) {
      const int p = PopLowestSquare(pawns);
      entry.pawn_files[side] |= u8(1 << FileOf(p));
      int s = p;
      while (RelativeRank(side, s) != 6) {
        safe |= bit_for_square[s];
        s = AheadOf(side, s);
        if (all_pawns & bit_for_square[s]) break;
        if (PawnAttackers(side, s, enemy) > PawnSupporters(side, s, own)) break;
      }
    }

    const u64* forward_ray = side == kWhite ? ray_north : ray_south;
    for (u64 pawns = own; pawns;) {
      const int p = PopLowestSquare(pawns);
      const int file = FileOf(p);
      const u8 file_bit = u8(1 << file);
      const bool enemy_on_file = (enemy & file_bits[file]) != 0;
      entry.pawnless_files &= u8(~file_bit);
      mg += pawn_square_values[0][side][p];
      eg += pawn_square_values[1][side][p];

      if ((own & adjacent_file_masks[p]) == 0) {
        mg -= pawn_isolated_values[0];
        eg -= pawn_isolated_values[1];
        if (!enemy_on_file) {
          mg -= pawn_isolated_values[0] / 2;
          eg -= pawn_isolated_values[1] / 2;
        }
        if ((enemy & passed_pawn_masks[side][p]) == 0) entry.passer_files[side] |= file_bit;
      } else {
        // Weak: no safe square ahead where it would be defended at least
        // as often as attacked, and no own pawn can come to defend it.
        bool sound = (safe & pawn_capture_targets[enemy_side][p]) != 0;
        for (u64 ahead = safe & forward_ray[p]; ahead && !sound;) {
          const int s = PopLowestSquare(ahead);
          const int supporters = PawnSupporters(side, s, own);
          sound = supporters >= 1 && supporters >= PawnAttackers(side, s, enemy);
        }
        if (!sound) {
          mg -= pawn_weak_values[0];
          eg -= pawn_weak_values[1];
          if (!enemy_on_file) mg -= pawn_weak_values[0] / 2;
        }
        if (PopCount(own & file_bits[file]) > 1) {
          mg -= doubled_pawn_values[0];
          eg -= doubled_pawn_values[1];
        }
        if (own & rank_neighbours[p]) {
          mg += pawn_duo_values[0];
          eg += pawn_duo_values[1];
        }
        if ((enemy & passed_pawn_masks[side][p]) == 0) {
          entry.passer_files[side] |= file_bit;
        } else if (!enemy_on_file && PawnAttackers(side, p, enemy) == 0 && RelativeRank(side, p) != 6) {
          // Candidate: walk up to the first square enemy pawns attack; it
          // must be covered as often from the safe squares, and nothing
          // may stop the pawn beyond it.
          int s = p, examined = 0, attackers = 0, supporters = 0;
          while ((all_pawns & bit_for_square[AheadOf(side, s)]) == 0) {
            supporters = PopCount(safe & pawn_capture_targets[enemy_side][s]);
            attackers = PawnAttackers(side, s, enemy);
            ++examined;
            if (attackers > 0) break;
            s = AheadOf(side, s);
            if (RelativeRank(side, s) == 6) break;
          }
          if (examined > 0 && attackers <= supporters &&
              (enemy & passed_pawn_masks[side][AheadOf(side, s)]) == 0) {
            entry.candidate_files[side] |= file_bit;
            mg += candidate_passer_values[0][side][RankOf(p)];
            eg += candidate_passer_values[1][side][RankOf(p)];
          }
        }
      }

      // Hidden passer: a blocked pawn on the sixth whose neighbour can
      // break through on a wing free of enemy pawns.
      if (RelativeRank(side, p) == 5 && (enemy & bit_for_square[AheadOf(side, p)])) {
        const int behind = side == kWhite ? p - 8 : p + 8;
        const bool right = file < 7 && (own & bit_for_square[behind + 1]) &&
                           (enemy & hidden_passer_right[side][file]) == 0;
        const bool left = !right && file > 0 && (own & bit_for_square[behind - 1]) &&
                          (enemy & hidden_passer_left[side][file]) == 0;
        if (right || left) {
          mg += hidden_passer_values[0];
          eg += hidden_passer_values[1];
        }
      }
    }
  }

  int defects[8];
  for (int f = 0; f < 8; ++f) defects[f] = FileShelterDefects(pos, f, side);
  entry.qside_shelter_gaps[side] = u8(defects[0] + defects[1] + defects[2]);
  entry.dfile_shelter_gaps[side] = u8(defects[2] + defects[3] + defects[4]);
  entry.efile_shelter_gaps[side] = u8(defects[3] + defects[4] + defects[5]);
  entry.kside_shelter_gaps[side] = u8(defects[5] + defects[6] + defects[7]);

  entry.pawn_mg += side_sign[side] * mg;
  entry.pawn_eg += side_sign[side] * eg;
}

u64 PawnEntryDataXor(const PawnTableEntry& entry) {
  u64 words[4];
  std::memcpy(words, &entry, sizeof words);
  return words[1] ^ words[2] ^ words[3];
}

namespace {

// The table is shared by every search thread without a lock: its words are
// relaxed atomics, and the key test throws out a slot that two threads
// wrote at once.
void ReadPawnSlot(PawnTableEntry* slot, PawnTableEntry& entry) {
  u64 words[4];
  u64* shared = reinterpret_cast<u64*>(slot);
  for (int i = 0; i < 4; ++i) words[i] = std::atomic_ref<u64>(shared[i]).load(std::memory_order_relaxed);
  std::memcpy(&entry, words, sizeof words);
}

void WritePawnSlot(PawnTableEntry* slot, const PawnTableEntry& entry) {
  u64 words[4];
  std::memcpy(words, &entry, sizeof words);
  u64* shared = reinterpret_cast<u64*>(slot);
  for (int i = 0; i < 4; ++i) std::atomic_ref<u64>(shared[i]).store(words[i], std::memory_order_relaxed);
}

}  // namespace

void LoadPawnEntry(SearchBlock* block) {
  PawnTableEntry& copy = block->pawn_entry_copy;
  const u64 key = block->position.pawn_hash_key;
  // Key 0 is what a cleared slot or a cleared copy decodes to; such a
  // structure is always computed afresh and never stored.
  if (key != 0 && copy.key == key) return;
  PawnTableEntry* slot = nullptr;
  if (key != 0 && pawn_table != nullptr && pawn_entries > 0) {
    slot = &pawn_table[u32(key) & pawn_table_mask];
    ReadPawnSlot(slot, copy);
    copy.key ^= PawnEntryDataXor(copy);
    if (copy.key == key) return;
  }
  copy.key = key;
  copy.pawn_mg = 0;
  copy.pawn_eg = 0;
  copy.pawnless_files = 0xff;
  ScorePawnStructure(block, kBlack);
  ScorePawnStructure(block, kWhite);
  if (slot != nullptr) {
    PawnTableEntry stored = copy;
    stored.key ^= PawnEntryDataXor(stored);
    WritePawnSlot(slot, stored);
  }
}
