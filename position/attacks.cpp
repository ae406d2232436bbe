/*
 * Answers attack questions from a block's bitboards by looking outward from the square rather than
 * scanning the men. One function gathers the attackers of both sides, the other follows a single
 * line through the square. Both only read the block, whose bitboards must already match the
 * position.
 */
#include "position/attacks.h"
#include "search/search_block.h"

Bitboard SquareAttackers(const SearchBlock* block, int square) {
  const BoardState& pos = block->position;
  const Bitboard(*men)[7] = pos.bitboards;
  const Bitboard occupied = men[0][0] | men[1][0];
  // Pawn captures have a direction, so the lookup is reversed: a black pawn attacks this square
  // from where a white pawn standing here could capture.
  Bitboard attackers = (pawn_capture_targets[kWhite][square] & men[kBlack][kPawn]) |
                       (pawn_capture_targets[kBlack][square] & men[kWhite][kPawn]) |
                       (knight_targets[square] & (men[kBlack][kKnight] | men[kWhite][kKnight])) |
                       (king_targets[square] & (men[kBlack][kKing] | men[kWhite][kKing]));
  const Bitboard diagonal = men[0][kBishop] | men[0][kQueen] | men[1][kBishop] | men[1][kQueen];
  // Attacks end at the first man met, so a slider behind another man is left out.
  if (bishop_empty_targets[square] & diagonal) attackers |= BishopAttacks(square, occupied) & diagonal;
  const Bitboard straight = men[0][kRook] | men[0][kQueen] | men[1][kRook] | men[1][kQueen];
  if (rook_empty_targets[square] & straight) attackers |= RookAttacks(square, occupied) & straight;
  return attackers;
}

int ShieldsOwnKing(const SearchBlock* block, int side, int square) {
  const BoardState& pos = block->position;
  const int king = pos.king_location[side];
  if (king >= 64) return 0;
  const int direction = line_direction[square][king];
  if (direction == 0) return 0;
  const Bitboard occupied = pos.bitboards[0][0] | pos.bitboards[1][0];
  const Bitboard* enemy = pos.bitboards[side ^ 1];
  Bitboard line, sliders;
  switch (direction) {
    case 1:
    case -1:
      line = RookAttacks(square, occupied) & rank_bits[RankOf(square)];
      sliders = enemy[kRook] | enemy[kQueen];
      break;
    case 8:
    case -8:
      line = RookAttacks(square, occupied) & file_bits[FileOf(square)];
      sliders = enemy[kRook] | enemy[kQueen];
      break;
    case 7:
    case -7:
      line = BishopAttacks(square, occupied) & (ray_north_west[square] | ray_south_east[square]);
      sliders = enemy[kBishop] | enemy[kQueen];
      break;
    default:
      line = BishopAttacks(square, occupied) & (ray_north_east[square] | ray_south_west[square]);
      sliders = enemy[kBishop] | enemy[kQueen];
      break;
  }
  // King e1, man e2, enemy rook e8: the file attacks from e2 reach both, giving 1. Another man on
  // e5 stops them short of the rook, giving 0.
  return (line & bit_for_square[king]) && (line & sliders) ? 1 : 0;
}
