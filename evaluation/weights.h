// The tunable weights of the evaluation and the few search settings that
// share the term table. Each is a plain global read directly by the code
// that uses it; the term table points at these variables so that the
// personality command can list, set, save and load them.
// Two-value weights are [mg, eg]; board tables are [mg/eg][side][square],
// [side][square] or [mg/eg][side][rank], black first.
#pragma once

// Search settings read by the node search.
extern int check_extension;
extern int null_move_reduction;
extern int lmr_min_distance;
extern int lmr_reduction;
extern int prune_depth;                  // at most kPruneMarginSlots
constexpr int kPruneMarginSlots = 8;
extern int prune_margin[kPruneMarginSlots];

// Miscellaneous.
extern int bad_trade_bonus;              // listed and saved; no term reads it
extern int wtm_bonus[2];

// Pawns.
extern int pawn_square_values[2][2][64];
extern int connected_passer_values[2];
extern int passed_pawn_values[2][2][8];
extern int passer_blockade_values[2][2][8];
extern int pawn_duo_values[2];
extern int pawn_isolated_values[2];
extern int pawn_weak_values[2];
extern int pawn_can_promote;
extern int outside_passer_values[2];
extern int hidden_passer_values[2];
extern int doubled_pawn_values[2];

// Knights.
extern int knight_square_values[2][2][64];
extern int knight_outpost_values[2][64];
extern int knight_tropism_values[8];
extern int knight_mobility_weights[4];

// Bishops.
extern int bishop_pair_values[2];
extern int bishop_square_values[2][2][64];
extern int bishop_tropism_values[8];
extern int bishop_mobility_weights[4];
extern int bishop_wing_pawn_values[2];
extern int bishop_trapped_value;

// Rooks.
extern int rook_open_file_values[2];
extern int rook_tropism_values[8];
extern int rook_mobility_weights[4];
extern int rook_half_open_file_values[2];
extern int rook_on_7th_values[2];
extern int rook_behind_passer_values[2];
extern int rook_trapped_value;

// Queens.
extern int queen_square_values[2][2][64];
extern int queen_tropism_values[8];

// Kings.
extern int king_square_normal[2][64];
extern int king_square_kside[2][64];     // no pawn on files a-d
extern int king_square_qside[2][64];     // no pawn on files e-h
extern int shield_curve[16];
extern int tropism_curve[16];
extern int king_safe_open_file[8];
extern int king_safe_half_open_file[8];
extern int king_king_tropism;
extern int trojan_threat_value;

// Development.
extern int development_thematic;
extern int development_losing_castle;
extern int development_not_castled;
