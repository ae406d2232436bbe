// The game state, the search mode flags and the few settings that the
// search, the evaluation, the book, the position set-up and the tools read.
// The game loop and the commands write them, on thread 0 only.
#pragma once

#include "position/types.h"

struct VariationRecord;

// --- Game state ---------------------------------------------------------
extern int side_to_move;
extern int game_move_number;
// The principal variation kept from the last search (shifted by two plies
// once the moves are played); the next search starts from it.
extern VariationRecord previous_variation;
constexpr int kSetupFenSize = 96;
// The FEN of a set-up start position; empty for the standard array.
extern char setup_fen[kSetupFenSize];
extern int prior_search_score;
// The score of the program's last own search, from its point of view.
extern int final_search_score;
extern int mate_score_seen;
extern MoveWord prior_opponent_reply;
extern int predicted_count;

// --- Search mode flags -----------------------------------------------------
extern int search_active;         // the engine's own move: time stops apply
extern int ponder_active;         // ponder or analysis search: no time stop
extern int ponder_pick_active;    // the short search that picks a move to ponder
extern int analysis_loop_active;
// Set by the annotation tool for its whole run: the search keeps the root
// list the tool prepared.
extern int annotating;
// Set by "end" and "quit": the process ends as soon as the running search
// returns.
extern int exit_requested;

// --- Settings read outside the interface --------------------------------
// Set by the "output" command: 1 writes moves in long algebraic form.
extern int output_long;
// The draw score of the search (a term of the personality table too).
extern int draw_bias_setting;
// 1 plays a drawn root for a swindle when the tablebases say draw.
extern int draw_swindle_option;
extern int opponent_is_engine;
extern int learning_enabled;

// Pondering keeps the opponent's replies in the ponder position here (an
// entry that would leave the king attacked is 0); the move parser takes
// its candidates from them while pondering.
constexpr int kPonderReplySlots = 512;
extern MoveWord move_text_scratch[kPonderReplySlots];
extern int ponder_reply_count;
