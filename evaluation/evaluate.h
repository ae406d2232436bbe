// The evaluation driver: turns the position of a search block into one
// score for the side to move. Terms add a middlegame and an endgame part,
// white positive, into the block's mg_total and eg_total; the two are
// blended by the non-pawn material left. Cheap terms run first, and a
// partial score far outside the caller's window returns early.
#pragma once

struct SearchBlock;

// Base of the lazy-exit margin (not a term of the personality table).
extern int lazy_margin;

// Score for the side to move (wtm 1: white). alpha and beta only decide the
// lazy exits. ply selects the castling rights and fifty-move count; the
// root's (ply 1) castling rights are read too. Leaves mg_total, eg_total,
// king_pressure, king_danger_flag, pawn_occupancy and pawn_entry_copy
// filled for the "score" command.
int ComputeStaticScore(SearchBlock* block, int ply, int wtm, int alpha, int beta);

// Material, imbalance and the side-to-move bonus into mg_total/eg_total.
void ScoreMaterialBalance(SearchBlock* block, int wtm);
