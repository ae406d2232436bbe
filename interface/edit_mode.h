// Board editing: the "edit" command's dialogue that places and removes
// men on block 0's board.
#pragma once

// Reads edit lines until "end" or "." (or the end of input) and leaves
// block 0 holding the edited position, its castling rights taken from the
// board; an illegal result falls back to the start position.
void RunEditMode();
