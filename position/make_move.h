// Making and unmaking moves: every field of the position, the per-ply
// status and keys and the repetition lists are kept up to date
// incrementally. The move must be pseudo-legal for the side given.
#pragma once

#include "position/types.h"

struct SearchBlock;

// Makes move for side at ply (0..64, 65 and 66 for the scratch plies) and
// writes the status of ply + 1.
void PlayMove(SearchBlock* block, int ply, MoveWord move, int side);
// Undoes the PlayMove made with the same arguments; calls must nest.
void TakeBackMove(SearchBlock* block, int ply, MoveWord move, int side);
// Plays a game move at ply 0 and makes the resulting status ply 0's.
void PlayMoveAtRoot(SearchBlock* block, MoveWord move, int side);
