/*
 * Scores the pieces, the king and development. Each scorer sums from the side's own point of view
 * and applies side_sign once, when it adds to the block's totals. Knight, bishop and rook mobility
 * is cached in the block by square and recomputed when the occupancy key for that square changes.
 * The four piece scorers add to king_pressure under the side's danger flag, and ScoreKingTerms
 * turns the enemy's pressure into a penalty, so pressures must be zeroed first and the king scored
 * last. That penalty also needs a loaded pawn entry.
 */
#include "evaluation/pieces.h"

#include "evaluation/eval_geometry.h"
#include "evaluation/eval_tables.h"
#include "evaluation/king_safety.h"
#include "evaluation/weights.h"
#include "search/search_block.h"

namespace {

// Outpost bonus of a minor piece on a square whose table value is o > 0:
// only when no enemy pawn can ever attack the square, more when an own
// pawn defends it, more again when no enemy minor can challenge it.
int OutpostBonus(const BoardState& pos, int side, int square, int o) {
  const int enemy_side = side ^ 1;
  if (pos.bitboards[enemy_side][kPawn] & pawn_attack_span[enemy_side][square]) return 0;
  int bonus = o;
  // The capture squares of an enemy pawn standing here are exactly the squares from which own
  // pawns defend it: for a white piece on e5, d4 and f4.
  if (pos.bitboards[side][kPawn] & pawn_capture_targets[enemy_side][square]) {
    bonus += o / 2;
    const u64 same_colour = (square_colour_mask & bit_for_square[square]) ? square_colour_mask : ~square_colour_mask;
    // This step sits inside the pawn-defended case, so an undefended outpost never gets it. With o
    // = 20 the three levels are 20, 30 and 50.
    if (((pos.bitboards[enemy_side][kKnight] | pos.bitboards[enemy_side][kBishop]) & same_colour) == 0) bonus += o;
  }
  return bonus;
}

inline int RingScore(u64 squares, const int* weights) {
  return PopCount(squares & mobility_rings[0]) * weights[0] + PopCount(squares & mobility_rings[1]) * weights[1] +
         PopCount(squares & mobility_rings[2]) * weights[2] + PopCount(squares & mobility_rings[3]) * weights[3];
}

}  // namespace

void ScoreKnightTerms(SearchBlock* block, int side) {
  const BoardState& pos = block->position;
  const u64 own = pos.bitboards[side][0];
  const int enemy_king = pos.king_location[side ^ 1];
  int mg = 0, eg = 0;
  for (u64 knights = pos.bitboards[side][kKnight]; knights;) {
    const int n = PopLowestSquare(knights);
    mg += knight_square_values[0][side][n];
    eg += knight_square_values[1][side][n];
    const int o = knight_outpost_values[side][n];
    if (o > 0) {
      const int bonus = OutpostBonus(pos, side, n, o);
      mg += bonus;
      eg += bonus;
    }
    const u64 key = knight_targets[n] & ~own;
    // The key is the set of reachable squares, so an equal key means an equal score and the ring
    // counts can be skipped. The weights are not part of the key: after changing them, old scores
    // last until the key differs.
    if (key != block->knight_mobility_key[n]) {
      block->knight_mobility_key[n] = key;
      block->knight_mobility_score[n] = RingScore(key, knight_mobility_weights) - knight_mobility_base;
    }
    mg += block->knight_mobility_score[n];
    eg += block->knight_mobility_score[n];
    // Pressure is booked under the attacking side, and several attackers add up.
    if (block->king_danger_flag[side]) block->king_pressure[side] += knight_tropism_values[Distance(n, enemy_king)];
  }
  block->mg_total += side_sign[side] * mg;
  block->eg_total += side_sign[side] * eg;
}

void ScoreBishopTerms(SearchBlock* block, int side) {
  const BoardState& pos = block->position;
  const int enemy_side = side ^ 1;
  const u64 own = pos.bitboards[side][0];
  const u64 enemy = pos.bitboards[enemy_side][0];
  const u64 occupied = own | enemy;
  const u64 all_pawns = pos.bitboards[kBlack][kPawn] | pos.bitboards[kWhite][kPawn];
  // Pawns of either colour count, but both wings must have some.
  const bool wing_pawns = (all_pawns & files_f_to_h) && (all_pawns & files_a_to_c);
  const int enemy_king = pos.king_location[enemy_side];
  const u64 king_zone = king_targets[enemy_king];
  int mg = 0, eg = 0;
  for (u64 bishops = pos.bitboards[side][kBishop]; bishops;) {
    const int b = PopLowestSquare(bishops);
    mg += bishop_square_values[0][side][b];
    eg += bishop_square_values[1][side][b];
    const int o = bishop_outpost_table[side][b];
    if (o < 0) {
      // On its a7 or h7 with the b6 or g6 pawn shutting it in.
      const int relative = RelativeSquare(side, b);
      // 48 is a7 and pairs with b6 (41), 55 is h7 and pairs with g6 (46). RelativeSquare works in
      // both directions here: it brings the bishop to white's view and takes the pawn square back
      // to the real board.
      const int trap_pawn = relative == 48 ? 41 : relative == 55 ? 46 : -1;
      if (trap_pawn >= 0 && (pos.bitboards[enemy_side][kPawn] & bit_for_square[RelativeSquare(side, trap_pawn)])) {
        mg -= bishop_trapped_value;
        eg -= bishop_trapped_value;
      }
    } else if (o > 0) {
      const int bonus = OutpostBonus(pos, side, b, o);
      mg += bonus;
      eg += bonus;
    }
    const u64 lines = bishop_empty_targets[b];
    // Only pieces on the bishop's empty-board lines can change its reach. The two colours are kept
    // apart because an enemy piece's square counts as reachable and an own piece's does not.
    const u64 own_key = own & lines, enemy_key = enemy & lines;
    if (own_key != block->bishop_mobility_key[0][b] || enemy_key != block->bishop_mobility_key[1][b]) {
      block->bishop_mobility_key[0][b] = own_key;
      block->bishop_mobility_key[1][b] = enemy_key;
      // The bishop's own square is added, so even a fully blocked bishop has one square to weigh.
      const u64 reach = (BishopAttacks(b, occupied) & ~own) | bit_for_square[b];
      block->bishop_mobility_score[b] = RingScore(reach, bishop_mobility_weights) - bishop_mobility_base;
    }
    mg += block->bishop_mobility_score[b];
    eg += block->bishop_mobility_score[b];
    if (wing_pawns) {
      mg += bishop_wing_pawn_values[0];
      eg += bishop_wing_pawn_values[1];
    }
    if (block->king_danger_flag[side]) {
      int d = Distance(b, enemy_king);
      // Only a bishop whose lines touch the king's neighbourhood needs the
      // real attack test; own queens behind it count as transparent.
      if ((lines & king_zone) && (BishopAttacks(b, occupied & ~pos.bitboards[side][kQueen]) & king_zone)) d = 1;
      block->king_pressure[side] += bishop_tropism_values[d];
    }
  }
  // Given once per side, outside the loop.
  if (pos.piece_tally[side][kBishop] >= 2) {
    mg += bishop_pair_values[0];
    eg += bishop_pair_values[1];
  }
  block->mg_total += side_sign[side] * mg;
  block->eg_total += side_sign[side] * eg;
}

void ScoreRookTerms(SearchBlock* block, int side) {
  const BoardState& pos = block->position;
  const int enemy_side = side ^ 1;
  const u64 own = pos.bitboards[side][0];
  const u64 enemy = pos.bitboards[enemy_side][0];
  const u64 occupied = own | enemy;
  const int own_king = pos.king_location[side];
  const int enemy_king = pos.king_location[enemy_side];
  const u64 king_zone = king_targets[enemy_king];
  int mg = 0, eg = 0;
  for (u64 rooks = pos.bitboards[side][kRook]; rooks;) {
    const int r = PopLowestSquare(rooks);
    const int file = FileOf(r);
    // A file without own pawns is open when the enemy has none there either, otherwise half open.
    // An own pawn on the file earns nothing, even if the rook stands in front of it.
    if ((pos.bitboards[side][kPawn] & file_bits[file]) == 0) {
      if ((pos.bitboards[enemy_side][kPawn] & file_bits[file]) == 0) {
        mg += rook_open_file_values[0];
        eg += rook_open_file_values[1];
      } else {
        mg += rook_half_open_file_values[0];
        eg += rook_half_open_file_values[1];
      }
    }
    const int rank = RelativeRank(side, r);
    if (rank == 0 && RankOf(own_king) == RankOf(r)) {
      // Shut in the corner by its own uncastled king.
      const int king_file = FileOf(own_king);
      // A king on f1 traps a rook on g1 or h1, a king on c1 one on a1 or b1. A king on the d- or
      // e-file traps neither.
      if ((king_file <= 2 && file < king_file) || (king_file >= 5 && file > king_file)) {
        mg -= rook_trapped_value;
        eg -= rook_trapped_value;
      }
    } else if (rank == 6) {
      mg += rook_on_7th_values[0];
      eg += rook_on_7th_values[1];
    }
    const u64 lines = rook_empty_targets[r];
    const u64 own_key = own & lines, enemy_key = enemy & lines;
    // Same scheme as for the bishop, but the cache holds separate middlegame and endgame values.
    if (own_key != block->rook_mobility_key[0][r] || enemy_key != block->rook_mobility_key[1][r]) {
      block->rook_mobility_key[0][r] = own_key;
      block->rook_mobility_key[1][r] = enemy_key;
      const u64 reach = (RookAttacks(r, occupied) & ~own) | bit_for_square[r];
      int weighted = 0, count = 0;
      for (int g = 0; g < 4; ++g) {
        const int c = PopCount(reach & rook_mobility_file_groups[g]);
        weighted += c * rook_mobility_weights[g];
        count += c;
      }
      // The weights are tunable: keep the index inside the table.
      int index = weighted - 1;
      if (index < 0) index = 0;
      if (index >= kRookMobilitySlots) index = kRookMobilitySlots - 1;
      block->rook_mobility_mg[r] = rook_mobility_values[index];
      // The endgame value uses the plain count, which includes the rook's own square: 7 squares
      // give 3, a rook with no move gives 3 * (1 - 6) = -15.
      block->rook_mobility_eg[r] = 3 * (count - 6);
    }
    mg += block->rook_mobility_mg[r];
    eg += block->rook_mobility_eg[r];
    if (block->king_danger_flag[side]) {
      int d = Distance(r, enemy_king);
      // Own rooks and queens are looked through, so both rooks of a doubled pair count as
      // attackers.
      const u64 transparent = pos.bitboards[side][kRook] | pos.bitboards[side][kQueen];
      if ((lines & king_zone) && (RookAttacks(r, occupied & ~transparent) & king_zone)) d = 1;
      block->king_pressure[side] += rook_tropism_values[d];
    }
  }
  block->mg_total += side_sign[side] * mg;
  block->eg_total += side_sign[side] * eg;
}

void ScoreQueenTerms(SearchBlock* block, int side) {
  const BoardState& pos = block->position;
  const int enemy_king = pos.king_location[side ^ 1];
  int mg = 0, eg = 0;
  for (u64 queens = pos.bitboards[side][kQueen]; queens;) {
    const int q = PopLowestSquare(queens);
    mg += queen_square_values[0][side][q];
    eg += queen_square_values[1][side][q];
    if (block->king_danger_flag[side]) {
      const int dr = std::abs(RankOf(q) - RankOf(enemy_king));
      const int df = std::abs(FileOf(q) - FileOf(enemy_king));
      // The queen goes by distance alone, the larger of the rank and file gaps, with no test of
      // its lines.
      block->king_pressure[side] += queen_tropism_values[dr > df ? dr : df];
      // Closeness also counts directly: gaps of 2 and 1 add 5, gaps of 7 and 7 subtract 6.
      mg += 8 - dr - df;
      eg += 8 - dr - df;
    }
  }
  block->mg_total += side_sign[side] * mg;
  block->eg_total += side_sign[side] * eg;
}

void ScoreKingTerms(SearchBlock* block, int ply, int side) {
  const BoardState& pos = block->position;
  const PawnTableEntry& pawns = block->pawn_entry_copy;
  const int enemy_side = side ^ 1;
  const int k = pos.king_location[side];
  const u64 all_pawns = pos.bitboards[kBlack][kPawn] | pos.bitboards[kWhite][kPawn];
  // The king's square matters in the endgame only while pawns remain. With pawns on one wing only,
  // the table for that wing draws the king there.
  if (all_pawns) {
    int value;
    if ((all_pawns & files_e_to_h) == 0) {
      value = king_square_qside[side][k];
    } else if ((all_pawns & files_a_to_d) == 0) {
      value = king_square_kside[side][k];
    } else {
      value = king_square_normal[side][k];
    }
    block->eg_total += side_sign[side] * value;
  }
  // Without the enemy's flag no piece scorer has added pressure for that side, so there is nothing
  // to combine.
  if (!block->king_danger_flag[enemy_side]) return;

  const int file = FileOf(k);
  int trojan = 0;
  // Charged only against the side to move at the root, with its king on files e to h, no pawn of
  // either side on the h-file, and an enemy rook and queen on the board.
  if (trojan_watch && root_side == side && file >= 4 && (all_pawns & file_bits[7]) == 0 &&
      pos.piece_tally[enemy_side][kRook] && pos.piece_tally[enemy_side][kQueen]) {
    trojan = -trojan_threat_value;
  }
  const int rights = block->ply_status[ply].castle_rights[side];
  int gaps;
  // As used below, 1 allows kingside castling, 2 queenside and 3 both. Zero or less means the king
  // is judged where it stands.
  if (rights <= 0) {
    gaps = file <= 2   ? pawns.qside_shelter_gaps[side]
           : file == 3 ? pawns.dfile_shelter_gaps[side]
           : file == 4 ? pawns.efile_shelter_gaps[side]
                       : pawns.kside_shelter_gaps[side];
  } else {
    // The king can still choose where to live: count its best shelter.
    const int efile = pawns.efile_shelter_gaps[side];
    const int kside = pawns.kside_shelter_gaps[side];
    const int qside = pawns.qside_shelter_gaps[side];
    if (rights == 3) {
      gaps = efile < kside ? efile : kside;
      if (qside < gaps) gaps = qside;
    } else if (rights == 1) {
      gaps = kside < efile ? kside : efile;
    } else {
      gaps = qside < efile ? qside : efile;
    }
    // A king that has not castled yet never counts as perfectly sheltered: gaps of 5, 1 and 4 with
    // both rights give 1, raised to 3.
    if (gaps <= 2) gaps = 3;
  }
  // Both indexes must stay within the 16 by 16 matrix. Shelter sums and added tropism can exceed
  // 15, and tunable tropism values could go below 0.
  if (gaps > 15) gaps = 15;
  int tropism = block->king_pressure[enemy_side];
  if (tropism < 0) tropism = 0;
  if (tropism > 15) tropism = 15;
  // The clamped value is written back, so the block keeps the index that was really used.
  block->king_pressure[enemy_side] = tropism;
  block->mg_total += side_sign[side] * (trojan - shelter_tropism_penalty[gaps][tropism]);
}

void ScoreDevelopmentTerms(SearchBlock* block, int ply, int side) {
  const BoardState& pos = block->position;
  const int enemy_side = side ^ 1;
  const u64 pawns = pos.bitboards[side][kPawn];
  const u64 minors = pos.bitboards[side][kKnight] | pos.bitboards[side][kBishop];
  const u64 knights = pos.bitboards[side][kKnight];
  const u64 rooks = pos.bitboards[side][kRook];
  // Squares are written as white sees them and mirrored for black, so each pattern is stated once.
  auto at = [side](int white_square) { return bit_for_square[RelativeSquare(side, white_square)]; };
  int p = 0;
  // The c-pawn stuck behind a minor on c3 while d4 stands without e4.
  if (!(pawns & at(28)) && (pawns & at(27)) && (pawns & at(10)) && (minors & at(18))) p -= development_thematic;
  const int root_rights = block->ply_status[1].castle_rights[side];
  // Rights are compared with those at the root, so a side that had none when the search began is
  // not charged for it in any line.
  if (root_rights > 0) {
    // An enemy queen makes a king in the centre three times as costly.
    const int m = pos.piece_tally[enemy_side][kQueen] ? 3 : 1;
    const int rights = block->ply_status[ply].castle_rights[side];
    // Unchanged rights cost the milder delay charge, rights fallen to zero the full loss, and one
    // right left of two half of that loss. A negative value falls through without any charge.
    if (rights == root_rights) {
      p -= m * development_not_castled;
    } else if (rights == 0) {
      p -= m * development_losing_castle;
    } else if (rights > 0) {
      p -= (m * development_losing_castle) / 2;
    }
  }
  // A knight still on b1 counts only while the rook is also on a1; the next line does the same for
  // g1 and h1.
  if ((knights & at(1)) && (rooks & at(0))) p -= undeveloped_knight_penalty;
  if ((knights & at(6)) && (rooks & at(7))) p -= undeveloped_knight_penalty;
  // Development has no endgame part.
  block->mg_total += side_sign[side] * p;
}
