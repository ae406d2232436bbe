// Passed pawns and pawn races. The pawn hash records which files hold
// passed pawns; their value depends on the pieces and kings, so it is
// computed at every evaluation.
#pragma once

struct SearchBlock;

// The side's passed-pawn terms, signed for the side, into mg_total/eg_total.
void ScorePassedPawnTerms(SearchBlock* block, int side);

// Endings where a side has no pieces: a pawn the defending king can no
// longer catch, or a king escorting its pawn home, into eg_total.
void ScorePawnRaces(SearchBlock* block, int wtm);

// 1 when the rank distance of a and b is below 2 or flag is set; otherwise
// 1 when both their rank and file distances are even.
int PawnRaceParityTest(int flag, int a, int b);

// The rule of the square: 1 when the king reaches the queening square no
// later than the pawn (one move more when the pawn's side is not to move).
int KingCatchesPawn(int pawn_square, int king_square, int queening_square, int pawn_side_to_move);
