// Shared steps of the game and position commands: passing the turn and
// forgetting the previous search's line.
#pragma once

// The side to move passes. A pass right after the other side's pass is
// taken back instead, so "black" then "white" leaves the record as before.
void RecordPass();
// No ponder move and an empty previous variation: the next search starts
// at depth 1 and predicts nothing.
void ForgetPreviousLine();
