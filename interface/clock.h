// The game clocks and the time-control and search-limit settings that the
// commands set and the time rule reads. Times are centiseconds.
#pragma once

#include "position/types.h"

extern int period_moves;
extern int period_time;
extern int clock_remaining[2];
extern int moves_until_control[2];
extern int later_period_moves;
extern int later_period_time;
extern int clock_increment;
extern int control_kind;          // 0 moves in time, 1 sudden death, 2 secondary game-in-x
extern int operator_allowance;
extern int time_surplus_limit;
extern int fixed_move_time;
extern int time_usage_pct;
extern int timebook_factor, timebook_moves;
extern int tournament_play;
extern int depth_limit, node_limit;
extern int only_move;
extern int epd_stop_after;
// The test suites' answer to the running position: the solution moves, or
// with epd_avoid_mode the moves to avoid.
constexpr int kMaxSolutionMoves = 12;
extern MoveWord epd_solution_moves[kMaxSolutionMoves];
extern int epd_solution_count;
extern int epd_avoid_mode;
extern int ponder_allowed;

// "flag on": a protocol game ends when the opponent's clock runs out.
extern int forfeit_on_flag;

// The protocol's "time" (the program's own clock) and "otim" (the
// opponent's), kNoProtocolClock when not given since they were last
// applied. They are
// filed by colour only when a search starts, once the program's colour is
// known: before, the last search may have played the other colour.
constexpr int kNoProtocolClock = -2147483647 - 1;
extern int protocol_own_clock, protocol_opponent_clock;
// Files the protocol clocks given since the last search, with the program
// playing program_side.
void ApplyProtocolClocks(int program_side);
// Drops protocol clocks not yet filed (a new game restarts the clocks).
void ForgetProtocolClocks();

// Charges a move's time to side's clock (never below 0), counts the move
// towards the time control, adds the next control's time when it is
// reached ("time control reached (...)") and then the increment.
void DeductMoveTime(int time_used, int side);
