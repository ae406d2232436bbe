// Start-up, the game state and the search mode flags that the search and
// the tools read, and the reset for a new game.
#pragma once

#include "position/board.h"

struct VariationRecord;

constexpr int kPathSize = 128;
extern char book_dir[kPathSize];
extern char log_dir[kPathSize];
extern char tablebase_dir[kPathSize];

// Copies a path into a path setting, cut so the buffer stays terminated.
void SetPathSetting(char* setting, const char* value);

extern const char* const version_text;   // "23.1 ZW"
constexpr int kMajorVersion = 23;

// Game state, written by thread 0 only.
extern int side_to_move;
extern int game_move_number;
extern VariationRecord previous_variation;
extern MoveWord ponder_move;
constexpr int kSetupFenSize = 96;
extern char setup_fen[kSetupFenSize];
extern int prior_search_score;
extern int final_search_score;
extern int mate_score_seen;
extern MoveWord prior_opponent_reply;
extern int program_colour;
extern int game_over;
extern int game_has_moves;
extern int predicted_count;
extern BoardState position_snapshot;
extern int wait_started_at, move_entry_time;
extern int own_move_time, opponent_move_time;
extern int pending_ping, features_sent, new_game_pending;

// Search mode flags.
extern int protocol_mode;   // set by "xboard": the interface speaks the protocol
extern int force_mode;      // the program makes no moves of its own

extern int search_active;
extern int ponder_active;
extern int ponder_pick_active;
extern int analysis_loop_active;
// Set by the annotation tool for its whole run: the search keeps the root
// list the tool prepared.
extern int annotating;

// Set by the "output" command: 1 writes moves in long algebraic form.
extern int output_long;

// Pondering keeps the opponent's replies in the ponder position here (an
// entry that would leave the king attacked is 0); the move parser takes
// its candidates from them while pondering.
constexpr int kPonderReplySlots = 512;
extern MoveWord move_text_scratch[kPonderReplySlots];
extern int ponder_reply_count;

// One-time initialisation between the two configuration passes.
void InitEngineState();
// Start-up from the command line to the game loop; never returns.
int RunEngine(int argc, char** argv);
// 1: record the settings every new game restores; 0: start a new game.
void StartFreshGame(int save_only);
