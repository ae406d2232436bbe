/*
 * Ranks a group of up to three men together with the two kings, and numbers the extra pawn in en
 * passant positions. BuildAll fills the shared tables once: for each class and enemy king square
 * the allowed squares and their ordinals, then for each mix of classes the offset at which every
 * king pair's block begins. ComputeGroupRankIn adds a mixed-radix number, made of the men's
 * ordinals, to that offset. BuildTablebaseIndexTables must therefore have run before groups are
 * looked up or ranked. The four ComputeEpPairIndex functions need no tables built here.
 */
#include "tablebases/index_scheme.h"

#include <mutex>
#include <utility>

u8 class_square_ordinal[6][64][64];
u8 class_square_count[6][64];

namespace {

// Multisets of one to three classes, numbered by (class + 1) triples in
// descending order; 0 fills the unused places.
constexpr int kMaxCombos = 84;
// Six classes give 6 + 21 + 56 = 83 multisets of one to three, which fit in the 84 slots.
GroupOffsetTable group_offset_tables[2][kMaxCombos];

// A three-digit number in base 7; the largest key, for classes 5, 5, 5, is 342, hence the 343
// entries of combo_slot.
constexpr int ComboKey(int a, int b, int c) { return (a + 1) * 49 + (b + 1) * 7 + (c + 1); }

int combo_slot[343];
std::once_flag index_tables_once;

int Abs(int x) { return x < 0 ? -x : x; }

bool ClassAllows(int cls, int reference, int s) {
  if (s == reference) return false;
  int df = Abs(FileOf(s) - FileOf(reference)), dr = Abs(RankOf(s) - RankOf(reference));
  switch (cls) {
    case kFreePawnClass:
      return s >= 8 && s <= 55;
    case kPawnClass:
      if (s < 8 || s > 55) return false;
      // A pawn of the side to move may not attack the other king.
      if (reference == s + 7 && FileOf(s) != 0) return false;
      if (reference == s + 9 && FileOf(s) != 7) return false;
      return true;
    case kKnightClass:
      return !((df == 1 && dr == 2) || (df == 2 && dr == 1));
    // Only adjacent diagonal squares are excluded, as nothing can stand between there. A more
    // distant bishop may be blocked by another man, so its square has to stay indexable. The rook
    // and queen cases follow the same rule.
    case kBishopClass:
      return !(df == 1 && dr == 1);
    case kRookClass:
      return df + dr != 1;
    default:
      return !(df <= 1 && dr <= 1);
  }
}

void SortDescending(int* classes, int count) {
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0 && classes[j] > classes[j - 1]; --j) {
      int t = classes[j];
      classes[j] = classes[j - 1];
      classes[j - 1] = t;
    }
}

int SlotOf(const int* classes, int count) {
  // The -1 fillers sort to the end, so the slot does not depend on the order in which the classes
  // are given.
  int c[3] = {-1, -1, -1};
  for (int i = 0; i < count; ++i) c[i] = classes[i];
  SortDescending(c, count);
  return combo_slot[ComboKey(c[0], c[1], c[2])];
}

u32 CorrectedCount(int cls, int king, int reference) {
  // The mover's king takes a square away only if the class could have used it. CorrectedRank makes
  // the same test, which keeps ranks below this count.
  return class_square_count[cls][reference] -
         (class_square_ordinal[cls][reference][king] != kExcludedSquare ? 1 : 0);
}

u32 CorrectedRank(int cls, int king, int reference, int square) {
  u32 rank = class_square_ordinal[cls][reference][square];
  if (king < square && class_square_ordinal[cls][reference][king] != kExcludedSquare) --rank;
  return rank;
}

// Placements of the (descending) classes for one king pair.
u64 BlockSize(const int* classes, int count, int king, int reference) {
  u64 size = 1;
  for (int i = 0; i < count;) {
    int j = i;
    while (j < count && classes[j] == classes[i]) ++j;
    // Only like men exclude each other's squares. Unlike men are simply multiplied, so some
    // indices stand for two men on one square.
    size *= Choose(int(CorrectedCount(classes[i], king, reference)), j - i);
    i = j;
  }
  return size;
}

void BuildOffsetTable(int scheme, const int* classes, int count) {
  GroupOffsetTable& table = group_offset_tables[scheme][SlotOf(classes, count)];
  const KingPairTable& pairs = KingPairs(scheme);
  u64 sum = 0;
  for (int k = 0; k < 64; ++k)
    for (int r = 0; r < 64; ++r) {
      int pair = pairs[k][r];
      if (pair == kNoKingPair) continue;
      // Blocks follow one another in the order of this double loop, whatever the pair numbers are,
      // so changing the loops would move the entries.
      table.offsets[pair] = i32(sum);
      sum += BlockSize(classes, count, k, r);
    }
  table.total = i32(sum);
  table.built = true;
}

void BuildAll() {
  // Ordinals and counts come first, then the slots, because BuildOffsetTable uses both.
  for (int cls = 0; cls < 6; ++cls)
    for (int r = 0; r < 64; ++r) {
      int n = 0;
      for (int s = 0; s < 64; ++s) {
        bool ok = ClassAllows(cls, r, s);
        class_square_ordinal[cls][r][s] = ok ? u8(n) : u8(kExcludedSquare);
        n += ok;
      }
      class_square_count[cls][r] = u8(n);
    }

  int next = 0;
  for (int i = 0; i < 6; ++i)
    for (int k = -1; k <= i; ++k)
      for (int l = -1; l <= k; ++l)
        if (k >= 0 || l < 0) combo_slot[ComboKey(i, k, l)] = next++;

  // Class 0 never mixes with other classes; pawns have no pawnless pairs.
  for (int i = 0; i < 6; ++i) {
    int one[1] = {i};
    BuildOffsetTable(kPawnScheme, one, 1);
    if (i >= kKnightClass) BuildOffsetTable(kPawnlessScheme, one, 1);
    for (int k = (i == 0 ? 0 : 1); k <= i; ++k) {
      int two[2] = {i, k};
      BuildOffsetTable(kPawnScheme, two, 2);
      if (k >= kKnightClass) BuildOffsetTable(kPawnlessScheme, two, 2);
      for (int l = (i == 0 ? 0 : 1); l <= k; ++l) {
        int three[3] = {i, k, l};
        BuildOffsetTable(kPawnScheme, three, 3);
        if (l >= kKnightClass) BuildOffsetTable(kPawnlessScheme, three, 3);
      }
    }
  }
}

bool Beside(int a, int b) { return RankOf(a) == RankOf(b) && Abs(FileOf(a) - FileOf(b)) == 1; }

// Capture code plus 14 times the extra pawn's rank over the squares the
// four e.p. squares leave free.
u32 EpCode(int capturer, int pushed, int ep_square, int origin, int extra) {
  // With capturer 35, pushed pawn 36, ep_square 44 and origin 52, an extra pawn on 40 has rank 40
  // - 8 - 2 = 30 and adds 14 * 30 = 420.
  int rank =
      extra - 8 - (capturer < extra) - (pushed < extra) - (ep_square < extra) - (origin < extra);
  return EpCaptureCode(capturer, ep_square) + 14 * u32(rank);
}

}  // namespace

// Later calls return at once, and a concurrent caller waits until the tables are complete.
void BuildTablebaseIndexTables() { std::call_once(index_tables_once, BuildAll); }

const GroupOffsetTable* FindGroupOffsets(int scheme, const int* classes, int count) {
  if (count < 1 || count > 3) return nullptr;
  const GroupOffsetTable& table = group_offset_tables[scheme][SlotOf(classes, count)];
  return table.built ? &table : nullptr;
}

u32 ComputeGroupRank(int scheme, int flipped, int king, const int* squares, const int* classes,
                     int count, int reference) {
  return ComputeGroupRankIn(FindGroupOffsets(scheme, classes, count), scheme, flipped, king,
                            squares, classes, count, reference);
}

u32 ComputeGroupRankIn(const GroupOffsetTable* table, int scheme, int flipped, int king,
                       const int* squares, const int* classes, int count, int reference) {
  int flip = flipped ? 56 : 0;
  king ^= flip;
  reference ^= flip;
  int pair = KingPairs(scheme)[king][reference];
  // Returns before the offset table is touched, so a null table is acceptable for an empty group.
  if (count == 0) return u32(pair);

  // Men by descending class, each with its corrected rank.
  int cls[3], rank[3];
  for (int i = 0; i < count; ++i) {
    cls[i] = classes[i];
    rank[i] = int(CorrectedRank(classes[i], king, reference, squares[i] ^ flip));
  }
  for (int i = 1; i < count; ++i)
    for (int j = i;
         j > 0 && (cls[j] > cls[j - 1] || (cls[j] == cls[j - 1] && rank[j] < rank[j - 1])); --j) {
      std::swap(cls[j], cls[j - 1]);
      std::swap(rank[j], rank[j - 1]);
    }

  // Components: the like men first, then the single men by descending class.
  int start[3], size[3], parts = 0;
  // A like pair outweighs the single man even if its class is lower: for a queen and two knights
  // the value is the pair's digit times the queen's square count plus the queen's rank.
  if (count == 3 && cls[0] == cls[2]) {
    start[0] = 0, size[0] = 3, parts = 1;
  } else if (count == 3 && cls[0] == cls[1]) {
    start[0] = 0, size[0] = 2, start[1] = 2, size[1] = 1, parts = 2;
  } else if (count == 3 && cls[1] == cls[2]) {
    start[0] = 1, size[0] = 2, start[1] = 0, size[1] = 1, parts = 2;
  } else if (count == 2 && cls[0] == cls[1]) {
    start[0] = 0, size[0] = 2, parts = 1;
  } else {
    for (int i = 0; i < count; ++i) start[i] = i, size[i] = 1;
    parts = count;
  }

  u64 value = 0;
  for (int p = 0; p < parts; ++p) {
    const int* r = rank + start[p];
    u64 digit = u64(r[0]);
    if (size[p] > 1) digit += Choose(r[1], 2);
    if (size[p] > 2) digit += Choose(r[2], 3);
    u64 radix = Choose(int(CorrectedCount(cls[start[p]], king, reference)), size[p]);
    value = value * radix + digit;
  }
  return u32(table->offsets[pair] + value);
}

u32 ComputeEpPairIndex1(int first_pawn_a, int first_pawn_b, int second_pawn, int ep_square) {
  int low = first_pawn_a < first_pawn_b ? first_pawn_a : first_pawn_b;
  // XOR of both squares with the lower one leaves the higher. The lower pawn is tried first, as in
  // EpOffset, and the other becomes the extra pawn.
  int high = first_pawn_a ^ first_pawn_b ^ low;
  int capturer = Beside(low, second_pawn) ? low : high;
  return EpCode(capturer, second_pawn, ep_square, ep_square + 8, capturer == low ? high : low);
}

u32 ComputeEpPairIndex2(int first_pawn_low, int first_pawn_high, int capturer, int ep_square) {
  // Here the first side has pushed, so its pawn stands 8 above the en passant square, and its
  // other pawn is the extra one.
  int pushed = first_pawn_low == ep_square + 8 ? first_pawn_low : first_pawn_high;
  int extra = first_pawn_low ^ first_pawn_high ^ pushed;
  return EpCode(capturer, pushed, ep_square, ep_square - 8, extra);
}

u32 ComputeEpPairIndex3(int capturer, int second_pawn_a, int second_pawn_b, int ep_square) {
  int pushed = second_pawn_a == ep_square - 8 ? second_pawn_a : second_pawn_b;
  int extra = second_pawn_a ^ second_pawn_b ^ pushed;
  return EpCode(capturer, pushed, ep_square, ep_square + 8, extra);
}

u32 ComputeEpPairIndex4(int, int second_pawn_a, int second_pawn_b, int ep_square) {
  // The first side's only pawn must be the one just pushed, so its square follows from ep_square
  // and the first parameter is left unnamed.
  int pushed = ep_square + 8;
  int low = second_pawn_a < second_pawn_b ? second_pawn_a : second_pawn_b;
  int high = second_pawn_a ^ second_pawn_b ^ low;
  int capturer = Beside(low, pushed) ? low : high;
  return EpCode(capturer, pushed, ep_square, ep_square - 8, capturer == low ? high : low);
}
