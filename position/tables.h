// Precomputed board geometry: single-square and file masks, empty-board
// targets and rays, pawn-structure regions, and the magic slider attack
// tables with their lookups. The builders run once at start-up, in the
// order declared; afterwards every table is read-only and shared by all
// threads without locks.
#pragma once

#include "position/types.h"

// Each builder overwrites its tables completely, so running one again is
// harmless. The last three read the tables of the builders before them.
void BuildMagicAttackTables();
void BuildBasicMasks();
void BuildGeometryTables();
void BuildDerivedMasks();

// Tables indexed by square with 65 entries keep entry 64 (no square) empty,
// so that a missing king's square 64 can be looked up without a test.

// ---- Squares, files, ranks and bytes (BuildBasicMasks) ----
extern u64 bit_for_square[65];
extern u64 mask_without_square[65];   // entry 64 is 0: ANDing with it clears a set
extern u64 file_bits[8];
extern u64 rank_bits[8];
extern u8 lowest_bit_in_byte[256];    // 8 for 0
extern u8 highest_bit_in_byte[256];   // 8 for 0
extern u64 rank_neighbours[64];           // empty on ranks 1 and 8
extern u64 pawn_support_neighbours[64];   // adjacent files, ranks r-1..r+1; empty on ranks 1 and 8

constexpr u64 files_a_to_c = 0x0707070707070707ull;
constexpr u64 files_a_to_d = 0x0F0F0F0F0F0F0F0Full;
constexpr u64 files_e_to_h = 0xF0F0F0F0F0F0F0F0ull;
constexpr u64 files_f_to_h = 0xE0E0E0E0E0E0E0E0ull;
// A transposition data word with its value (bits 0-16) and bound (bits
// 59-60) fields cleared.
constexpr u64 trans_scrub_mask = 0xE7FFFFFFFFFE0000ull;

// ---- Empty-board targets and rays (BuildGeometryTables) ----
// [side][square]. A white pawn on rank 1 and a black one on rank 8 keep
// their targets, so the table also answers backwards: the pawns of side s
// attacking q are pawn_capture_targets[s ^ 1][q] & s's pawns.
extern u64 pawn_capture_targets[2][64];
extern u64 knight_targets[64];
extern u64 king_targets[64];
// From the square, itself excluded, to the edge in steps of +1, -1, +8,
// -8, +9, +7, -7, -9.
extern u64 ray_east[65];
extern u64 ray_west[65];
extern u64 ray_north[65];
extern u64 ray_south[65];
extern u64 ray_north_east[65];
extern u64 ray_north_west[65];
extern u64 ray_south_east[65];
extern u64 ray_south_west[65];
extern u64 bishop_empty_targets[64];
extern u64 rook_empty_targets[64];
// [a][b]: the step leading from a to b along a line; 0 when they share no
// line or are equal.
extern i8 line_direction[64][64];
// [a][b]: the squares strictly between a and b on their line; all ones when
// they share no line or are equal, so that "between & occupied == 0" fails.
extern u64 between_mask[64][64];

// ---- Pawn-structure and region masks (BuildDerivedMasks) ----
// "Ahead" is toward rank 8 for white, toward rank 1 for black.
extern u64 passed_pawn_masks[2][64];   // own and adjacent files ahead
extern u64 pawn_attack_span[2][64];    // adjacent-file squares a pawn of the side attacks from, now or later
extern u64 adjacent_file_masks[64];
// [side][file]: files f-1 and f-2 (f+1 and f+2) on the side's 6th and 7th ranks.
extern u64 hidden_passer_left[2][8];
extern u64 hidden_passer_right[2][8];
// [2 x pawn's side + (white to move)][pawn square]: where a king of the other
// side must stand to catch the pawn.
extern u64 derived_square_masks[4][64];
// [own passed-pawn files][enemy pawn files]: 0, 1 or 2 outside passers.
extern u8 outside_passer_table[256][256];
extern u64 ep_neighbours[64];          // rank neighbours of squares on ranks 4 and 5

constexpr u64 not_file_a_mask = 0xFEFEFEFEFEFEFEFEull;
constexpr u64 not_file_h_mask = 0x7F7F7F7F7F7F7F7Full;
constexpr u64 rank_3_mask = 0x0000000000FF0000ull;
constexpr u64 rank_6_mask = 0x0000FF0000000000ull;
constexpr u64 inner_files_mask = 0x7E7E7E7E7E7E7E7Eull;
constexpr u64 inner_board_mask = 0x007E7E7E7E7E7E00ull;
constexpr u64 square_colour_mask = 0xAA55AA55AA55AA55ull;   // the dark squares

// ---- Magic slider tables (BuildMagicAttackTables fills the attack tables;
// the rest is fixed data) ----
extern const u64 bishop_occupancy_mask[64];
extern const u64 rook_occupancy_mask[64];
extern const u64 bishop_multipliers[64];
extern const u64 rook_multipliers[64];
extern const i32 bishop_index_shift[64];
extern const i32 rook_index_shift[64];
extern u64* const bishop_table_slice[64];
extern u64* const rook_table_slice[64];
extern u64 bishop_attack_table[5248];
extern u64 rook_attack_table[102400];

// Attacks found by walking each direction square by square up to the edge
// or the first occupied square (included): the reference the magic tables
// are filled from.
u64 DiagonalAttacksByRayWalk(int square, u64 occupancy);
u64 StraightAttacksByRayWalk(int square, u64 occupancy);

// Slider attacks for the occupancy of both sides: every square up to and
// including the first occupied one in each direction, whatever its colour.
inline u64 BishopAttacks(int square, u64 occupancy) {
  return bishop_table_slice[square][((occupancy & bishop_occupancy_mask[square]) * bishop_multipliers[square]) >>
                                    bishop_index_shift[square]];
}
inline u64 RookAttacks(int square, u64 occupancy) {
  return rook_table_slice[square][((occupancy & rook_occupancy_mask[square]) * rook_multipliers[square]) >>
                                  rook_index_shift[square]];
}
inline u64 QueenAttacks(int square, u64 occupancy) {
  return BishopAttacks(square, occupancy) | RookAttacks(square, occupancy);
}

// The squares strictly between b and a, where a lies from b in the direction
// of step: the ray of that direction from b minus the ray from a - step.
// 0 for a step that is no direction or an a - step off the board.
inline u64 RayMaskBetween(int step, int a, int b) {
  const int inner = a - step;
  if (inner < 0 || inner > 64 || b < 0 || b > 64) return 0;
  switch (step) {
    case 1: return ray_east[b] ^ ray_east[inner];
    case -1: return ray_west[b] ^ ray_west[inner];
    case 8: return ray_north[b] ^ ray_north[inner];
    case -8: return ray_south[b] ^ ray_south[inner];
    case 9: return ray_north_east[b] ^ ray_north_east[inner];
    case 7: return ray_north_west[b] ^ ray_north_west[inner];
    case -7: return ray_south_east[b] ^ ray_south_east[inner];
    case -9: return ray_south_west[b] ^ ray_south_west[inner];
    default: return 0;
  }
}
