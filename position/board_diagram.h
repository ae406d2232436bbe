// The ASCII board diagram: white men "-P-", black men "<P>", empty dark
// squares " . ", rank numbers and file letters around it.
#pragma once

#include <cstdio>

#include "position/board.h"

// Works on its own copy, so a position that changes meanwhile (the game
// position during a search) cannot tear the diagram.
void PrintBoardDiagram(FILE* stream, BoardState position);
