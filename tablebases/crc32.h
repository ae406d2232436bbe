// The 32-bit check value of the compressed table files.
#pragma once

#include <cstddef>

#include "position/types.h"

// The running value over length more bytes; start at 0. Not inverted at
// either end, and driven by a table whose entries are the usual reflected
// ones XOR 0x2D02EF8D ("abc" gives 0xCADBBEC2).
u32 UpdateCrc32(const void* bytes, size_t length, u32 value);
