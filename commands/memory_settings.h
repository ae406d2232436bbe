// Sizes of the hash tables: the size words of the memory commands, the
// size report, the resize of the transposition and pawn tables, and the
// sizing from the time control that "level" runs when it is switched on.
#pragma once

#include "position/types.h"

struct SearchBlock;

// "adaptive": estimated nodes per second (0: off) and the byte bounds of
// both tables.
extern u64 adaptive_nps;
extern u64 adaptive_hash_min, adaptive_hash_max;
extern u64 adaptive_pawn_hash_min, adaptive_pawn_hash_max;

// The count a size word stands for: its leading decimal number times one
// unit, the first unit letter in the word ('K'/'k' = unit, 'M'/'m' =
// unit * unit), so '64M' and '64KM' never multiply twice. unit is 1024
// for bytes, 1000 for node rates. Saturates instead of wrapping; a
// negative number stays negative.
i64 ParseSizeWord(const char* word, int unit);

// "%5d", "%4dK" or "%4dM" (binary 1: units of 1024, 0: units of 1000);
// "M" only for whole multiples. The text lives in a buffer that the next
// call overwrites.
const char* FormatSizeUnits(u64 count, int binary);

// Largest tables the storage words can describe: 2^30 entries.
constexpr int kMaxHashLog2 = 30;

// Rounds bytes down to a power of two of entries and replaces the table,
// which then starts empty. Too small or too large a size is reported and
// changes nothing; a failed allocation is reported and leaves the table
// with 0 entries, which a later resize replaces by a working table.
void ResizeTransTable(i64 bytes);
void ResizePawnTable(i64 bytes);

// Sizes both tables for the time the next search may take, through the
// "hash" and "hashp" commands. Nothing happens while adaptive_nps is 0.
void RunAdaptiveHashSizing(SearchBlock* block);
