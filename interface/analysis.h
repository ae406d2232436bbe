// Analyze mode: the program searches the game position until a line
// arrives, runs that line (a command, a move of the game, "back n"), and
// searches again, until "exit".
#pragma once

// Runs until "exit" or the end of input, then returns to the interpreter.
void RunAnalysisLoop();
