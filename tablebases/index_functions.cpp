/*
 * Turns a position of a table into its entry number. BuildTableIndexShape parses a name and lets
 * BuildSide fill one shape per side to move; the functions handed out by TableIndexFunction only
 * read these shared shapes, so the shapes must be built before the first call, and the offset
 * tables they point to before that. ComputeShapeIndex gathers the squares, has Normalise fold the
 * board's symmetries, and ranks the group with the kings, adding one mixed-radix digit per free
 * component. A position with an en passant capture goes through EpOffset instead and lands in a
 * region behind the normal indices.
 */
#include "tablebases/index_functions.h"

#include <utility>

namespace {

constexpr int kMaxMen = 6;  // besides the kings
constexpr int kMaxParts = 4;

// Men of one kind and side placed or ranked together.
struct ManComponent {
  u8 size;
  u8 pawn;
  // Positions in the shape's man_ arrays, not squares or kinds.
  u8 man[3];
};

struct TbIndexShape {
  u8 built;
  u8 scheme;
  u8 side;        // side to move: 0 the first-named side
  u8 swap_sides;  // index as side 0 with the lists exchanged

  // All men but the kings: the first side's by descending kind, then the
  // second side's; with their list and slot.
  u8 man_count;
  u8 man_list[kMaxMen];
  u8 man_kind[kMaxMen];
  u8 man_slot[kMaxMen];

  // The group: the men ranked with the kings.
  u8 group_count;
  u8 group_man[3];
  int group_class[3];
  u8 flipped;
  u8 group_pawns;
  const GroupOffsetTable* group_table;
  u64 group_total;

  // Free men: components in placement order, and their order of weight.
  u8 free_count;
  ManComponent free[kMaxParts];
  u64 free_radix[kMaxParts];
  u8 digit_order[kMaxParts];
  // The group total times all free radices, and so also the first index of the en passant region.
  u64 normal_space;

  // En passant region (pawns on both sides).
  u8 has_ep;
  u8 ep_group_count;
  u8 ep_group_man[2];
  int ep_group_class[2];
  const GroupOffsetTable* ep_group_table;
  u64 ep_group_total;
  u8 ep_free_count;
  ManComponent ep_free[2];
  u64 ep_free_radix[2];
  u8 mover_pawn_count;
  u8 mover_pawn[3];
  u8 other_pawn_count;
  u8 other_pawn[3];
  u64 ep_space;
};

TbIndexShape table_index_shapes[441][2];

// Taking this count from a square gives its number among the squares outside the set, provided the
// square itself is not in it.
int Below(int square, const int* set, int count) {
  int n = 0;
  for (int i = 0; i < count; ++i) n += set[i] < square;
  return n;
}

// x + C(y, 2) + C(z, 3) over ascending values.
u64 CombinationDigit(int* values, int count) {
  // Like men are interchangeable, so sorting makes the digit independent of their order in the
  // list. Values 5 and 2 become 2 and 5 and give 2 + C(5, 2) = 12. The values must be distinct and
  // the count at least one.
  for (int i = 1; i < count; ++i)
    for (int j = i; j > 0 && values[j] < values[j - 1]; --j) std::swap(values[j], values[j - 1]);
  u64 digit = u64(values[0]);
  if (count > 1) digit += Choose(values[1], 2);
  if (count > 2) digit += Choose(values[2], 3);
  return digit;
}

// Digit of a component: each man's square less the set's squares below it
// (and 8 for pawns).
u64 ComponentDigit(const ManComponent& c, const int* sq, const int* set, int set_count) {
  int values[3];
  for (int i = 0; i < c.size; ++i) {
    // All men of a component are measured against the same set, which does not hold them, so
    // distinct squares keep distinct values. A pawn on 20 with a group pawn on 12 gets 20 - 1 - 8
    // = 11.
    int s = sq[c.man[i]];
    values[i] = s - Below(s, set, set_count) - (c.pawn ? 8 : 0);
  }
  return CombinationDigit(values, c.size);
}

void Normalise(const TbIndexShape& sh, int* sq, int& mover_king, int& other_king, int& ep_square,
               int colours_inverted) {
  // Pawns leave only the file mirror, chosen by the mover's king, and the rank flip for inverted
  // colours. Both are XOR masks, so one combined mask moves everything. The en passant square must
  // move along, but kNoEpSquare has to stay as it is to be recognised later.
  if (sh.scheme == kPawnScheme) {
    int m = file_mirror_mask[mover_king] ^ rank_flip_mask[colours_inverted ? 1 : 0];
    for (int i = 0; i < sh.man_count; ++i) sq[i] ^= m;
    mover_king ^= m;
    other_king ^= m;
    if (ep_square != kNoEpSquare) ep_square ^= m;
    return;
  }
  // Without pawns the rank flip is itself among the symmetries folded here, so colours_inverted is
  // not consulted.
  int m = octant_mirror_mask[mover_king];
  for (int i = 0; i < sh.man_count; ++i) sq[i] ^= m;
  mover_king ^= m;
  other_king ^= m;
  // The transposition is skipped if the mover's king is already in the triangle, unless it stands
  // on the diagonal, where the other king has to settle which of the two mirror images is used.
  if (!((file_ge_rank[other_king] || off_diagonal[mover_king]) && king_triangle[mover_king])) {
    for (int i = 0; i < sh.man_count; ++i) sq[i] = diagonal_transpose[sq[i]];
    mover_king = diagonal_transpose[mover_king];
    other_king = diagonal_transpose[other_king];
  }
}

// Offset in the en passant region, or false when no pawn of the side to move
// stands beside the pushed pawn (the position then has no capture and is
// indexed like any other).
bool EpOffset(const TbIndexShape& sh, const int* sq, int king, int reference, int ep_square,
              u64& offset) {
  // Side 0 captures up the board: with ep_square 44 the pushed pawn is on 36 and came from 52. For
  // side 1 with ep_square 20 it is on 28 and came from 12.
  int pushed = sh.side == 0 ? ep_square - 8 : ep_square + 8;
  int origin = sh.side == 0 ? ep_square + 8 : ep_square - 8;

  int capturer = -1, capturer_man = -1;
  for (int i = 0; i < sh.mover_pawn_count; ++i) {
    int s = sq[sh.mover_pawn[i]];
    bool beside = RankOf(s) == RankOf(pushed) &&
                  (FileOf(s) - FileOf(pushed) == 1 || FileOf(pushed) - FileOf(s) == 1);
    // If pawns on both sides of the pushed one can capture, the lower square wins, so the position
    // has one index whatever the list order.
    if (beside && (capturer < 0 || s < capturer)) capturer = s, capturer_man = sh.mover_pawn[i];
  }
  if (capturer < 0) return false;

  u64 value;
  if (sh.ep_group_count == 0) {
    value = u64(pawn_king_pairs[king][reference]);
  } else {
    int squares[2];
    for (int i = 0; i < sh.ep_group_count; ++i) squares[i] = sq[sh.ep_group_man[i]];
    // Flipped is 0 because this group holds pieces but no pawns and so has no direction.
    value = ComputeGroupRankIn(sh.ep_group_table, kPawnScheme, 0, king, squares, sh.ep_group_class,
                               sh.ep_group_count, reference);
  }

  // The other side's pieces: every square but theirs is taken, and the two
  // squares the pushed pawn crossed.
  int set[12];
  int n = 0;
  set[n++] = king;
  set[n++] = reference;
  set[n++] = ep_square;
  set[n++] = origin;
  // With the four squares above, this adds up to what BuildSide counts in ep_taken: the kings, the
  // mover's pieces, all pawns and the two crossed squares. If the counts drifted apart, digits
  // could exceed their radices and indices would collide.
  for (int i = 0; i < sh.man_count; ++i) {
    bool free_piece = sh.man_list[i] != sh.side && sh.man_kind[i] != kPawn;
    if (!free_piece) set[n++] = sq[i];
  }
  for (int c = 0; c < sh.ep_free_count; ++c) {
    const ManComponent& comp = sh.ep_free[c];
    value = value * sh.ep_free_radix[c] + ComponentDigit(comp, sq, set, n);
    for (int i = 0; i < comp.size; ++i) set[n++] = sq[comp.man[i]];
  }

  // Extra pawns: the mover's are placed first, the other side's after them.
  int four[7] = {capturer, pushed, ep_square, origin};
  int four_count = 4;
  int mover_extra[2], mover_extras = 0;
  for (int i = 0; i < sh.mover_pawn_count; ++i)
    if (sh.mover_pawn[i] != capturer_man) mover_extra[mover_extras++] = sq[sh.mover_pawn[i]];
  int other_extra[2], other_extras = 0;
  for (int i = 0; i < sh.other_pawn_count; ++i) {
    int s = sq[sh.other_pawn[i]];
    if (s != pushed) other_extra[other_extras++] = s;
  }
  int mover_values[2], other_values[2];
  for (int i = 0; i < mover_extras; ++i)
    mover_values[i] = mover_extra[i] - 8 - Below(mover_extra[i], four, four_count);
  // Done between the two loops so that the other side's extra pawns also skip the mover's. Their
  // radix is therefore 44 - mover_extras: 48 pawn squares less the four of the capture, less
  // these.
  for (int i = 0; i < mover_extras; ++i) four[four_count++] = mover_extra[i];
  for (int i = 0; i < other_extras; ++i)
    other_values[i] = other_extra[i] - 8 - Below(other_extra[i], four, four_count);
  if (other_extras) {
    value = value * Choose(44 - mover_extras, other_extras) +
            CombinationDigit(other_values, other_extras);
  }
  if (mover_extras)
    value = value * Choose(44, mover_extras) + CombinationDigit(mover_values, mover_extras);
  offset = value * 14 + EpCaptureCode(capturer, ep_square);
  return true;
}

u64 ComputeShapeIndex(const TbIndexShape& sh, const TbSquareList& first, const TbSquareList& second,
                      int ep_square, int colours_inverted) {
  const TbSquareList* lists[2] = {&first, &second};
  int sq[kMaxMen];
  for (int i = 0; i < sh.man_count; ++i) sq[i] = lists[sh.man_list[i]]->square[sh.man_slot[i]];
  int king = lists[sh.side]->square[kTbKingSlot];
  int reference = lists[sh.side ^ 1]->square[kTbKingSlot];
  Normalise(sh, sq, king, reference, ep_square, colours_inverted);

  u64 ep_offset;
  if (sh.has_ep && ep_square != kNoEpSquare &&
      EpOffset(sh, sq, king, reference, ep_square, ep_offset))
    return sh.normal_space + ep_offset;

  int group_squares[3];
  for (int i = 0; i < sh.group_count; ++i) group_squares[i] = sq[sh.group_man[i]];
  u64 group = ComputeGroupRankIn(sh.group_table, sh.scheme, sh.flipped, king, group_squares,
                                 sh.group_class, sh.group_count, reference);

  // Place the free men: pawns count only the group's pawns below them,
  // pieces every man placed before them.
  u64 digits[kMaxParts];
  int set[8];
  int n = 0;
  int pawn_set[3];
  int pawns = 0;
  set[n++] = king;
  set[n++] = reference;
  for (int i = 0; i < sh.group_count; ++i) {
    set[n++] = group_squares[i];
    if (sh.group_class[i] <= kPawnClass) pawn_set[pawns++] = group_squares[i];
  }
  for (int c = 0; c < sh.free_count; ++c) {
    const ManComponent& comp = sh.free[c];
    digits[c] =
        comp.pawn ? ComponentDigit(comp, sq, pawn_set, pawns) : ComponentDigit(comp, sq, set, n);
    for (int i = 0; i < comp.size; ++i) set[n++] = sq[comp.man[i]];
  }
  // The group weighs most. For kbnkbn the index is (group * 60 + bishop digit) * 59 + knight
  // digit.
  u64 index = group;
  for (int d = 0; d < sh.free_count; ++d) {
    int c = sh.digit_order[d];
    index = index * sh.free_radix[c] + digits[c];
  }
  return index;
}

template <int Table, int Side>
u64 ComputeTbIndex(const TbSquareList& first, const TbSquareList& second, int ep_square,
                   int colours_inverted) {
  const TbIndexShape& shape = table_index_shapes[Table][Side];
  // Side 1 of a symmetric table with pawns is computed as side 0 of the same position with colours
  // exchanged; inverting the flag makes Normalise turn the board over to match.
  if (shape.swap_sides)
    return ComputeShapeIndex(table_index_shapes[Table][0], second, first, ep_square,
                             colours_inverted ^ 1);
  return ComputeShapeIndex(shape, first, second, ep_square, colours_inverted);
}

template <std::size_t... T>
constexpr auto MakeIndexFunctions(std::index_sequence<T...>) {
  // The function type has no parameter for the table or the side, so each pair gets its own
  // instantiation and a plain pointer carries both. Entry 0 only keeps the table number usable as
  // the subscript.
  struct Table {
    TablebaseIndexFn fn[441][2];
  } table{{{&ComputeTbIndex<int(T), 0>, &ComputeTbIndex<int(T), 1>}...}};
  return table;
}

constexpr auto index_functions = MakeIndexFunctions(std::make_index_sequence<441>());

// Kinds of one side's men by descending kind, from the letters after its king.
int NameMen(const char* men, int* kinds) {
  // Stops only at a zero byte or a k, so a name must be cut out of the space-separated lists
  // first: a space would reach the default case and count as a pawn.
  int n = 0;
  for (; *men && *men != 'k'; ++men) {
    switch (*men) {
      case 'q':
        kinds[n++] = kQueen;
        break;
      case 'r':
        kinds[n++] = kRook;
        break;
      case 'b':
        kinds[n++] = kBishop;
        break;
      case 'n':
        kinds[n++] = kKnight;
        break;
      default:
        kinds[n++] = kPawn;
        break;
    }
  }
  return n;
}

int ClassOfKind(int kind) { return kind; }  // pawn 1 .. queen 5

// Groups the listed men (of one side, descending kind) into components of
// one kind.
int Components(const TbIndexShape& sh, const u8* men, int count, ManComponent* out) {
  int parts = 0;
  for (int i = 0; i < count;) {
    ManComponent c{};
    int kind = sh.man_kind[men[i]];
    while (i < count && sh.man_kind[men[i]] == kind) c.man[c.size++] = men[i++];
    c.pawn = kind == kPawn;
    out[parts++] = c;
  }
  return parts;
}

void BuildSide(TbIndexShape& sh, int side, const int* first_kinds, int first_count,
               const int* second_kinds, int second_count) {
  sh = TbIndexShape{};
  sh.built = 1;
  sh.side = u8(side);
  bool pawns = false;
  int slot_used[2][6] = {};
  for (int l = 0; l < 2; ++l) {
    const int* kinds = l == 0 ? first_kinds : second_kinds;
    int count = l == 0 ? first_count : second_count;
    for (int i = 0; i < count; ++i) {
      int m = sh.man_count++;
      sh.man_list[m] = u8(l);
      sh.man_kind[m] = u8(kinds[i]);
      // Like men take consecutive slots of their list: a side's second knight gets the first
      // knight slot plus 1.
      sh.man_slot[m] = u8(TbKindSlot(kinds[i]) + slot_used[l][kinds[i]]++);
      pawns |= kinds[i] == kPawn;
    }
  }
  sh.scheme = pawns ? kPawnScheme : kPawnlessScheme;
  const int mover_count = side == 0 ? first_count : second_count;

  // The group: the mover's men; a bare mover's group is the other side's
  // pawns, free to check.
  bool in_group[kMaxMen] = {};
  for (int i = 0; i < sh.man_count; ++i) {
    // In krpk with side 1 to move the mover is bare, so the pawn forms the group and the rook is
    // free. In krk with side 1 to move the group stays empty and the king pair alone is ranked.
    bool take = mover_count > 0 ? sh.man_list[i] == side : sh.man_kind[i] == kPawn;
    if (!take) continue;
    in_group[i] = true;
    int g = sh.group_count++;
    sh.group_man[g] = u8(i);
    sh.group_class[g] = mover_count > 0 ? ClassOfKind(sh.man_kind[i]) : kFreePawnClass;
    if (sh.man_kind[i] == kPawn) ++sh.group_pawns;
  }
  // The pawn class is defined for pawns moving up the board, so side 1's group is ranked on the
  // turned board. Only ComputeGroupRankIn applies this; the digits of free men use the unturned
  // squares.
  sh.flipped = side == 1 && sh.group_pawns > 0;
  if (sh.group_count == 0) {
    sh.group_total = u64(king_pair_count[sh.scheme]);
  } else {
    sh.group_table = FindGroupOffsets(sh.scheme, sh.group_class, sh.group_count);
    sh.group_total = u64(sh.group_table->total);
  }

  // Free men of the other side, one component per kind, by descending kind.
  u8 free_men[kMaxMen];
  int free_men_count = 0;
  for (int i = 0; i < sh.man_count; ++i)
    if (!in_group[i]) free_men[free_men_count++] = u8(i);
  ManComponent by_kind[kMaxParts];
  int parts = Components(sh, free_men, free_men_count, by_kind);

  // Placement order and weight order of the components.
  const bool two_against_two = first_count == 2 && second_count == 2;
  const bool pawn_against_three =
      first_count == 3 && second_count == 1 && side == 1 && second_kinds[0] == kPawn;
  int place[kMaxParts], weigh[kMaxParts], np = 0, nw = 0;
  // Placement order fixes the radices and weight order fixes which digit varies fastest. Both are
  // part of the index layout, so changing either gives entries of such tables other numbers.
  if (two_against_two && pawns) {
    // Ascending kind: pawns first, both in placement and in weight.
    for (int c = parts - 1; c >= 0; --c) place[np++] = c, weigh[nw++] = c;
  } else {
    for (int c = 0; c < parts; ++c)
      if (by_kind[c].pawn) place[np++] = c;
    for (int c = 0; c < parts; ++c)
      if (!by_kind[c].pawn && (pawn_against_three || by_kind[c].size == 1)) place[np++] = c;
    if (!pawn_against_three)
      for (int c = 0; c < parts; ++c)
        if (!by_kind[c].pawn && by_kind[c].size > 1) place[np++] = c;
    for (int c = 0; c < parts; ++c)
      if (!by_kind[c].pawn) weigh[nw++] = c;
    for (int c = 0; c < parts; ++c)
      if (by_kind[c].pawn) weigh[nw++] = c;
  }
  int placed_at[kMaxParts];
  int taken = 2 + sh.group_count;
  sh.free_count = u8(parts);
  sh.normal_space = sh.group_total;
  for (int p = 0; p < np; ++p) {
    const ManComponent& c = by_kind[place[p]];
    sh.free[p] = c;
    placed_at[place[p]] = p;
    // For kqpkrp with side 0 to move the free pawn comes first with 48 - 1 = 47 squares, and the
    // rook then has 64 - 5 = 59. Free pawns ignore kings and pieces, so some indices have two men
    // on one square.
    sh.free_radix[p] = c.pawn ? Choose(48 - sh.group_pawns, c.size) : Choose(64 - taken, c.size);
    taken += c.size;
    sh.normal_space *= sh.free_radix[p];
  }
  // Translates component numbers into placement positions. For krrbkn with side 1 to move the
  // bishop is placed first (radix 61) and the rook pair second (radix 1770), but the pair weighs
  // more: (group * 1770 + pair digit) * 61 + bishop digit.
  for (int w = 0; w < nw; ++w) sh.digit_order[w] = u8(placed_at[weigh[w]]);

  // En passant: the mover's pieces rank with the kings, the other side's
  // pieces are free, extra pawns and the capture code follow.
  bool first_pawn = false, second_pawn = false;
  for (int i = 0; i < sh.man_count; ++i)
    if (sh.man_kind[i] == kPawn) (sh.man_list[i] == 0 ? first_pawn : second_pawn) = true;
  sh.has_ep = first_pawn && second_pawn;
  if (!sh.has_ep) return;
  u8 other_pieces[kMaxMen];
  int other_piece_count = 0, pawn_count = 0;
  for (int i = 0; i < sh.man_count; ++i) {
    bool mover = sh.man_list[i] == side;
    if (sh.man_kind[i] == kPawn) {
      ++pawn_count;
      if (mover)
        sh.mover_pawn[sh.mover_pawn_count++] = u8(i);
      else
        sh.other_pawn[sh.other_pawn_count++] = u8(i);
    } else if (mover) {
      sh.ep_group_man[sh.ep_group_count] = u8(i);
      sh.ep_group_class[sh.ep_group_count++] = ClassOfKind(sh.man_kind[i]);
    } else {
      other_pieces[other_piece_count++] = u8(i);
    }
  }
  if (sh.ep_group_count == 0) {
    sh.ep_group_total = u64(king_pair_count[kPawnScheme]);
  } else {
    sh.ep_group_table = FindGroupOffsets(kPawnScheme, sh.ep_group_class, sh.ep_group_count);
    sh.ep_group_total = u64(sh.ep_group_table->total);
  }
  sh.ep_free_count = u8(Components(sh, other_pieces, other_piece_count, sh.ep_free));
  u64 region = sh.ep_group_total;
  // For kqpkrp with side 0 to move this is 2 + 1 + 2 + 2 = 7, which leaves the enemy rook 57
  // squares.
  int ep_taken = 2 + sh.ep_group_count + pawn_count + 2;
  for (int c = 0; c < sh.ep_free_count; ++c) {
    sh.ep_free_radix[c] = Choose(64 - ep_taken, sh.ep_free[c].size);
    ep_taken += sh.ep_free[c].size;
    region *= sh.ep_free_radix[c];
  }
  int mover_extras = sh.mover_pawn_count - 1, other_extras = sh.other_pawn_count - 1;
  // These factors must match the multiplications in EpOffset. In kppkpp each side has one extra
  // pawn, giving 43 * 44 * 14 = 26488 indices per king pair.
  region *= Choose(44 - mover_extras, other_extras) * Choose(44, mover_extras) * 14;
  sh.ep_space = region;
}

}  // namespace

void BuildTableIndexShape(int table, const char* name, int symmetric) {
  int first[5], second[5];
  int first_count = NameMen(name + 1, first);
  // Points at the second k: in kqpkr two men are read after the first k, so this is name + 3.
  const char* rest = name + 1 + first_count;
  int second_count = NameMen(rest + 1, second);
  for (int side = 0; side < 2; ++side)
    BuildSide(table_index_shapes[table][side], side, first, first_count, second, second_count);
  TbIndexShape& side1 = table_index_shapes[table][1];
  if (symmetric && side1.scheme == kPawnScheme) {
    // The copy also brings side 0's sizes, so the space functions below need no special case for a
    // swapped side.
    side1 = table_index_shapes[table][0];
    side1.swap_sides = 1;
  }
}

TablebaseIndexFn TableIndexFunction(int table, int side) { return index_functions.fn[table][side]; }

u64 TableNormalSpace(int table, int side) { return table_index_shapes[table][side].normal_space; }

u64 TableIndexSpace(int table, int side) {
  const TbIndexShape& sh = table_index_shapes[table][side];
  return sh.normal_space + (sh.has_ep ? sh.ep_space : 0);
}
