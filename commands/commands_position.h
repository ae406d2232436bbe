// Shared steps of the game and position commands: passing the turn,
// forgetting the previous search's line, and finishing a position set-up.
#pragma once

struct SearchBlock;

// The side to move passes. A pass right after the other side's pass is
// taken back instead, so "black" then "white" leaves the record as before.
void RecordPass();
// No ponder move and an empty previous variation: the next search starts
// at depth 1 and predicts nothing.
void ForgetPreviousLine();
// After the board of block was set up: the game record restarts at move 1
// (a white pass first when black is to move), the previous line is
// forgotten, game_over is cleared when asked, and the position becomes
// the game's stored start position.
void FinishPositionSetUp(SearchBlock* block, int clear_game_over);
