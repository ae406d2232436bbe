// Fixed squares of castling and en passant, indexed by side [black, white].
#pragma once

#include "position/types.h"

constexpr int king_home_square[2] = {60, 4};           // e8, e1
constexpr int king_castle_target[2] = {62, 6};         // g8, g1
constexpr int queen_castle_target[2] = {58, 2};        // c8, c1
constexpr int king_rook_square[2] = {63, 7};           // h8, h1
constexpr int king_castle_rook_target[2] = {61, 5};    // f8, f1
constexpr int queen_rook_square[2] = {56, 0};          // a8, a1
constexpr int queen_castle_rook_target[2] = {59, 3};   // d8, d1

// Squares that must be empty to castle.
constexpr Bitboard king_side_path[2] = {(1ull << 61) | (1ull << 62), (1ull << 5) | (1ull << 6)};
constexpr Bitboard queen_side_path[2] = {(1ull << 57) | (1ull << 58) | (1ull << 59),
                                         (1ull << 1) | (1ull << 2) | (1ull << 3)};
// Squares the enemy must not attack, in the order they are tested; the
// b-file square of the queen side may be attacked.
constexpr int king_side_transit[2][3] = {{60, 61, 62}, {4, 5, 6}};
constexpr int queen_side_transit[2][3] = {{60, 59, 58}, {4, 3, 2}};

// The pawn taken en passant stands on to + offset; a double step crosses
// to + offset.
constexpr int ep_capture_offset[2] = {+8, -8};

// Castling rights bits of PlyStatus::castle_rights.
constexpr int kKingSideRight = 1;
constexpr int kQueenSideRight = 2;
