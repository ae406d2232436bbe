// Line input: one pending-input buffer filled by raw reads from the current
// command source (standard input, the rc file, a file named by "input"),
// and the zero-wait poll the search uses.
#pragma once

#include <cstdio>

constexpr int kInputBufferSize = 4096;  // terminator included

extern FILE* command_source;
extern char pending_input_text[kInputBufferSize];
// Set by the "batch" command: input is not polled during a search (an
// analysis search, which ends only on input, excepted).
extern int batch_mode;
// 1 when the source whose end TakeBufferedLine last reported was standard
// input; a command file's end only returns reading to standard input.
extern int input_end_was_stdin;

// Reads what the command source has; nonzero when bytes were added, 0 at
// its end (a command file is then closed and standard input restored).
int FillInputBuffer();
// 1: a line was copied into destination (kInputBufferSize bytes); 0: no
// complete line yet (only without wait); -1: end of the command source.
int TakeBufferedLine(int wait, char* destination);
// 1 when a line can be taken without blocking.
int InputAvailable();
void ClearInputBuffer();
// Makes a stream the command source; nullptr or stdin means standard input.
void SetCommandSource(FILE* source);
// Opens a file of command lines for reading; nullptr when it cannot be
// opened or is no file that can be read (a directory).
FILE* OpenCommandFile(const char* name);
