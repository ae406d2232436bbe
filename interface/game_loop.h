// The game loop: each turn reads a line, runs commands, plays the
// opponent's moves and the program's own.
#pragma once

// Never returns; the process ends through the orderly exit.
[[noreturn]] void RunGameLoop(int last_score);
