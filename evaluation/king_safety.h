// King safety: the matrix that combines a king's shelter defects with the
// enemy pieces' tropism toward it, and the trojan-check watch, a fixed set
// of attacking patterns against a king in its corner that the king-safety
// term charges while one stands on the board.
#pragma once

#include "position/types.h"

struct SearchBlock;

// [shelter defects 0..15][tropism 0..15]; subtracted from the defending
// side's middlegame score.
extern i32 shelter_tropism_penalty[16][16];

// Rebuilds the matrix from shield_curve and tropism_curve. Run at start-up
// and after every change of a term.
void FillShelterTropismPenalty();

// 1 while a trojan pattern stands on the board; set before each search.
extern i32 trojan_watch;
// The value of the previous UpdateTrojanCheck, to see a change.
extern i32 trojan_watch_before;

// Sets trojan_watch from the block's position; on a change, and when the
// game's fifty-move count grows large, drops the stored search scores.
void UpdateTrojanCheck(SearchBlock* block);

// A new game starts without trojan state.
void ResetTrojanCheck();
