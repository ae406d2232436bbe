/*
 * Defines the shared game state and settings with their start values: White to move at move 1, a
 * draw score of 1, and learning and the draw swindle switched on.
 */
#include "interface/game_state.h"

#include "search/search_block.h"

int side_to_move = kWhite;
int game_move_number = 1;
VariationRecord previous_variation;
char setup_fen[kSetupFenSize];
int prior_search_score;
int final_search_score;
int mate_score_seen;
MoveWord prior_opponent_reply;
int predicted_count;
int output_long;
MoveWord move_text_scratch[kPonderReplySlots];
int ponder_reply_count;
int search_active;
int ponder_active;
int ponder_pick_active;
int analysis_loop_active;
int annotating;
int draw_bias_setting = 1;
int opponent_is_engine;
int learning_enabled = 1;
int draw_swindle_option = 1;
int exit_requested;
