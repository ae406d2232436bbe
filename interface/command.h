// The command interpreter: the shared line and word buffers, word
// splitting, command-word matching and ExecuteCommand, the one entry point
// through which every command runs whatever its source.
#pragma once

#include <cstdio>

struct SearchBlock;

constexpr int kInputLineSize = 4096;   // terminator included
constexpr int kMaxCommandWords = 512;
constexpr int kCommandWordSize = 128;  // 127 characters and the terminator

// The line being executed; callers write it before ExecuteCommand and
// commands may overwrite it, so callers rely on nothing in it after a call.
extern char input_line[kInputLineSize];
// kMaxCommandWords buffers of kCommandWordSize bytes; [0] is the command
// word. Valid once AllocateCommandWords has run.
extern char* command_words[kMaxCommandWords];
// Words the last split of input_line produced.
extern int word_count;

// A reader sets this to 1 right before ExecuteCommand when the line in
// input_line was taken from standard input or from a command file the user
// named with "input"; only such lines may run a "!" shell escape. Every
// ExecuteCommand call clears it on entry, so the commands a handler runs
// (personality files, test suites, PGN tags, the rc file...) never
// inherit it.
extern int input_line_from_user;
// The stream the "input" command opened, while it is the command source;
// whoever closes that stream sets this back to nullptr.
extern FILE* user_command_file;
// 1 when the lines command_source delivers now are the user's own:
// standard input, or the file the user named with "input".
int CommandSourceIsUsers();

// Start-up: the word buffers, allocated once and never freed.
void AllocateCommandWords();

// Copies line (at most kInputLineSize - 1 characters) aside, empties all
// kMaxCommandWords buffers of words, and copies the tokens between runs
// of delimiter characters into them, each cut to kCommandWordSize - 1
// characters; tokens beyond the last buffer are dropped. Returns the
// number of words. The line itself is not changed.
int SplitIntoWords(const char* line, char** words, const char* delimiters);
// Splits input_line again into command_words/word_count, for commands whose
// arguments hold characters the first split treats as separators.
void ResplitCommandLine(const char* delimiters);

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
