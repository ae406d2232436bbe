#include "interface/engine_state.h"
#include "search/search_block.h"

#include <cstring>

char book_dir[kPathSize] = ".";
char log_dir[kPathSize] = ".";
char tablebase_dir[kPathSize] = "./TB";

void SetPathSetting(char* setting, const char* value) {
  std::strncpy(setting, value, kPathSize - 1);
  setting[kPathSize - 1] = 0;
}

const char* const version_text = "23.1 ZW";

int side_to_move = kWhite;
int game_move_number = 1;
VariationRecord previous_variation;
MoveWord ponder_move;
char setup_fen[kSetupFenSize];
int prior_search_score;
int final_search_score;
int mate_score_seen;
MoveWord prior_opponent_reply;
int program_colour;
int game_over;
int game_has_moves;
int predicted_count;
BoardState position_snapshot;
int wait_started_at, move_entry_time;
int own_move_time, opponent_move_time;
int pending_ping, features_sent, new_game_pending;

int protocol_mode;
int force_mode;

int output_long;
MoveWord move_text_scratch[kPonderReplySlots];
int ponder_reply_count;

int search_active;
int ponder_active;
int ponder_pick_active;
int analysis_loop_active;
int annotating;
