/*
 * Lists the moves of one side, without testing whether they expose its own king, as two disjoint
 * halves that together make the full set. The exported functions pick a template instance by side;
 * each instance walks the men kind by kind, masks their targets with the enemy men or the empty
 * squares, and returns the advanced list pointer. The split is not by capture alone: queen
 * promotions belong to the first half even as pushes, under-promotions to the second even as
 * captures. A change to one half must be matched in the other, or moves get lost or listed twice.
 */
#include "position/movegen.h"

#include "position/attacks.h"
#include "position/castling.h"
#include "position/move_emit.h"
#include "position/tables.h"
#include "search/search_block.h"

using namespace movegen;

namespace {

// Pieces come first, then promotion pushes, then pawn captures. Intersecting each attack set with
// enemy drops own men and empty squares in one step, so every piece target has a man to capture.
template <int Side>
MoveWord* CapturesFor(SearchBlock* block, int ply, MoveWord* list) {
  constexpr int Enemy = Side ^ 1;
  const BoardState& pos = block->position;
  const Bitboard* own = pos.bitboards[Side];
  const Bitboard enemy = pos.bitboards[Enemy][0];
  const Bitboard occupied = own[0] | enemy;
  const i8* board = pos.board;

  for (Bitboard men = own[kKnight]; men;) {
    const int from = TakeSquare<Side>(men);
    list = EmitTargets<Side>(list, MoveBase(from, kKnight), knight_targets[from] & enemy, board);
  }
  for (Bitboard men = own[kBishop]; men;) {
    const int from = TakeSquare<Side>(men);
    list = EmitTargets<Side>(list, MoveBase(from, kBishop), BishopAttacks(from, occupied) & enemy, board);
  }
  for (Bitboard men = own[kRook]; men;) {
    const int from = TakeSquare<Side>(men);
    list = EmitTargets<Side>(list, MoveBase(from, kRook), RookAttacks(from, occupied) & enemy, board);
  }
  for (Bitboard men = own[kQueen]; men;) {
    const int from = TakeSquare<Side>(men);
    list = EmitTargets<Side>(list, MoveBase(from, kQueen), QueenAttacks(from, occupied) & enemy, board);
  }
  // king_targets has 64 entries, so a king_location of 64 or more must not be used as an index;
  // such a side simply gets no king moves.
  if (const int king = pos.king_location[Side]; king < 64)
    list = EmitTargets<Side>(list, MoveBase(king, kKing), king_targets[king] & enemy, board);

  const Bitboard pawns = own[kPawn];
  const Bitboard empty = ~occupied;
  // Pushes onto the last rank, in ascending order of the target for both sides.
  Bitboard pushes = Side == kWhite ? ((pawns & kRank7) << 8) & empty : ((pawns & kRank2) >> 8) & empty;
  while (pushes) {
    const int to = TakeSquare<kBlack>(pushes);
    // The origin is recovered from the target: a white pawn reaching e8 (60) came from 60 - 8 =
    // 52, e7.
    const int from = Side == kWhite ? to - 8 : to + 8;
    *list++ = MoveBase(from, kPawn) | MoveTail(to, 0, kQueen);
  }

  const int ep = block->ply_status[ply].ep_square;
  // An ep_square of 0 means none, which is unambiguous because square 0 is a corner no double step
  // passes over. The en passant square itself is empty, so it must be added to the enemy men here.
  const Bitboard targets = enemy | (ep ? bit_for_square[ep] : 0);
  constexpr Bitboard kLastRank = Side == kWhite ? kRank8 : kRank1;
  // Toward the a-file side, then toward the h-file side.
  for (int wing = 0; wing < 2; ++wing) {
    const int step = Side == kWhite ? (wing == 0 ? 7 : 9) : (wing == 0 ? -9 : -7);
    // Without the file mask a shift would wrap round the edge: a white pawn on a4 (24) plus 7
    // gives 31, which is h4.
    const Bitboard movers = pawns & (wing == 0 ? not_file_a_mask : not_file_h_mask);
    Bitboard hits = (Side == kWhite ? movers << step : movers >> -step) & targets;
    while (hits) {
      const int to = TakeSquare<Side>(hits);
      // Only an en passant capture lands on an empty square, so a zero board entry means the
      // captured man is a pawn.
      const int captured = board[to] ? EnemyKind<Side>(board[to]) : kPawn;
      // Just the queen is emitted here; NonCapturesFor adds the other three promotions of the same
      // capture.
      const int promote = (bit_for_square[to] & kLastRank) ? kQueen : 0;
      *list++ = MoveBase(to - step, kPawn) | MoveTail(to, captured, promote);
    }
  }
  return list;
}

// Castling comes first, then quiet piece moves, double steps, single steps with their
// under-promotions, and last the capturing under-promotions.
template <int Side>
MoveWord* NonCapturesFor(SearchBlock* block, int ply, MoveWord* list) {
  constexpr int Enemy = Side ^ 1;
  const BoardState& pos = block->position;
  const Bitboard* own = pos.bitboards[Side];
  const Bitboard enemy = pos.bitboards[Enemy][0];
  const Bitboard occupied = own[0] | enemy;
  const Bitboard empty = ~occupied;

  // The king's square is tested too: a set-up may carry rights for a king
  // that is not at home, and castling it would corrupt the position.
  const int rights = block->ply_status[ply].castle_rights[Side];
  // The test is > 0 rather than != 0 because a negative value such as -1 also has the right bits
  // set and would pass the masks below.
  if (rights > 0 && pos.king_location[Side] == king_home_square[Side]) {
    if ((rights & kKingSideRight) && !(occupied & king_side_path[Side]) &&
        !SquareAttackedBy(block, king_side_transit[Side][0], Enemy) &&
        !SquareAttackedBy(block, king_side_transit[Side][1], Enemy) &&
        !SquareAttackedBy(block, king_side_transit[Side][2], Enemy))
      *list++ = MoveBase(king_home_square[Side], kKing) | MoveTail(king_castle_target[Side], 0);
    // Path and transit are separate tables: by the rules of chess the b-file square must be empty
    // for this castling but may be attacked.
    if ((rights & kQueenSideRight) && !(occupied & queen_side_path[Side]) &&
        !SquareAttackedBy(block, queen_side_transit[Side][0], Enemy) &&
        !SquareAttackedBy(block, queen_side_transit[Side][1], Enemy) &&
        !SquareAttackedBy(block, queen_side_transit[Side][2], Enemy))
      *list++ = MoveBase(king_home_square[Side], kKing) | MoveTail(queen_castle_target[Side], 0);
  }

  for (Bitboard men = own[kKnight]; men;) {
    const int from = TakeSquare<Side>(men);
    list = EmitQuiet<Side>(list, MoveBase(from, kKnight), knight_targets[from] & empty);
  }
  for (Bitboard men = own[kBishop]; men;) {
    const int from = TakeSquare<Side>(men);
    list = EmitQuiet<Side>(list, MoveBase(from, kBishop), BishopAttacks(from, occupied) & empty);
  }
  for (Bitboard men = own[kRook]; men;) {
    const int from = TakeSquare<Side>(men);
    list = EmitQuiet<Side>(list, MoveBase(from, kRook), RookAttacks(from, occupied) & empty);
  }
  for (Bitboard men = own[kQueen]; men;) {
    const int from = TakeSquare<Side>(men);
    list = EmitQuiet<Side>(list, MoveBase(from, kQueen), QueenAttacks(from, occupied) & empty);
  }
  if (const int king = pos.king_location[Side]; king < 64)
    list = EmitQuiet<Side>(list, MoveBase(king, kKing), king_targets[king] & empty);

  const Bitboard pawns = own[kPawn];
  const Bitboard single = (Side == kWhite ? pawns << 8 : pawns >> 8) & empty;
  // Built from single, so the square passed over is known to be empty: e2 (12) reaches e3 (20),
  // which lies on rank 3, and then e4 (28). The loop gets the origin back as 28 - 16 = 12.
  Bitboard doubles = Side == kWhite ? ((single & rank_3_mask) << 8) & empty : ((single & rank_6_mask) >> 8) & empty;
  while (doubles) {
    const int to = TakeSquare<Side>(doubles);
    *list++ = MoveBase(Side == kWhite ? to - 16 : to + 16, kPawn) | MoveTail(to, 0);
  }
  constexpr Bitboard kLastRank = Side == kWhite ? kRank8 : kRank1;
  for (Bitboard steps = single; steps;) {
    const int to = TakeSquare<Side>(steps);
    const u32 base = MoveBase(Side == kWhite ? to - 8 : to + 8, kPawn);
    // The queen is left out because CapturesFor already lists every queen promotion, pushes
    // included.
    if (bit_for_square[to] & kLastRank) {
      *list++ = base | MoveTail(to, 0, kRook);
      *list++ = base | MoveTail(to, 0, kBishop);
      *list++ = base | MoveTail(to, 0, kKnight);
    } else {
      *list++ = base | MoveTail(to, 0);
    }
  }

  const Bitboard targets = enemy & kLastRank;
  // A cheap test that skips both wings unless a pawn is one step from promotion and an enemy man
  // stands on the last rank. Since targets holds last-rank squares alone, each hit below is a
  // promotion.
  if (targets && (pawns & (Side == kWhite ? kRank7 : kRank2))) {
    const i8* board = pos.board;
    for (int wing = 0; wing < 2; ++wing) {
      const int step = Side == kWhite ? (wing == 0 ? 7 : 9) : (wing == 0 ? -9 : -7);
      const Bitboard movers = pawns & (wing == 0 ? not_file_a_mask : not_file_h_mask);
      Bitboard hits = (Side == kWhite ? movers << step : movers >> -step) & targets;
      while (hits) {
        const int to = TakeSquare<Side>(hits);
        // The promotion field is left at zero here so that each of the three kinds can be OR-ed in
        // at bit 18.
        const u32 move = MoveBase(to - step, kPawn) | MoveTail(to, EnemyKind<Side>(board[to]));
        *list++ = move | (u32(kRook) << 18);
        *list++ = move | (u32(kBishop) << 18);
        *list++ = move | (u32(kKnight) << 18);
      }
    }
  }
  return list;
}

}  // namespace

// A nonzero side means white; the choice is made once here, so the Side tests inside the template
// are compile-time constants.
MoveWord* ListCaptureMoves(SearchBlock* block, int ply, int side, MoveWord* list) {
  return side ? CapturesFor<kWhite>(block, ply, list) : CapturesFor<kBlack>(block, ply, list);
}

MoveWord* ListNonCaptureMoves(SearchBlock* block, int ply, int side, MoveWord* list) {
  return side ? NonCapturesFor<kWhite>(block, ply, list) : NonCapturesFor<kBlack>(block, ply, list);
}
