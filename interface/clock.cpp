#include "interface/clock.h"

#include "base/messages.h"
#include "position/types.h"

int period_moves = 60;
int period_time = 180000;
int clock_remaining[2] = {180000, 180000};
int moves_until_control[2] = {60, 60};
int later_period_moves = 30;
int later_period_time = 90000;
int clock_increment;
int control_kind;
int operator_allowance;
int time_surplus_limit;
int fixed_move_time;
int time_usage_pct;
int timebook_factor, timebook_moves;
int tournament_play;
int depth_limit, node_limit;
int only_move;
int epd_stop_after = 99;
MoveWord epd_solution_moves[kMaxSolutionMoves];
int epd_solution_count;
int epd_avoid_mode;
int ponder_allowed = 1;

int forfeit_on_flag;
int protocol_own_clock = kNoProtocolClock, protocol_opponent_clock = kNoProtocolClock;

namespace {
// control_kind values.
constexpr int kControlSuddenDeath = 1;
constexpr int kControlSecondaryGameIn = 2;
// About 2700 hours: far beyond any game, far below the int limit.
constexpr i64 kClockCeiling = 1000000000;
}  // namespace

void DeductMoveTime(int time_used, int side) {
  int& clock = clock_remaining[side];
  if (time_used < 0) time_used = 0;
  // A clock never goes negative through a charge; one that already is
  // (set so by a command) is brought to 0.
  i64 remaining = clock - (time_used < clock ? time_used : clock);
  if (--moves_until_control[side] == 0) {
    if (control_kind == kControlSecondaryGameIn) control_kind = kControlSuddenDeath;
    remaining += later_period_time;
    moves_until_control[side] = later_period_moves;
    EmitMessage(kAlwaysShow, "time control reached (%s)\n", side == kWhite ? "white" : "black");
  }
  remaining += clock_increment;
  // Controls reached move after move keep adding time: the clock is held
  // where no sum of its figures can overflow.
  clock = int(remaining < kClockCeiling ? remaining : kClockCeiling);
}

void ApplyProtocolClocks(int program_side) {
  if (protocol_own_clock != kNoProtocolClock) clock_remaining[program_side] = protocol_own_clock;
  if (protocol_opponent_clock != kNoProtocolClock) clock_remaining[program_side ^ 1] = protocol_opponent_clock;
  ForgetProtocolClocks();
}

void ForgetProtocolClocks() { protocol_own_clock = protocol_opponent_clock = kNoProtocolClock; }
