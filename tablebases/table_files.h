// Finding and registering the table files: the directory list, the file
// names with their plain and compressed variants, the split parts and the
// length check.
#pragma once

#include "position/types.h"

// Bytes held by the decoders of compressed parts and the decode blocks.
extern int tb_decode_memory;

// Registers every table side found in the directories of the list (names
// separated by ',', ';' or ':'; an empty name is the current directory);
// the first directory that has a part supplies it. Returns the most men
// of any registered table (3 to 6), or 0 when none was found.
int SetUpTablebases(const char* directory_list);
// 1 when at least one part of the side is registered (now or before).
int RegisterTableSide(const char* directory, int table, int side);
// 1 when the part is registered (now or before), 0 when no name opens.
int RegisterTableFile(const char* directory, int table, int side, int part);
// Ends the process with "*** ... corrupted" when a found length does not
// fit the table side.
void CheckTableLength(int table, int side, u64 length, const char* path);
