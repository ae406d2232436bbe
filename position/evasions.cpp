// Check evasions: king steps first, then, against a single checker,
// captures of it and interpositions by men that are not pinned.
#include <cstdlib>

#include "position/attacks.h"
#include "position/castling.h"
#include "position/move_emit.h"
#include "position/movegen.h"
#include "position/tables.h"
#include "search/search_block.h"

using namespace movegen;

namespace {

// Needs a move word whose promotion field, from bit 18 up, is still zero, because the kind is
// merely ORed in. The returned pointer is the new end of the list.
inline MoveWord* EmitPromotions(MoveWord* list, u32 move) {
  *list++ = move | (u32(kQueen) << 18);
  *list++ = move | (u32(kRook) << 18);
  *list++ = move | (u32(kBishop) << 18);
  *list++ = move | (u32(kKnight) << 18);
  return list;
}

template <int Side>
MoveWord* EscapesFor(SearchBlock* block, int ply, MoveWord* list) {
  constexpr int Enemy = Side ^ 1;
  const BoardState& pos = block->position;
  const Bitboard* own = pos.bitboards[Side];
  const Bitboard* foe = pos.bitboards[Enemy];
  const Bitboard occupied = own[0] | foe[0];
  const i8* board = pos.board;
  const int king = pos.king_location[Side];
  // 64 means there is no king, and the tables below are indexed by its square.
  if (king >= 64) return list;

  const Bitboard foe_diagonal = foe[kBishop] | foe[kQueen];
  const Bitboard foe_straight = foe[kRook] | foe[kQueen];
  // Attacks are looked up from the king's square outward: a knight that the king could reach with
  // a knight's move is a knight that attacks the king. Sliders get a cheap empty-board test first,
  // and the occupancy lookup only when that one hits.
  Bitboard checkers = (pawn_capture_targets[Side][king] & foe[kPawn]) | (knight_targets[king] & foe[kKnight]);
  if (bishop_empty_targets[king] & foe_diagonal) checkers |= BishopAttacks(king, occupied) & foe_diagonal;
  if (rook_empty_targets[king] & foe_straight) checkers |= RookAttacks(king, occupied) & foe_straight;

  // Directions from the checking sliders toward the king: the king may not
  // step on along them, where its own square no longer blocks.
  int check_directions[2] = {0, 0};
  int checker_count = 0;
  int checker = 64;
  for (Bitboard set = checkers; set; ++checker_count) {
    checker = TakeSquare<kBlack>(set);
    // Pawns are left out because their attack does not run on past the king: with a black pawn on
    // d5 checking a king on e4, the step to f3 stays possible.
    if (checker_count < 2 && std::abs(board[checker]) != kPawn)
      check_directions[checker_count] = line_direction[checker][king];
  }

  const u32 king_base = MoveBase(king, kKing);
  for (Bitboard steps = king_targets[king] & ~own[0]; steps;) {
    const int to = TakeSquare<Side>(steps);
    // Every attack test here uses the occupancy with the king still on its old square. That is why
    // a step straight away from a slider passes them and needs the direction test below.
    if (pawn_capture_targets[Side][to] & foe[kPawn]) continue;
    if (knight_targets[to] & foe[kKnight]) continue;
    if (BishopAttacks(to, occupied) & foe_diagonal) continue;
    if (RookAttacks(to, occupied) & foe_straight) continue;
    if (king_targets[to] & foe[kKing]) continue;
    const int direction = line_direction[king][to];
    if (direction == check_directions[0] || direction == check_directions[1]) continue;
    *list++ = king_base | MoveTail(to, EnemyKind<Side>(board[to]));
  }
  // Against two checkers no single capture or interposition helps, so the king steps are the whole
  // answer. With exactly one, checker still holds its square from the loop above.
  if (checker_count != 1) return list;

  // The squares where another man can end the check: the checker's own and, for a slider, those
  // between it and the king. Knight and pawn checks can only be met by capture.
  Bitboard block_set = bit_for_square[checker];
  const int checker_kind = std::abs(board[checker]);
  if (checker_kind >= kBishop && checker_kind <= kQueen) block_set |= between_mask[checker][king];

  for (int kind = kKnight; kind <= kQueen; ++kind) {
    for (Bitboard men = own[kind]; men;) {
      const int from = TakeSquare<Side>(men);
      Bitboard reach = kind == kKnight   ? knight_targets[from]
                       : kind == kBishop ? BishopAttacks(from, occupied)
                       : kind == kRook   ? RookAttacks(from, occupied)
                                         : QueenAttacks(from, occupied);
      reach &= block_set;
      // A pinned man is dropped altogether, not limited to its pin line: that line meets the line
      // of another check only at the king's square.
      if (reach && !ShieldsOwnKing(block, Side, from)) list = EmitTargets<Side>(list, MoveBase(from, kind), reach, board);
    }
  }

  const Bitboard pawns = own[kPawn];
  const Bitboard empty = ~occupied;
  // Not yet cut down to block_set, since a double step may interpose where the single step does
  // not. For a check along the fourth rank, e2-e4 needs e3 to be empty, but only e4 has to be a
  // blocking square.
  const Bitboard single = (Side == kWhite ? pawns << 8 : pawns >> 8) & empty;
  constexpr int kForward = Side == kWhite ? 8 : -8;
  Bitboard doubles = Side == kWhite ? ((single & rank_3_mask) << 8) & empty & block_set
                                    : ((single & rank_6_mask) >> 8) & empty & block_set;
  while (doubles) {
    const int to = TakeSquare<Side>(doubles);
    const int from = to - 2 * kForward;
    if (!ShieldsOwnKing(block, Side, from)) *list++ = MoveBase(from, kPawn) | MoveTail(to, 0);
  }
  constexpr Bitboard kLastRank = Side == kWhite ? kRank8 : kRank1;
  for (Bitboard steps = single & block_set; steps;) {
    const int to = TakeSquare<Side>(steps);
    const int from = to - kForward;
    if (ShieldsOwnKing(block, Side, from)) continue;
    const u32 move = MoveBase(from, kPawn) | MoveTail(to, 0);
    if (bit_for_square[to] & kLastRank)
      list = EmitPromotions(list, move);
    else
      *list++ = move;
  }

  const int ep = block->ply_status[ply].ep_square;
  Bitboard targets = foe[0] & block_set;
  // En passant helps in two ways: the capturing pawn lands on a blocking square, or the pawn it
  // removes is the checker. For White with ep e6 (44), the victim is on 44 - 8 = 36, e5.
  if (ep && ((bit_for_square[ep] & block_set) || ep + ep_capture_offset[Side] == checker))
    targets |= bit_for_square[ep];
  for (int wing = 0; wing < 2; ++wing) {
    const int step = Side == kWhite ? (wing == 0 ? 7 : 9) : (wing == 0 ? -9 : -7);
    // The edge file is masked off before shifting so that a capture cannot wrap round to the other
    // side of the board. Wing 0 captures toward the a file: white e4 (28) with step 7 reaches d5
    // (35).
    const Bitboard movers = pawns & (wing == 0 ? not_file_a_mask : not_file_h_mask);
    Bitboard hits = (Side == kWhite ? movers << step : movers >> -step) & targets;
    while (hits) {
      const int to = TakeSquare<Side>(hits);
      const int from = to - step;
      if (ShieldsOwnKing(block, Side, from)) continue;
      // The other targets hold enemy men, so an empty target square can only be the en passant
      // square.
      if (board[to] == 0) {
        // En passant takes a second man off the board: the pawn behind the
        // target may have been the only thing between the king and a slider.
        const int victim = to + ep_capture_offset[Side];
        const Bitboard after = (occupied ^ bit_for_square[from] ^ bit_for_square[victim]) | bit_for_square[to];
        if ((BishopAttacks(king, after) & foe_diagonal) || (RookAttacks(king, after) & foe_straight)) continue;
        *list++ = MoveBase(from, kPawn) | MoveTail(to, kPawn);
        continue;
      }
      const u32 move = MoveBase(from, kPawn) | MoveTail(to, EnemyKind<Side>(board[to]));
      if (bit_for_square[to] & kLastRank)
        list = EmitPromotions(list, move);
      else
        *list++ = move;
    }
  }
  return list;
}

}  // namespace

MoveWord* ListEscapesFromCheck(SearchBlock* block, int ply, int side, MoveWord* list) {
  return side ? EscapesFor<kWhite>(block, ply, list) : EscapesFor<kBlack>(block, ply, list);
}
