/*
 * Computes the outcome of a capture sequence on one square without making moves. It collects the
 * attackers of both sides, removes them one by one from a local occupancy, least valuable first,
 * and records a running balance at each step. A backward pass then lets each side stop where going
 * on would cost it more.
 */
#include "position/exchange.h"

#include <algorithm>
#include <bit>

#include "position/tables.h"
#include "search/search_block.h"

int StaticExchangeEval(const SearchBlock* block, MoveWord move, int side) {
  const BoardState& pos = block->position;
  const Bitboard(*men)[7] = pos.bitboards;
  const int to = MoveTo(move), from = MoveFrom(move), piece = MovePiece(move);
  const Bitboard diagonal = men[0][kBishop] | men[0][kQueen] | men[1][kBishop] | men[1][kQueen];
  const Bitboard straight = men[0][kRook] | men[0][kQueen] | men[1][kRook] | men[1][kQueen];

  Bitboard occupied = men[0][0] | men[1][0];
  Bitboard attackers = (pawn_capture_targets[kWhite][to] & men[kBlack][kPawn]) |
                       (pawn_capture_targets[kBlack][to] & men[kWhite][kPawn]) |
                       (knight_targets[to] & (men[0][kKnight] | men[1][kKnight])) |
                       (king_targets[to] & (men[0][kKing] | men[1][kKing]));
  if (bishop_empty_targets[to] & diagonal) attackers |= BishopAttacks(to, occupied) & diagonal;
  if (rook_empty_targets[to] & straight) attackers |= RookAttacks(to, occupied) & straight;

  // A man leaving a square may uncover sliders behind it; a pawn can
  // uncover either kind, since a push may free a rook or queen behind it.
  auto uncover = [&](int kind) {
    if (kind == kPawn || kind == kBishop || kind == kQueen) attackers |= BishopAttacks(to, occupied) & diagonal;
    if (kind == kPawn || kind == kRook || kind == kQueen) attackers |= RookAttacks(to, occupied) & straight;
  };

  occupied &= mask_without_square[from];
  attackers &= mask_without_square[from];
  uncover(piece);
  // The slider sets are taken once at the start, so a fresh lookup can bring back men that have
  // already captured; masking with the occupancy drops them again.
  attackers &= occupied;

  // Each side has at most 16 men, so no more than 32 captures follow.
  int gain[40];
  int depth = 0;
  gain[0] = exchange_values[MoveCaptured(move)];
  int standing = exchange_values[piece];
  int mover = side ^ 1;
  for (;;) {
    const Bitboard candidates = attackers & men[mover][0];
    if (!candidates) break;
    // Ends at the king at the latest, since candidates is not empty and the side's set is the
    // union of its kinds.
    int kind = kPawn;
    while (!(candidates & men[mover][kind])) ++kind;
    const int square = std::countr_zero(candidates & men[mover][kind]);
    ++depth;
    // The balance as the capturing side sees it: the man now standing on the square, less what the
    // opponent had gained so far.
    gain[depth] = standing - gain[depth - 1];
    standing = exchange_values[kind];
    occupied &= mask_without_square[square];
    attackers &= mask_without_square[square];
    uncover(kind);
    attackers &= occupied;
    mover ^= 1;
    if (depth == 39) break;
  }
  // Rook takes a pawn guarded by a pawn: gain[0] = 100, gain[1] = 500 - 100 = 400, and the result
  // is min(100, -400) = -400. The minimum is the opponent's choice between stopping and
  // recapturing.
  for (int n = depth; n > 0; --n) gain[n - 1] = std::min(gain[n - 1], -gain[n]);
  return gain[0];
}
