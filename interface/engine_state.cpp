/*
 * Gives the turn and game-state variables their storage; the int ones, modes included, start at 0.
 */
#include "interface/engine_state.h"

MoveWord ponder_move;
int program_colour;
int game_over;
int game_has_moves;
BoardState position_snapshot;
int wait_started_at, move_entry_time;
int own_move_time, opponent_move_time;
int pending_ping, features_sent, new_game_pending;

int protocol_mode;
int force_mode;

