// Move generators. Each appends MoveWords at list and returns the new end
// of the list, in a fixed order the move pickers rely on: for white the
// men of a kind and their targets from the highest square down, for black
// from the lowest up. The caller provides room for kMaxMovesPerPosition
// moves. Moves may leave the mover's king in check unless said otherwise.
#pragma once

#include "position/types.h"

struct SearchBlock;

// Captures, en passant captures and every queen promotion, pushes included
// (en passant square taken from ply_status[ply]).
MoveWord* ListCaptureMoves(SearchBlock* block, int ply, int side, MoveWord* list);
// Castling (rights from ply_status[ply]), quiet moves and every
// under-promotion, captures included.
MoveWord* ListNonCaptureMoves(SearchBlock* block, int ply, int side, MoveWord* list);
// Exactly the legal moves of side, which must be in check.
MoveWord* ListEscapesFromCheck(SearchBlock* block, int ply, int side, MoveWord* list);
// Non-capturing moves that check the enemy king directly or by discovery;
// side must not be in check. Kings, castling, double steps and
// under-promotions never appear; ply is not used.
MoveWord* ListQuietChecks(SearchBlock* block, int ply, int side, MoveWord* list);
