// Finding and registering the table files: the directory list, the file
// names with their plain and compressed variants, the split parts and the
// length check.
#pragma once

#include "position/types.h"

// Bytes held by the decoders of compressed parts and the decode blocks.
extern u64 tb_decode_memory;

// Adds bytes held for decoding to tb_decode_memory.
void CountDecodeMemory(u64 bytes);
// tb_decode_memory in kilobytes, rounded up, as "egtb" reports it.
u64 DecodeMemoryKilobytes();

// Registers every table side found in the directories of the list (names
// separated by ',', ';' or ':'; an empty name is the current directory);
// the first directory that has a sound copy of a part supplies it; a
// damaged file is reported and left out. Returns the most men of any
// registered table (3 to 6), or 0 when none was found.
int SetUpTablebases(const char* directory_list);
// 1 when at least one part of the side is registered (now or before).
int RegisterTableSide(const char* directory, int table, int side);
// 1 when the part is registered (now or before), 0 when no name gives a
// sound table file. Only regular files count; a damaged file is reported
// in one line and passed over for the next name.
int RegisterTableFile(const char* directory, int table, int side, int part);
// 1 when a found length fits the table side; else reports
// "*** ... corrupted" and gives 0.
int CheckTableLength(int table, int side, u64 length, const char* path);
