// The command interpreter: the shared line and word buffers, word
// splitting, command-word matching and ExecuteCommand, the one entry point
// through which every command runs whatever its source.
#pragma once

#include <cstdio>

#include "base/command_words.h"

struct SearchBlock;

// A reader sets this to 1 right before ExecuteCommand when the line in
// input_line was taken from standard input or from a command file the user
// named with "input"; only such lines may run a "!" shell escape. Every
// ExecuteCommand call clears it on entry, so the commands a handler runs
// (personality files, test suites, PGN tags, the rc file...) never
// inherit it.
extern int input_line_from_user;
// While a handler runs: 1 when its line was the user's own (what
// input_line_from_user said as ExecuteCommand took the line). A line the
// handler runs in turn, from a personality file, has it 0 for its own
// handler; it is set back when that line is done.
extern int command_line_from_user;
// The stream the "input" command opened, while it is the command source,
// when the "input" line was the user's own; nullptr otherwise. Whoever
// closes that stream sets this back to nullptr.
extern FILE* user_command_file;
// 1 when the lines command_source delivers now are the user's own:
// standard input, or the file the user named with "input".
int CommandSourceIsUsers();

// 1 when typed equals command or is a leading part of it.
int AbbreviationFits(const char* command, const char* typed);
int CountCharInString(const char* text, char character);

// Runs the text in input_line on block (thread 0's block, the game
// position). Results: 1 handled, 0 not a command (try it as a move),
// 2 the engine must be idle first, 3 every search must stop first,
// -1 start thinking on the current position.
int ExecuteCommand(SearchBlock* block);

// Results of ExecuteCommand and of the command handlers.
constexpr int kCommandThink = -1;
constexpr int kNotACommand = 0;
constexpr int kCommandDone = 1;
constexpr int kCommandNeedsIdle = 2;
constexpr int kCommandStopSearch = 3;
