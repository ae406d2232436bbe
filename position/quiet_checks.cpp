// Quiet checking moves: direct checks first, then the men whose move
// uncovers an own slider on a diagonal, then on a rank or file.
#include "position/move_emit.h"
#include "position/movegen.h"
#include "position/tables.h"
#include "search/search_block.h"

using namespace movegen;

namespace {

// The men among movable that are the first man on one of the rays from the
// king and uncover an own slider behind them when they leave.
inline Bitboard Discoverers(const Bitboard* const rays[4], int king, Bitboard occupied, Bitboard movable,
                            Bitboard sliders, Bitboard (*lookup)(int, Bitboard)) {
  // The lookup runs outward from the king and includes the first man met in each direction, so
  // each ray can supply at most one candidate.
  const Bitboard seen = lookup(king, occupied);
  Bitboard candidates = 0;
  for (int r = 0; r < 4; ++r) candidates |= seen & rays[r][king] & movable;
  if (!candidates) return 0;
  // All candidates are lifted at once, which is sound because the rays share no square. With the
  // king on e8, a knight on e5 and an own rook on e1, the first lookup stops at e5 and this one
  // reaches e1, so the knight is kept.
  const Bitboard behind = lookup(king, occupied & ~candidates);
  Bitboard kept = 0;
  for (int r = 0; r < 4; ++r) {
    const Bitboard ray = rays[r][king];
    // The slider must be on the same ray as the candidate; one seen along another ray says nothing
    // about this man.
    if ((candidates & ray) && (behind & ray & sliders)) kept |= candidates & ray;
  }
  return kept;
}

// Plain functions with the exact signature of the lookup parameter of Discoverers.
Bitboard DiagonalLookup(int square, Bitboard occupied) { return BishopAttacks(square, occupied); }
Bitboard StraightLookup(int square, Bitboard occupied) { return RookAttacks(square, occupied); }

// Single steps of the given pawns, queening on the last rank. No pawn may already stand on that
// rank, since from + kForward would leave the board.
template <int Side>
MoveWord* PawnSteps(MoveWord* list, Bitboard pawns, Bitboard empty) {
  constexpr int kForward = Side == kWhite ? 8 : -8;
  constexpr Bitboard kLastRank = Side == kWhite ? kRank8 : kRank1;
  while (pawns) {
    const int from = TakeSquare<Side>(pawns);
    const int to = from + kForward;
    // A blocked pawn is skipped; TakeSquare has already removed it from the set, so the loop still
    // advances.
    if (!(bit_for_square[to] & empty)) continue;
    const int promote = (bit_for_square[to] & kLastRank) ? kQueen : 0;
    *list++ = MoveBase(from, kPawn) | MoveTail(to, 0, promote);
  }
  return list;
}

// Each later pass leaves out what an earlier one emitted, so that a move giving both a direct and
// a discovered check is listed once.
template <int Side>
MoveWord* QuietChecksFor(SearchBlock* block, MoveWord* list) {
  constexpr int Enemy = Side ^ 1;
  const BoardState& pos = block->position;
  const Bitboard* own = pos.bitboards[Side];
  const Bitboard occupied = own[0] | pos.bitboards[Enemy][0];
  const Bitboard empty = ~occupied;
  const int king = pos.king_location[Enemy];
  if (king >= 64) return list;

  // Attacks are symmetric, so looking outward from the king gives the squares from which each kind
  // of piece would check it. The occupancy is that before the move, which is enough: a slider
  // could block its own checking line only by standing on it, and it would then be giving check
  // already.
  const Bitboard knight_checks = knight_targets[king];
  const Bitboard diagonal_checks = BishopAttacks(king, occupied);
  const Bitboard straight_checks = RookAttacks(king, occupied);

  for (Bitboard men = own[kKnight]; men;) {
    const int from = TakeSquare<Side>(men);
    list = EmitQuiet<Side>(list, MoveBase(from, kKnight), knight_targets[from] & knight_checks & empty);
  }
  for (Bitboard men = own[kBishop]; men;) {
    const int from = TakeSquare<Side>(men);
    list = EmitQuiet<Side>(list, MoveBase(from, kBishop), BishopAttacks(from, occupied) & diagonal_checks & empty);
  }
  for (Bitboard men = own[kRook]; men;) {
    const int from = TakeSquare<Side>(men);
    list = EmitQuiet<Side>(list, MoveBase(from, kRook), RookAttacks(from, occupied) & straight_checks & empty);
  }
  for (Bitboard men = own[kQueen]; men;) {
    const int from = TakeSquare<Side>(men);
    list = EmitQuiet<Side>(list, MoveBase(from, kQueen),
                           QueenAttacks(from, occupied) & (diagonal_checks | straight_checks) & empty);
  }
  constexpr int kForward = Side == kWhite ? 8 : -8;
  const Bitboard pawns = own[kPawn];
  // A pawn checks from the squares an enemy pawn on the king's square could capture on: for a
  // black king on e8 these are d7 and f7. They are never on the mover's last rank, so no promotion
  // case is needed.
  Bitboard pawn_checks = (Side == kWhite ? pawns << 8 : pawns >> 8) & empty & pawn_capture_targets[Enemy][king];
  while (pawn_checks) {
    const int to = TakeSquare<Side>(pawn_checks);
    *list++ = MoveBase(to - kForward, kPawn) | MoveTail(to, 0);
  }

  static const Bitboard* const diagonal_rays[4] = {ray_north_west, ray_north_east, ray_south_east, ray_south_west};
  // Bishops and queens are not among the movable men: as first man on a diagonal they would
  // already be attacking the king.
  const Bitboard diagonal_found = Discoverers(diagonal_rays, king, occupied, own[kRook] | own[kKnight] | pawns,
                                              own[kBishop] | own[kQueen], DiagonalLookup);
  if (diagonal_found) {
    for (Bitboard men = diagonal_found & own[kKnight]; men;) {
      const int from = TakeSquare<Side>(men);
      // A knight's jump leaves any line it stood on, so all its quiet moves uncover the slider;
      // those in knight_checks were listed in the direct pass.
      list = EmitQuiet<Side>(list, MoveBase(from, kKnight), knight_targets[from] & empty & ~knight_checks);
    }
    for (Bitboard men = diagonal_found & own[kRook]; men;) {
      const int from = TakeSquare<Side>(men);
      // A rook cannot stay on a diagonal when it moves, so no test of the ray is needed, just the
      // removal of its direct checks.
      list = EmitQuiet<Side>(list, MoveBase(from, kRook), RookAttacks(from, occupied) & empty & ~straight_checks);
    }
    // No overlap with pawn_checks: a step that attacks a king on e8 starts from d6 or f6, and
    // neither is on a diagonal of e8.
    list = PawnSteps<Side>(list, diagonal_found & pawns, empty);
  }

  // A pawn on the king's file cannot leave it by stepping: only pawns on
  // the king's rank can uncover a rook or queen.
  static const Bitboard* const straight_rays[4] = {ray_north, ray_east, ray_south, ray_west};
  const Bitboard straight_found =
      Discoverers(straight_rays, king, occupied, own[kKnight] | own[kBishop] | (pawns & rank_bits[RankOf(king)]),
                  own[kRook] | own[kQueen], StraightLookup);
  if (straight_found) {
    // A knight cannot be in both discovery sets, because a square lies on at most one line through
    // the king.
    for (Bitboard men = straight_found & own[kKnight]; men;) {
      const int from = TakeSquare<Side>(men);
      list = EmitQuiet<Side>(list, MoveBase(from, kKnight), knight_targets[from] & empty & ~knight_checks);
    }
    for (Bitboard men = straight_found & own[kBishop]; men;) {
      const int from = TakeSquare<Side>(men);
      list = EmitQuiet<Side>(list, MoveBase(from, kBishop), BishopAttacks(from, occupied) & empty & ~diagonal_checks);
    }
    // This can promote: with the king on h7, a rook on a7 and a white pawn on d7, the step to d8
    // uncovers the rook and carries the queen.
    list = PawnSteps<Side>(list, straight_found & pawns, empty);
  }
  return list;
}

}  // namespace

MoveWord* ListQuietChecks(SearchBlock* block, int ply, int side, MoveWord* list) {
  (void)ply;
  return side ? QuietChecksFor<kWhite>(block, list) : QuietChecksFor<kBlack>(block, list);
}
