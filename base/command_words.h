// The line being executed and its words: the buffers every command reads,
// and the word splitter the FEN set-up and the tools use as well.
#pragma once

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

// Whether word i of the last split into command_words was longer than its
// buffer, and so cut.
extern bool command_word_cut[kMaxCommandWords];
// For a word that names a file: 1 when command_words[index] holds the
// whole name; else prints "ERROR.  file name longer than 127 characters:
// <its start>..." and returns 0, so that no other file is read or written
// than the one asked for.
int FileNameWordIsWhole(int index);
