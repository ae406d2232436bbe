// The line of best play that the tables give for the game position.
#pragma once

struct SearchBlock;

// Prints the line (SAN, move numbers with display bit 64, "!" for a
// unique best move) on standard output, wrapped; nothing when the
// tablebases are off, a side may still castle or the position misses.
// Uses plies 1 and 2 of the block and leaves its position as it was.
void ShowTablebaseLine(SearchBlock* block, int wtm);
