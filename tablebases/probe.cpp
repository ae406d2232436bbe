/*
 * Turns a position into a search score through one tablebase entry. ProbeTablebaseScore lists and
 * counts each side's men, finds the table by material, gets the entry number from that table's
 * index function and has ReadTableScore fetch the value, from memory when the side is resident,
 * else through the block cache. Both functions fold a symmetric table onto side 0. Whenever no
 * result comes back, the probe returns 0 and leaves *score untouched.
 */
#include "tablebases/probe.h"

#include <bit>

#include "position/board.h"
#include "tablebases/block_cache.h"
#include "tablebases/descriptors.h"

int tb_max_pieces;
int tb_enabled;

namespace {

constexpr int kKppkpTable = 36;
// Positions of kppkp with the second side to move whose loss is one move
// longer than a byte holds; the files store no value for them.
constexpr u64 kKppkpLongestLosses[7] = {56802428, 56811076, 56849992, 56858640, 59592489, 67775659, 71071628};
constexpr int kKppkpLongestLoss = -32639;

// The low byte is masked because it may arrive sign-extended: 0xFE read as -2 would otherwise
// overwrite the high byte. Low -2 with high 0x7F gives 0x7FFE, or 32766.
int MapWideValue(int low, int high) { return int(i16(u16((high << 8) | (low & 0xFF)))); }

bool IsLongestKppkpLoss(int table, int s, u64 index) {
  if (table != kKppkpTable || s != 1) return false;
  for (u64 fixed : kKppkpLongestLosses)
    if (index == fixed) return true;
  return false;
}

// One side's men in table order, highest square first within a kind, and
// its five counts.
void FillSquareList(const BoardState& pos, int side, TbSquareList& list, int* counts) {
  for (int kind = kPawn; kind <= kQueen; ++kind) {
    Bitboard men = pos.bitboards[side][kind];
    int n = 0;
    while (men) {
      const int square = 63 - std::countl_zero(men);
      men &= ~(Bitboard(1) << square);
      // A fourth man of a kind gets no slot, since it would land in the next kind's, but it still
      // counts.
      if (n < 3) list.square[TbKindSlot(kind) + n] = square;
      ++n;
    }
    counts[kind - 1] = n;
  }
  list.square[kTbKingSlot] = pos.king_location[side];
}

}  // namespace

int ReadTableScore(int table, int side, u64 index) {
  const TableDescriptor& d = table_descriptors[table];
  const int s = (d.table_flags & kTableSymmetric) ? 0 : side;
  const bool wide = (d.table_flags & kTableWideEntries) != 0;
  if (const u8* resident = static_cast<const u8*>(d.resident_table[s])) {
    if (wide) return MapWideValue(resident[2 * index], i8(resident[2 * index + 1]));
    if (IsLongestKppkpLoss(table, s, index)) return kKppkpLongestLoss;
    return TableByteValue(i8(resident[index]));
  }
  if (tb_cache_block_count == 0 || !d.bucket_table[s]) return kTbNoValue;
  if (wide) {
    // A block is 8192 bytes, or 4096 two-byte entries: index 5000 lies in block 1 at byte (5000 -
    // 4096) * 2 = 1808.
    const int block = int(index >> 12), offset = int(index & 4095) * 2;
    const int low = ReadCachedTableByte(table, s, block, offset);
    if (low == kTbReadFailed) return kTbNoValue;
    const int high = ReadCachedTableByte(table, s, block, offset + 1);
    if (high == kTbReadFailed) return kTbNoValue;
    return MapWideValue(low, high);
  }
  if (IsLongestKppkpLoss(table, s, index)) return kKppkpLongestLoss;
  const int byte = ReadCachedTableByte(table, s, int(index >> 13), int(index & 8191));
  return byte == kTbReadFailed ? kTbNoValue : TableByteValue(byte);
}

int ProbeTablebaseScore(const BoardState& pos, int ep_square, int wtm, int draw_score, int* score) {
  TbSquareList lists[2];
  MaterialCounts counts;
  FillSquareList(pos, kWhite, lists[kWhite], counts.count);
  FillSquareList(pos, kBlack, lists[kBlack], counts.count + 5);
  int table = LookupMaterialTable(counts);
  if (table == 0) return 0;
  int first = kWhite, colours_inverted = 0;
  // A negative number names a table that fits with the colours swapped, so Black's list goes
  // first.
  if (table < 0) {
    table = -table;
    first = kBlack;
    colours_inverted = 1;
  }
  const int table_side = wtm == first ? 0 : 1;
  if (!TableSideAvailable(table, table_side)) return 0;
  const int ep = ep_square;
  const u64 index = GetIndexFunction(table, table_side)(lists[first], lists[!first], ep ? ep : kNoEpSquare,
                                                          colours_inverted);
  const TableDescriptor& d = table_descriptors[table];
  const int s = (d.table_flags & kTableSymmetric) ? 0 : table_side;
  // Only the illegal positions at a side's end lie past its entries.
  if (d.entry_count[s] != 0 && index >= d.entry_count[s]) return 0;
  // On the search's scale a move is worth two points: a win in one stays 32766, a win in two goes
  // from 32765 to 32764, and a loss in one goes from -32765 to -32766.
  const int v = ReadTableScore(table, table_side, index);
  if (v == kTbNoValue) return 0;
  *score = v > 0 ? 2 * v - 32766 : v < 0 ? 2 * v + 32764 : draw_score;
  return 1;
}
