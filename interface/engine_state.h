// The state only the game loop and the commands use: the program's
// colour, the game's end, the ponder move, the move timing of the turn and
// the protocol's pending answers. The state other subsystems read is in
// game_state.h, start-up in startup.h.
#pragma once

#include "position/board.h"

extern MoveWord ponder_move;
extern int program_colour;
extern int game_over;
extern int game_has_moves;
extern BoardState position_snapshot;
extern int wait_started_at, move_entry_time;
extern int own_move_time, opponent_move_time;
extern int pending_ping, features_sent, new_game_pending;

extern int protocol_mode;   // set by "xboard": the interface speaks the protocol
extern int force_mode;      // the program makes no moves of its own
