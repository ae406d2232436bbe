// Whether a move can be played: the pseudo-legality test of moves
// remembered from elsewhere (hash moves, killers), the full legality test,
// and mate and stalemate detection.
#pragma once

#include "position/types.h"

struct SearchBlock;

// 1 when side can make move in the position at ply (en passant square and
// castling rights of ply_status[ply]); the move may still leave the king in
// check. The promotion field is not examined.
int IsMovePseudoLegal(const SearchBlock* block, int ply, int side, MoveWord move);
// 1 when move is one of side's legal moves at ply; 0 for move 0. Tries the
// move on the scratch ply 65, so no search may be using the block.
int IsMoveLegal(SearchBlock* block, int ply, int side, MoveWord move);
// Block 0's game position with side to move: 0 when side has a legal
// move, 1 stalemate, 2 checkmate. Tries the moves at ply 1.
int GameEndStatus(int side);
