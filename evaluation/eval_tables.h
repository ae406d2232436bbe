// Fixed tables of the evaluation that are not tunable terms: the material
// imbalance, candidate and storm values, outposts, mobility regions and
// values, passed-pawn scales and the mate-drive tables. Per-side tables are
// [black, white].
#pragma once

#include "position/types.h"

// [major difference + 4][minor difference + 4], both clamped to 0..8;
// white positive.
extern const i32 imbalance_table[9][9];

// [mg/eg][side][absolute rank].
extern const i32 candidate_passer_values[2][2][8];
// [king's side][absolute rank of the enemy pawn].
extern const i32 pawn_storm_table[2][8];

// [side][square]: an outpost bonus when positive; -1 marks the side's a7
// and h7, where a bishop can be shut in.
extern const i32 bishop_outpost_table[2][64];

// Edge squares, the ring inside them, the next ring and the four centre
// squares: knight and bishop mobility regions.
extern const u64 mobility_rings[4];
// Files a+h, b+g, c+f, d+e: rook mobility regions.
extern const u64 rook_mobility_file_groups[4];
constexpr int knight_mobility_base = 16;
constexpr int bishop_mobility_base = 10;
constexpr int kRookMobilitySlots = 48;
// Indexed by the weighted rook mobility count minus one.
extern const i32 rook_mobility_values[kRookMobilitySlots];
constexpr int undeveloped_knight_penalty = 12;

// Indexed by the passed pawn's rank as its own side sees it.
extern const i32 passer_connected_scale[8];
extern const i32 passer_king_scale[8];

// The losing king's square: higher toward the edges and corners.
extern const i32 edge_drive_table[64];
// King, bishop and knight against king: higher toward the corners of the
// bishop's colour (dark: a1's colour).
extern const u8 kbn_dark_corner_table[64];
extern const u8 kbn_light_corner_table[64];
