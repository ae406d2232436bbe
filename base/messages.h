// The message printer: console output filtered by the display mask and a
// copy of every message in the current game's log file; the display
// settings that go with it.
#pragma once

#include <cstdio>

// Display bits of verbosity_mask, one per word of the "display" command.
// 1024 and 2048 have no word and stay on, so mask 4095 always prints.
constexpr int kShowTime = 1;
constexpr int kShowChanges = 2;
constexpr int kShowVariation = 4;
constexpr int kShowStats = 8;
constexpr int kShowExtStats = 16;
constexpr int kShowMoves = 32;
constexpr int kShowMoveNumbers = 64;
constexpr int kShowGeneral = 128;
constexpr int kShowNodes = 256;
constexpr int kShowPly1 = 512;
constexpr int kAlwaysShow = 4095;
constexpr int kDefaultVerbosity = 0xcff;
constexpr int kProtocolVerbosityBits = 0xf40;   // what protocol mode keeps

extern int verbosity_mask;
// Depth of the search trace; non-zero also marks each iteration's start.
extern int trace_setting;
// Column at which variation lines wrap.
extern int output_wrap_width;

constexpr int kLogNameSize = 256;
extern FILE* message_log;                   // nullptr: nothing is logged
extern char log_file_name[kLogNameSize];
extern int log_number;                      // NNN of the next file pair; 0 = not chosen

// Prints to standard output when mask shares a bit with verbosity_mask,
// always flushes standard output, and copies the text to the log file.
// Takes no lock; worker threads call it too.
void EmitMessage(int mask, const char* format, ...) __attribute__((format(printf, 2, 3)));
