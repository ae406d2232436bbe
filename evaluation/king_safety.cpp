/*
 * Builds the shelter and tropism matrix and keeps the trojan watch that the king term reads.
 * UpdateTrojanCheck compares the new watch with the previous one and clears the stored scores on a
 * change, because they were computed with the other setting of the term.
 */
#include "evaluation/king_safety.h"

#include "evaluation/weights.h"
#include "base/messages.h"
#include "search/time_control.h"
#include "search/hash_storage.h"
#include "search/search_block.h"

i32 shelter_tropism_penalty[16][16];
i32 trojan_watch;
i32 trojan_watch_before;

void FillShelterTropismPenalty() {
  for (int i = 0; i < 16; ++i) {
    for (int j = 0; j < 16; ++j) {
      // The curves multiply, so two weaknesses cost more together than apart: tropism 50 and
      // shield 20 give 144, while either alone gives 90 or 36. Two zeros give 0.
      shelter_tropism_penalty[i][j] = ((((tropism_curve[j] + 100) * (shield_curve[i] + 100)) / 100) * 180 - 18000) / 100;
    }
  }
}

namespace {

// A minor piece on the square in front of a corner king, held by a pawn
// against the king's pawn that stepped forward.
bool TrojanPattern(const BoardState& pos, int defender, int king_a, int king_b, int minor_square, int own_pawn,
                   int enemy_pawn) {
  const int attacker = defender ^ 1;
  const int king = pos.king_location[defender];
  if (king != king_a && king != king_b) return false;
  const int minor = pos.board[minor_square];
  if (minor != signed_piece_codes[attacker][kKnight] && minor != signed_piece_codes[attacker][kBishop]) return false;
  return pos.board[own_pawn] == signed_piece_codes[defender][kPawn] &&
         pos.board[enemy_pawn] == signed_piece_codes[attacker][kPawn];
}

}  // namespace

void UpdateTrojanCheck(SearchBlock* block) {
  const BoardState& pos = block->position;
  trojan_watch = 0;
  if (pos.piece_tally[kBlack][kQueen] && pos.piece_tally[kBlack][kRook]) {
    // First pattern: white king on g1 or h1, black minor on g4, white pawn on h3, black pawn on
    // h5. The second mirrors it to the queenside.
    if (TrojanPattern(pos, kWhite, 6, 7, 30, 23, 39) || TrojanPattern(pos, kWhite, 0, 1, 25, 16, 32)) trojan_watch = 1;
  }
  if (pos.piece_tally[kWhite][kQueen] && pos.piece_tally[kWhite][kRook]) {
    if (TrojanPattern(pos, kBlack, 62, 63, 38, 47, 31) || TrojanPattern(pos, kBlack, 56, 57, 33, 40, 24)) trojan_watch = 1;
  }
  if (trojan_watch != trojan_watch_before) {
    if (trojan_watch) EmitMessage(kShowGeneral, "              trojan check enabled\n");
    EmitMessage(kShowGeneral, "              clearing hash tables\n");
    ScrubTransScores();
  }
  // Independent of the watch: scores stored at lower fifty-move counts would hide the approaching
  // draw.
  if (block->ply_status[0].fifty_move_count > 80 && target_time > 100) {
    ScrubTransScores();
    EmitMessage(kShowGeneral, "              clearing hash tables (50 moves fix)\n");
  }
  trojan_watch_before = trojan_watch;
}

void ResetTrojanCheck() {
  trojan_watch = 0;
  trojan_watch_before = 0;
}
