/*
 * Judges endings by material, pawn files and king distances. SideCanStillWin answers for one side;
 * ScaleDrawishScore takes such answers for both sides as a bit mask and shrinks a lead that cannot
 * be won, along with opposite-bishop and long-shuffling scores. ScoreMateDrive works apart from
 * them and adds its bonus straight to the block's totals.
 */
#include "evaluation/endgame.h"

#include "evaluation/eval_geometry.h"
#include "evaluation/eval_tables.h"
#include "evaluation/weights.h"
#include "search/search_block.h"

namespace {

// Black queens on rank 0, where the square number equals the file.
inline int QueeningSquare(int side, int file) { return side == kWhite ? SquareAt(7, file) : file; }

}  // namespace

int SideCanStillWin(SearchBlock* block, int side, int wtm) {
  const BoardState& pos = block->position;
  const int enemy_side = side ^ 1;
  const u64 pawns = pos.bitboards[side][kPawn];
  // Index 0 holds the value of the pieces without pawns; a minor piece counts 3.
  const int material = pos.piece_tally[side][0];
  const int enemy_material = pos.piece_tally[enemy_side][0];
  const int king = pos.king_location[side];
  const int enemy_king = pos.king_location[enemy_side];

  if (pawns == 0) {
    if (material <= 3) return 0;
    // A lead of at most 3, such as 6 against 3, is called no win only while the enemy king stands
    // within inner_board_mask. Otherwise the later tests decide.
    if (material - enemy_material <= 3 && (inner_board_mask & bit_for_square[enemy_king])) return 0;
    if (material != 6) return 1;
    // Two minor pieces.
    if (enemy_material == 3 && (pos.piece_tally[side][kKnight] || !pos.piece_tally[enemy_side][kKnight])) return 0;
    if (pos.piece_tally[side][kBishop]) return 1;
    // Two knights mate only when the defender has men that stop a stalemate.
    return (pos.bitboards[enemy_side][kPawn] || enemy_material) ? 1 : 0;
  }

  if (pawns & inner_files_mask) return 1;
  if (material > 3) return 1;
  if (material == 3 && pos.piece_tally[side][kKnight]) return 1;
  const u64 a_pawns = pawns & file_bits[0];
  const u64 h_pawns = pawns & file_bits[7];
  if (material == 0 && a_pawns && h_pawns) return 1;
  if (material == 3) {
    if (enemy_material) return 1;
    // Only a bishop of the queening corner's colour helps a rook pawn.
    const bool dark_bishop = (pos.bitboards[side][kBishop] & square_colour_mask) != 0;
    // A white dark-squared bishop covers h8 and so helps the h-pawn, a light one a8. For black the
    // corners swap, as a1 is dark.
    const u64 right_file = (side == kWhite) == dark_bishop ? h_pawns : a_pawns;
    if (right_file) return 1;
  }
  if (a_pawns && h_pawns) return 1;

  // From here the pawns all stand on one rook file, with no helpful bishop, so it is a race to the
  // corner.
  const int file = a_pawns ? 0 : 7;
  const int queening = QueeningSquare(side, file);
  const int side_to_move = (wtm == side);
  // The side to move is credited with one step. A black king on c7 is two steps from a8, but
  // counts as one with black to move, which is a draw.
  int enemy_distance = Distance(enemy_king, queening) - (side_to_move ? 0 : 1);
  if (enemy_distance <= 1) return 0;
  const int king_distance = Distance(king, queening) - (side_to_move ? 1 : 0);
  if (king_distance < enemy_distance) return 1;
  const int pawn = MostAdvancedSquare(side, pawns & file_bits[file]);
  const int pawn_distance = Distance(pawn, queening) - (side_to_move ? 1 : 0);
  // The pawn must be more than one step ahead of the enemy king: if that king needs 5, the pawn
  // may need 3 at most.
  return pawn_distance < enemy_distance - 1 ? 1 : 0;
}

int ScaleDrawishScore(SearchBlock* block, int ply, int can_win_mask, int score) {
  const BoardState& pos = block->position;
  const int draw = draw_result_score[kWhite];
  const int black_material = pos.piece_tally[kBlack][0];
  const int white_material = pos.piece_tally[kWhite][0];
  if (black_material < 9 && white_material < 9 && pos.piece_tally[kBlack][kBishop] == 1 &&
      pos.piece_tally[kWhite][kBishop] == 1) {
    const bool black_dark = (pos.bitboards[kBlack][kBishop] & square_colour_mask) != 0;
    const bool white_dark = (pos.bitboards[kWhite][kBishop] & square_colour_mask) != 0;
    if (black_dark != white_dark) {
      if (black_material == 3 && white_material == 3) {
        const int black_pawns = pos.piece_tally[kBlack][kPawn];
        const int white_pawns = pos.piece_tally[kWhite][kPawn];
        const int difference = black_pawns > white_pawns ? black_pawns - white_pawns : white_pawns - black_pawns;
        // Three pawns against one, or five against four, halve the score; five against three keep
        // three quarters of it.
        if ((black_pawns < 4 && white_pawns < 4) || difference <= 1) {
          score /= 2;
        } else {
          score = score * 3 / 4;
        }
      } else if (black_material == white_material) {
        score = score * 3 / 4;
      }
    }
  }
  // With mask 1 only white can win, so only a black lead is cut: with a draw score of 0, -200
  // becomes -50. Mask 3 changes nothing.
  switch (can_win_mask) {
    case 1:
      if (score < draw) score /= 4;
      break;
    case 2:
      if (score > draw) score /= 4;
      break;
    case 0:
      if (score != draw) score /= 4;
      break;
    default:
      break;
  }
  // Games may run past the fifty-move limit when nobody claims; past 101
  // the factor would turn negative and flip the score's sign.
  int count = block->ply_status[ply].fifty_move_count;
  if (count > 101) count = 101;
  // The factor is 20/20 at a count of 81, 10/20 at 91 and 0 at 101, where only the draw score
  // remains.
  if (count > 80) score = score * (101 - count) / 20 + draw;
  return score;
}

void ScoreMateDrive(SearchBlock* block, int side) {
  const BoardState& pos = block->position;
  const int enemy_side = side ^ 1;
  const int loser = pos.king_location[enemy_side];
  int value;
  // One bishop among two minor pieces means bishop and knight, which can force mate only in a
  // corner of the bishop's colour; hence a table for each colour.
  if (pos.piece_tally[enemy_side][0] == 0 && pos.minor_tally[side] == 2 && pos.piece_tally[side][kBishop] == 1) {
    const bool dark = (pos.bitboards[side][kBishop] & square_colour_mask) != 0;
    value = dark ? kbn_dark_corner_table[loser] : kbn_light_corner_table[loser];
  } else {
    // Closer kings score higher: distance 2 adds one king_king_tropism, 3 adds none and 7 takes
    // off four.
    value = (3 - Distance(pos.king_location[side], loser)) * king_king_tropism + edge_drive_table[loser];
  }
  block->mg_total += side_sign[side] * value;
  block->eg_total += side_sign[side] * value;
}
