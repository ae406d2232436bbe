// The game loop: each turn reads lines, runs commands, plays the
// opponent's moves, searches and plays the program's own, claims draws and
// announces results. All moves are played on block 0, the game position.
#pragma once

// Never returns; the process ends through the orderly exit.
[[noreturn]] void RunGameLoop(int last_score);

// After the program's move: the predicted reply becomes ponder_move and
// previous_variation moves two plies forward, or both are cleared.
void ShiftVariationForPonder();
