// Endings: whether a side can still win with what it has, the scaling of
// drawish scores toward the draw score, and the mate drive that pushes a
// lone king to the edge (or to the right corner with bishop and knight).
#pragma once

struct SearchBlock;

// 0 when the side can not force a win with its material.
int SideCanStillWin(SearchBlock* block, int side, int wtm);

// Pulls a white-relative score toward the draw score: opposite bishops, a
// side that leads but can not win (can_win_mask bit 0 white, bit 1 black),
// and a fifty-move count past 80 at ply.
int ScaleDrawishScore(SearchBlock* block, int ply, int can_win_mask, int score);

// Pawnless endings: side is the stronger side; adds its drive value, signed
// for it, to mg_total and eg_total.
void ScoreMateDrive(SearchBlock* block, int side);
