// The line of best play that the tables give for the game position.
#pragma once

#include <string>
#include <vector>

struct SearchBlock;

// Prints the line (SAN, move numbers with display bit 64, "!" for a
// unique best move) on standard output, wrapped; nothing when the
// tablebases are off, a side may still castle or the position misses.
// Uses plies 1 and 2 of the block and leaves its position as it was.
void ShowTablebaseLine(SearchBlock* block, int wtm);

// The printed lines of a text: while the rest is longer than width, a cut
// at its first blank in columns 64-79 (the blank dropped), else after 80
// characters.
std::vector<std::string> WrapTablebaseLine(const std::string& text, int width);
