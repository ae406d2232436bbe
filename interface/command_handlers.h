// The command handlers the command table points at, grouped by the file
// that holds them. Each reads command_words/word_count and returns an
// ExecuteCommand result.
#pragma once

#include "search/search_block.h"

// commands_protocol.cpp
int CommandEnd(SearchBlock* block);        // "end", "quit"
int CommandExit(SearchBlock* block);       // "exit"
int CommandMoveNow(SearchBlock* block);    // "?"

// commands_position.cpp
int CommandSetboard(SearchBlock* block);   // "setboard"
int CommandFenLine(SearchBlock* block);    // a bare FEN line

// commands_tools.cpp
int CommandBench(SearchBlock* block);      // "bench" and its variants
int CommandPerft(SearchBlock* block);      // "perft"
int CommandPerf(SearchBlock* block);       // "perf"

// commands_display.cpp
int CommandNoise(SearchBlock* block);      // "noise"
