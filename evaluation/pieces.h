// Piece terms: knights, bishops, rooks, queens, kings and development.
// Each adds one side's terms, signed for the side, into the block's
// mg_total/eg_total; with the side's king_danger_flag set, its pieces'
// tropism toward the enemy king goes into king_pressure[side].
#pragma once

#include "position/types.h"

struct SearchBlock;

void ScoreKnightTerms(SearchBlock* block, int side);
void ScoreBishopTerms(SearchBlock* block, int side);
void ScoreRookTerms(SearchBlock* block, int side);
void ScoreQueenTerms(SearchBlock* block, int side);
// Reads king_pressure of the other side: run it after that side's pieces.
void ScoreKingTerms(SearchBlock* block, int ply, int side);
// Middlegame only; reads the castling rights at ply and at the root (ply 1).
void ScoreDevelopmentTerms(SearchBlock* block, int ply, int side);
