// The slots of the term table. Empty slots stay free so that the numbers
// of personality files keep their meaning.
#include "evaluation/terms.h"

#include "evaluation/weights.h"
#include "interface/game_state.h"
#include "position/board.h"

// The array index is the slot number, so position matters: add a term by replacing one {} in
// place, since inserting a line would renumber all later slots. An empty {} zeroes the entry,
// leaving its label null. Storage points at the live variable, so a write through it changes the
// weight its readers use. Multi-dimensional tables are passed as a flat pointer to their first
// element, with value_count covering all dimensions: slot 33 has 2 * 2 * 8 = 32, slot 31 has 2 * 2
// * 64 = 256. Keep kind and count in step with the variable's declaration.
const EvalTerm eval_term_table[kEvalTermSlots] = {
    /*   0 */ {"search options                       ", kTermHeading, 0, nullptr},
    /*   1 */ {"check extension                      ", kTermInt, 0, &check_extension},
    /*   2 */ {"null-move reduction                  ", kTermInt, 0, &null_move_reduction},
    /*   3 */ {"LMR min distance to frontier         ", kTermInt, 0, &lmr_min_distance},
    /*   4 */ {"LMR reduction                        ", kTermInt, 0, &lmr_reduction},
    /*   5 */ {"prune depth                          ", kTermInt, 0, &prune_depth},
    /*   6 */ {"prune margin                         ", kTermVector, 8, prune_margin},
    // slots 7-9: empty
    {}, {}, {},
    /*  10 */ {"raw piece values                     ", kTermHeading, 0, nullptr},
    /*  11 */ {"pawn value                           ", kTermSidePair, 2, piece_value_pairs[kPawn]},
    /*  12 */ {"knight value                         ", kTermSidePair, 2, piece_value_pairs[kKnight]},
    /*  13 */ {"bishop value                         ", kTermSidePair, 2, piece_value_pairs[kBishop]},
    /*  14 */ {"rook value                           ", kTermSidePair, 2, piece_value_pairs[kRook]},
    /*  15 */ {"queen value                          ", kTermSidePair, 2, piece_value_pairs[kQueen]},
    // slots 16-19: empty
    {}, {}, {}, {},
    /*  20 */ {"miscellaneous scoring values         ", kTermHeading, 0, nullptr},
    /*  21 */ {"bad trade bonus/penalty              ", kTermInt, 0, &bad_trade_bonus},
    /*  22 */ {"wtm bonus                            ", kTermPair, 2, wtm_bonus},
    /*  23 */ {"draw score                           ", kTermInt, 0, &draw_bias_setting},
    // slots 24-29: empty
    {}, {}, {}, {}, {}, {},
    /*  30 */ {"pawn evaluation                      ", kTermHeading, 0, nullptr},
    /*  31 */ {"pawn piece/square table (white)      ", kTermBoardPair, 256, &pawn_square_values[0][0][0]},
    /*  32 */ {"connected passed pawn [rank]         ", kTermPair, 2, connected_passer_values},
    /*  33 */ {"passed pawn [rank]                   ", kTermRankTable, 32, &passed_pawn_values[0][0][0]},
    /*  34 */ {"blockading a passed pawn [rank]      ", kTermRankTable, 32, &passer_blockade_values[0][0][0]},
    /*  35 */ {"pawn duo                             ", kTermPair, 2, pawn_duo_values},
    /*  36 */ {"pawn isolated                        ", kTermPair, 2, pawn_isolated_values},
    /*  37 */ {"pawn weak                            ", kTermPair, 2, pawn_weak_values},
    /*  38 */ {"pawn can promote                     ", kTermInt, 0, &pawn_can_promote},
    /*  39 */ {"outside passed pawn                  ", kTermPair, 2, outside_passer_values},
    /*  40 */ {"hidden passed pawn                   ", kTermPair, 2, hidden_passer_values},
    /*  41 */ {"doubled pawn                         ", kTermPair, 2, doubled_pawn_values},
    // slots 42-49: empty
    {}, {}, {}, {}, {}, {}, {}, {},
    /*  50 */ {"knight scoring                       ", kTermHeading, 0, nullptr},
    /*  51 */ {"knight piece/square table (white)    ", kTermBoardPair, 256, &knight_square_values[0][0][0]},
    /*  52 */ {"knight outpost [square]              ", kTermSideBoards, 128, &knight_outpost_values[0][0]},
    /*  53 */ {"knight king tropism [distance]       ", kTermVector, 8, knight_tropism_values},
    /*  54 */ {"knight mobility                      ", kTermVector, 4, knight_mobility_weights},
    // slots 55-59: empty
    {}, {}, {}, {}, {},
    /*  60 */ {"bishop scoring                       ", kTermHeading, 0, nullptr},
    /*  61 */ {"bishop pair                          ", kTermPair, 2, bishop_pair_values},
    /*  62 */ {"bishop piece/square table (white)    ", kTermBoardPair, 256, &bishop_square_values[0][0][0]},
    /*  63 */ {"bishop king tropism [distance]       ", kTermVector, 8, bishop_tropism_values},
    /*  64 */ {"bishop mobility/square table         ", kTermVector, 4, bishop_mobility_weights},
    /*  65 */ {"bishop with wing pawns               ", kTermPair, 2, bishop_wing_pawn_values},
    /*  66 */ {"bishop trapped                       ", kTermInt, 0, &bishop_trapped_value},
    // slots 67-69: empty
    {}, {}, {},
    /*  70 */ {"rook scoring                         ", kTermHeading, 0, nullptr},
    /*  71 */ {"rook open file                       ", kTermPair, 2, rook_open_file_values},
    /*  72 */ {"rook king tropism [distance]         ", kTermVector, 8, rook_tropism_values},
    /*  73 */ {"rook mobility/square table           ", kTermVector, 4, rook_mobility_weights},
    /*  74 */ {"rook half open file                  ", kTermPair, 2, rook_half_open_file_values},
    /*  75 */ {"rook on 7th                          ", kTermPair, 2, rook_on_7th_values},
    /*  76 */ {"rook behind passed pawn              ", kTermPair, 2, rook_behind_passer_values},
    /*  77 */ {"rook trapped                         ", kTermInt, 0, &rook_trapped_value},
    // slots 78-79: empty
    {}, {},
    /*  80 */ {"queen scoring                        ", kTermHeading, 0, nullptr},
    /*  81 */ {"queen piece/square table (white)     ", kTermBoardPair, 256, &queen_square_values[0][0][0]},
    /*  82 */ {"queen king tropism [distance]        ", kTermVector, 8, queen_tropism_values},
    // slots 83-89: empty
    {}, {}, {}, {}, {}, {}, {},
    /*  90 */ {"king scoring                         ", kTermHeading, 0, nullptr},
    /*  91 */ {"king piece/square normal             ", kTermSideBoards, 128, &king_square_normal[0][0]},
    /*  92 */ {"king piece/square kside pawns        ", kTermSideBoards, 128, &king_square_kside[0][0]},
    /*  93 */ {"king piece/square qside pawns        ", kTermSideBoards, 128, &king_square_qside[0][0]},
    /*  94 */ {"king safety pawn-shield vector       ", kTermVector, 16, shield_curve},
    /*  95 */ {"king safety tropism vector           ", kTermVector, 16, tropism_curve},
    /*  96 */ {"king safe open file [file]           ", kTermVector, 8, king_safe_open_file},
    /*  97 */ {"king safe half-open file [file]      ", kTermVector, 8, king_safe_half_open_file},
    /*  98 */ {"king king tropism (endgame)          ", kTermInt, 0, &king_king_tropism},
    /*  99 */ {"king safety trojan horse threat      ", kTermInt, 0, &trojan_threat_value},
    // slots 100-109: empty
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    /* 110 */ {"development scoring                  ", kTermHeading, 0, nullptr},
    /* 111 */ {"development thematic                 ", kTermInt, 0, &development_thematic},
    /* 112 */ {"development losing castle rights     ", kTermInt, 0, &development_losing_castle},
    /* 113 */ {"development not castled              ", kTermInt, 0, &development_not_castled},
    // slots 114-255: empty
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
};
