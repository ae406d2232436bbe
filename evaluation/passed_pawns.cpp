/*
 * Values passed pawns from the file bits in pawn_entry_copy, so LoadPawnEntry must have run for
 * the same position. ScorePassedPawnTerms judges each passer by its rank, support, blockade and
 * the kings, and adds to both totals. ScorePawnRaces adds to eg_total only, first looking for a
 * king that escorts its pawn home and then comparing how soon each side's runaway pawn queens.
 */
#include "evaluation/passed_pawns.h"

#include "evaluation/eval_geometry.h"
#include "evaluation/eval_tables.h"
#include "evaluation/weights.h"
#include "search/search_block.h"

void ScorePassedPawnTerms(SearchBlock* block, int side) {
  const BoardState& pos = block->position;
  const PawnTableEntry& pawns = block->pawn_entry_copy;
  const int enemy_side = side ^ 1;
  const u64 own_pawns = pos.bitboards[side][kPawn];
  const u64 own = pos.bitboards[side][0];
  const u64 enemy = pos.bitboards[enemy_side][0];
  const u64 occupied = own | enemy;
  const bool rooks_on_board = (pos.bitboards[kBlack][kRook] | pos.bitboards[kWhite][kRook]) != 0;
  const int own_king = pos.king_location[side];
  const int enemy_king = pos.king_location[enemy_side];
  int mg = 0, eg = 0;
  for (unsigned files = pawns.passer_files[side]; files; files &= files - 1) {
    const int file = std::countr_zero(files);
    const u64 on_file = own_pawns & file_bits[file];
    if (on_file == 0) continue;
    // The entry stores files, not squares, so the foremost own pawn stands for the whole file:
    // with white pawns on e4 and e6, e6 is scored.
    const int p = MostAdvancedSquare(side, on_file);
    const int rank = RankOf(p);
    const int rr = RelativeRank(side, p);
    // These tables take the absolute rank, the scales below the relative one: a black pawn on e3
    // has rank 2 but rr 5.
    mg += passed_pawn_values[0][side][rank];
    eg += passed_pawn_values[1][side][rank];
    if (own_pawns & pawn_support_neighbours[p]) {
      mg += connected_passer_values[0] * passer_connected_scale[rr];
      eg += connected_passer_values[1] * passer_connected_scale[rr];
    }
    if (rooks_on_board) {
      const u64 behind = occupied & (side == kWhite ? ray_south[p] : ray_north[p]);
      if (behind) {
        // The nearest piece behind the pawn decides, which is the highest square for white and the
        // lowest for black. Anything other than a rook there cancels the term, even with a rook
        // further back.
        const int first = side == kWhite ? HighestSquare(behind) : LowestSquare(behind);
        if (pos.board[first] == signed_piece_codes[side][kRook]) {
          mg += rook_behind_passer_values[0];
          eg += rook_behind_passer_values[1];
        } else if (pos.board[first] == signed_piece_codes[enemy_side][kRook]) {
          mg -= rook_behind_passer_values[0];
          eg -= rook_behind_passer_values[1];
        }
      }
    }
    const int stop = AheadOf(side, p);
    // An enemy piece on the stop square costs the full blockade value, an own piece half, since it
    // can step aside.
    if (enemy & bit_for_square[stop]) {
      mg -= passer_blockade_values[0][side][rank];
      eg -= passer_blockade_values[1][side][rank];
    } else if (own & bit_for_square[stop]) {
      mg -= passer_blockade_values[0][side][rank] / 2;
      eg -= passer_blockade_values[1][side][rank] / 2;
    }
    // Positive when the own king is nearer the stop square: enemy distance 5 and own distance 2
    // add three times the scale for the rank.
    eg += (Distance(stop, enemy_king) - Distance(stop, own_king)) * passer_king_scale[rr];
  }
  // Looked up once for the whole set of files, so several passers do not multiply the bonus.
  if (outside_passer_table[pawns.passer_files[side]][pawns.pawn_files[enemy_side]]) {
    mg += outside_passer_values[0];
    eg += outside_passer_values[1];
  }
  block->mg_total += side_sign[side] * mg;
  block->eg_total += side_sign[side] * eg;
}

int PawnRaceParityTest(int flag, int a, int b) {
  const int rank_distance = std::abs(RankOf(a) - RankOf(b));
  const int file_distance = std::abs(FileOf(a) - FileOf(b));
  // Kings on e4 and e6 give 1 (distances 2 and 0), kings on e4 and e7 give 0 unless flag is set.
  // The caller sets flag when the side with the pawn is to move.
  if (rank_distance < 2 || flag) return 1;
  return (rank_distance % 2 == 0 && file_distance % 2 == 0) ? 1 : 0;
}

int KingCatchesPawn(int pawn_square, int king_square, int queening_square, int pawn_side_to_move) {
  // A pawn on e5 needs 3 moves to e8. A king at distance 4 catches it only when the pawn's side is
  // not to move, which makes the count 4.
  const int pawn_moves = std::abs(RankOf(pawn_square) - RankOf(queening_square)) + (pawn_side_to_move ? 0 : 1);
  return Distance(king_square, queening_square) <= pawn_moves ? 1 : 0;
}

void ScorePawnRaces(SearchBlock* block, int wtm) {
  const BoardState& pos = block->position;
  const PawnTableEntry& pawns = block->pawn_entry_copy;
  const bool no_pieces = pos.piece_tally[kBlack][0] == 0 && pos.piece_tally[kWhite][0] == 0;
  // 8 means no runaway pawn. Real counts stay below it, and the 100 of a blocked rook pawn stays
  // above it, so neither can be mistaken for the other.
  int dist[2] = {8, 8};
  int tempo[2] = {0, 0};
  for (int side = kBlack; side <= kWhite; ++side) {
    const int enemy_side = side ^ 1;
    const int king = pos.king_location[side];
    const int enemy_king = pos.king_location[enemy_side];
    const u64 own_pawns = pos.bitboards[side][kPawn];
    const int king_rank = RelativeRank(side, king);

    if (no_pieces && own_pawns && pos.bitboards[enemy_side][kPawn] == 0) {
      for (u64 set = own_pawns; set;) {
        const int p = PopLowestSquare(set);
        const int pawn_rank = RelativeRank(side, p);
        // The king has to be in front of the pawn to clear its path.
        if (pawn_rank >= king_rank) continue;
        const int file = FileOf(p);
        bool escorted = false;
        if (file == 0 || file == 7) {
          // A rook pawn needs the own king on the neighbouring b- or g-file and nearer the
          // queening square, or the defender reaches the corner.
          if (FileOf(king) != (file == 0 ? 1 : 6)) continue;
          const int queening = side == kWhite ? SquareAt(7, file) : file;
          escorted = Distance(king, queening) < Distance(enemy_king, queening);
        } else {
          // The king must be nearer the pawn and either two ranks ahead of it or on its sixth
          // rank. One rank ahead is left to the parity test below.
          if (Distance(king, p) < Distance(enemy_king, p) && (king_rank - pawn_rank >= 2 || king_rank == 5)) {
            escorted = true;
          }
          if (king_rank - pawn_rank == 1 && PawnRaceParityTest(side == wtm, king, enemy_king)) escorted = true;
        }
        if (escorted) {
          // One escorted pawn settles the ending, so the race comparison is skipped.
          block->eg_total += side_sign[side] * pawn_can_promote;
          return;
        }
      }
    }

    if (pos.piece_tally[enemy_side][0] == 0) {
      for (unsigned files = pawns.passer_files[side]; files; files &= files - 1) {
        const int file = std::countr_zero(files);
        const u64 on_file = own_pawns & file_bits[file];
        if (on_file == 0) continue;
        const int p = MostAdvancedSquare(side, on_file);
        // The first mask is for the real side to move, the second for the other one. An enemy king
        // inside the first still catches the pawn, so that pawn gets no count.
        const bool in_square_now = derived_square_masks[2 * side + wtm][p] & bit_for_square[enemy_king];
        const bool in_square_later = derived_square_masks[2 * side + (wtm ^ 1)][p] & bit_for_square[enemy_king];
        tempo[side] = in_square_now != in_square_later;
        if (in_square_now) continue;
        int moves = 7 - RelativeRank(side, p);
        if ((file_bits[file] & bit_for_square[king]) && RelativeRank(side, king) > RelativeRank(side, p)) {
          // The own king stands in the pawn's way.
          moves = (file == 0 || file == 7) ? 100 : moves + 1;
        }
        // The double step saves a move: a pawn on e2 counts 6 - 1 = 5.
        if (RelativeRank(side, p) == 1) moves -= 1;
        if (moves < dist[side]) dist[side] = moves;
      }
    }
  }

  // Faster pawns earn more: 3 moves add 20 to pawn_can_promote, 6 moves take 10 off.
  auto award = [](int moves) { return pawn_can_promote + (5 - moves) * 10; };
  if ((dist[kWhite] == 8 && dist[kBlack] == 8) || (tempo[kWhite] && tempo[kBlack])) return;
  // A side whose opponent has no runaway gets its award outright. When both have one, equal counts
  // add nothing.
  if (dist[kBlack] == 8) {
    block->eg_total += award(dist[kWhite]);
  } else if (dist[kWhite] == 8) {
    block->eg_total -= award(dist[kBlack]);
  } else if (dist[kWhite] < dist[kBlack]) {
    if (tempo[kBlack] && !tempo[kWhite]) block->eg_total += award(dist[kWhite]);
  } else if (dist[kBlack] < dist[kWhite]) {
    if (tempo[kWhite] && !tempo[kBlack]) block->eg_total -= award(dist[kBlack]);
  }
}
