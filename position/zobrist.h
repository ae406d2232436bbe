// The Zobrist key table from which position and pawn keys are built.
#pragma once

#include "position/types.h"

// [side][kind][square]. The [side][0] rows and the pawn keys of ranks 1
// and 8 are zero.
extern const u64 piece_keys[2][7][64];
// [side]: that side's king-side right is absent; [side + 2]: its
// queen-side right is absent.
extern const u64 castle_keys[4];
// By en passant square; non-zero only on ranks 3 and 6.
extern const u64 ep_keys[64];
