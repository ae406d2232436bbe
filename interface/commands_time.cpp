// Time control and search limit commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interface/clock.h"
#include "interface/command.h"
#include "interface/command_handlers.h"
#include "interface/engine_state.h"
#include "interface/format.h"
#include "interface/game_state.h"
#include "interface/messages.h"
#include "interface/input.h"
#include "interface/time_text.h"
#include "position/move_text.h"
#include "search/time_control.h"
#include "search/search_block.h"

namespace {

int Usage(const char* text) {
  std::printf("usage:  %s\n", text);
  std::fflush(stdout);
  return kCommandDone;
}

// Text that does not start with a number reads as 0. The index must be below word_count, which
// each caller checks first.
int Number(int index) { return std::atoi(command_words[index]); }

void LogRemaining(int clock, const char* whose) {
  if (message_log) std::fprintf(message_log, "time remaining: %s (%s).\n", FormatTimeFixed(u32(clock)), whose);
}

void SetBothClocks(int centiseconds, int moves) {
  clock_remaining[kBlack] = clock_remaining[kWhite] = centiseconds;
  moves_until_control[kBlack] = moves_until_control[kWhite] = moves;
}

void ShowPonderState() {
  EmitMessage(kShowGeneral, ponder_allowed ? "pondering enabled.\n" : "pondering disabled.\n");
}

}  // namespace

// Takes moves, a base time in minutes or minutes:seconds, and an increment in seconds. "level 40
// 5:30 2" gives 5 * 60 + 30 = 330 seconds, so period_time is 33000 and clock_increment 200; the
// next period repeats the same moves and time.
int CommandLevel(SearchBlock*) {
  if (word_count < 4) return Usage("level <nmoves> <stime> <inc>");
  period_moves = Number(1);
  const char* base = command_words[2];
  int seconds = std::atoi(base) * 60;
  if (const char* colon = std::strchr(base, ':')) seconds += std::atoi(colon + 1);
  period_time = seconds * 100;
  clock_increment = Number(3) * 100;
  control_kind = period_moves == 0 ? 1 : 0;
  // With no move control the count is set beyond the length of ordinary games; if it ran down to
  // 0, DeductMoveTime would add later_period_time to the clock.
  if (control_kind == 1) period_moves = 1000;
  later_period_moves = period_moves;
  later_period_time = period_time;
  SetBothClocks(period_time, period_moves);
  if (control_kind == 0) {
    EmitMessage(kShowGeneral, "%d moves/%d seconds primary time control\n", period_moves, period_time / 100);
    EmitMessage(kShowGeneral, "%d moves/%d seconds secondary time control\n", later_period_moves,
                later_period_time / 100);
  } else {
    EmitMessage(kShowGeneral, " game/%d seconds primary time control\n", period_time / 100);
  }
  if (clock_increment) EmitMessage(kShowGeneral, "increment %d seconds.\n", clock_increment / 100);
  return kCommandDone;
}

// Console form: [moves|sd] [minutes] [moves|sd] [minutes] [increment].
static int ConsoleTimeControl() {
  // Every time field starts at 30 minutes, held in minutes * 100 until
  // the conversion at the end, so a field no argument sets is 30 minutes.
  constexpr int kThirtyMinutes = 3000;
  // The fields are read by position. "time 40 120 sd 30 5" gives 40 moves in 12000 (120 minutes),
  // then control_kind 2 with 3000 (30 minutes) for the rest, and an increment of 500 centiseconds.
  period_moves = later_period_moves = 60;
  period_time = later_period_time = kThirtyMinutes;
  clock_increment = 0;
  control_kind = 0;
  const bool sudden_death = word_count > 1 && std::strcmp(command_words[1], "sd") == 0;
  if (sudden_death) {
    control_kind = 1;
    period_moves = 1000;
  }
  if (word_count > 2) {
    period_time = Number(2) * 100;
    if (!sudden_death) period_moves = Number(1);
  }
  later_period_moves = period_moves;
  later_period_time = period_time;
  if (word_count > 4) {
    if (std::strcmp(command_words[3], "sd") == 0) {
      // DeductMoveTime turns kind 2 into kind 1 once the first control is reached; the 1000 moves
      // then keep a further one out of reach.
      control_kind = 2;
      later_period_moves = 1000;
    } else {
      later_period_moves = Number(3);
    }
    later_period_time = Number(4) * 100;
  }
  if (word_count > 5) clock_increment = Number(5) * 100;
  SetBothClocks(period_time, period_moves);
  switch (control_kind) {
    case 0:
      EmitMessage(kShowGeneral, "%d moves/%d minutes primary time control\n", period_moves, period_time / 100);
      EmitMessage(kShowGeneral, "%d moves/%d minutes secondary time control\n", later_period_moves,
                  later_period_time / 100);
      break;
    case 1:
      EmitMessage(kShowGeneral, " game/%d minutes primary time control\n", period_time / 100);
      break;
    default:
      EmitMessage(kShowGeneral, "%d moves/%d minutes primary time control\n", period_moves, period_time / 100);
      EmitMessage(kShowGeneral, "game/%d minutes secondary time control\n", later_period_time / 100);
      break;
  }
  if (clock_increment) EmitMessage(kShowGeneral, "increment %d seconds.\n", clock_increment / 100);
  // Until here the fields hold minutes * 100, which is why the messages above divide by 100 to
  // print minutes. The factor 60 makes them centiseconds: 30 minutes goes from 3000 to 180000. The
  // increment was typed in seconds and is in centiseconds already, so it must not be scaled.
  clock_remaining[kBlack] *= 60;
  clock_remaining[kWhite] *= 60;
  period_time *= 60;
  later_period_time *= 60;
  // Has to follow the scaling of period_time: a sixth of 180000 is 30000, or five minutes.
  time_surplus_limit = period_time / 6;
  return kCommandDone;
}

// Under the protocol the same word reports the program's clock, in centiseconds and stored
// unscaled; a bare "time" is ignored there without a usage line.
int CommandTime(SearchBlock*) {
  if (!protocol_mode) return ConsoleTimeControl();
  if (word_count < 2) return kCommandDone;
  clock_remaining[root_side] = Number(1);
  if (target_time >= 100) LogRemaining(clock_remaining[root_side], "Tamrik");
  return kCommandDone;
}

int CommandOtime(SearchBlock*) {
  if (word_count < 2) return Usage("otime <time(unit=.01 secs))>");
  const int opponent = root_side ^ 1;
  clock_remaining[opponent] = Number(1);
  if (target_time >= 100) LogRemaining(clock_remaining[opponent], "opponent");
  if (forfeit_on_flag && protocol_mode && clock_remaining[opponent] <= 0) {
    if (program_colour == kWhite)
      EmitMessage(kShowGeneral, "1-0 {Black ran out of time}\n");
    else
      EmitMessage(kShowGeneral, "0-1 {White ran out of time}\n");
  }
  return kCommandDone;
}

// Takes whole seconds for both clocks, hence the factor 100, where "otime" and the protocol's
// "time" take centiseconds.
int CommandTimeleft(SearchBlock*) {
  if (word_count < 3) return Usage("timeleft <wtime> <btime>");
  clock_remaining[kWhite] = Number(1) * 100;
  clock_remaining[kBlack] = Number(2) * 100;
  LogRemaining(clock_remaining[root_side], "Tamrik");
  LogRemaining(clock_remaining[root_side ^ 1], "opponent");
  return kCommandDone;
}

// Changes only where the two clocks stand now. The control kind and the period settings stay, so
// the next control reached still adds the old later_period_time.
int CommandSettc(SearchBlock*) {
  if (word_count < 5) return Usage("settc <wmoves> <wtime> <bmoves> <btime>");
  moves_until_control[kWhite] = Number(1);
  // The factor 6000 treats the converted number as minutes: a result of 90 becomes 540000
  // centiseconds, an hour and a half. "operator" uses the same conversion with 100 and so works in
  // seconds.
  clock_remaining[kWhite] = TimeTextToSeconds(command_words[2]) * 6000;
  moves_until_control[kBlack] = Number(3);
  clock_remaining[kBlack] = TimeTextToSeconds(command_words[4]) * 6000;
  EmitMessage(kShowGeneral, "time remaining: %s (white).\n", FormatTimeFixed(u32(clock_remaining[kWhite])));
  EmitMessage(kShowGeneral, "time remaining: %s (black).\n", FormatTimeFixed(u32(clock_remaining[kBlack])));
  if (control_kind == 1) {
    EmitMessage(kShowGeneral, "Sudden-death time control in effect\n");
  } else {
    EmitMessage(kShowGeneral, "%d moves to next time control (white)\n", moves_until_control[kWhite]);
    EmitMessage(kShowGeneral, "%d moves to next time control (black)\n", moves_until_control[kBlack]);
  }
  return kCommandDone;
}

int CommandClock(SearchBlock*) {
  static const char* const names[2] = {"black", "white"};
  for (int side : {kWhite, kBlack}) {
    EmitMessage(kShowGeneral, "time remaining (%s): %s", names[side], FormatHoursMinutesSeconds(clock_remaining[side]));
    if (control_kind != 1) EmitMessage(kShowGeneral, "  (%d more moves)", moves_until_control[side]);
    std::printf("\n");
    std::fflush(stdout);
  }
  if (control_kind == 1) EmitMessage(kShowGeneral, "Sudden-death time control in effect\n");
  return kCommandDone;
}

int CommandSt(SearchBlock*) {
  if (word_count < 2) return Usage("st <time>");
  // Fractions of a second are accepted: 2.5 becomes 250 centiseconds. The cast drops whatever is
  // left below a hundredth.
  fixed_move_time = int(std::atof(command_words[1]) * 100.0);
  EmitMessage(kShowGeneral, "search time set to %.2f.\n", fixed_move_time / 100.0);
  return kCommandDone;
}

static int SetDepthLimit(const char* usage) {
  if (word_count < 2) return Usage(usage);
  depth_limit = Number(1);
  EmitMessage(kShowGeneral, "search depth set to %d.\n", depth_limit);
  return kCommandDone;
}

int CommandSd(SearchBlock*) { return SetDepthLimit("sd <depth>"); }
int CommandDepth(SearchBlock*) { return SetDepthLimit("depth <n>"); }

int CommandSn(SearchBlock*) {
  if (word_count < 2) return Usage("sn <nodes>");
  node_limit = Number(1);
  EmitMessage(kShowGeneral, "search nodes set to %d.\n", node_limit);
  // A node limit also turns pondering off, without a message; it stays off until "hard" or "ponder
  // on".
  ponder_allowed = 0;
  return kCommandDone;
}

int CommandOperator(SearchBlock*) {
  if (word_count < 2) return Usage("operator <seconds>");
  operator_allowance = TimeTextToSeconds(command_words[1]) * 100;
  EmitMessage(kShowGeneral, "reserving %d seconds per move for operator overhead.\n", operator_allowance / 100);
  return kCommandDone;
}

int CommandSurplus(SearchBlock*) {
  // The argument is in minutes, 6000 centiseconds each. With no argument, or more than one, the
  // current setting is only shown.
  if (word_count == 2) time_surplus_limit = Number(1) * 6000;
  EmitMessage(kShowGeneral, "time surplus set to %s.\n", FormatTimeFixed(u32(time_surplus_limit)));
  return kCommandDone;
}

int CommandTimebook(SearchBlock*) {
  if (word_count < 3) return Usage("timebook <percentage> <move span>");
  // Both values are stored first and checked afterwards, each by itself, and one out of range
  // becomes 0 while the other stays: "timebook 600 10" leaves factor 0 and span 10.
  timebook_factor = Number(1);
  timebook_moves = Number(2);
  if (timebook_factor < 0 || timebook_factor > 500) {
    EmitMessage(kAlwaysShow, "ERROR, factor must be >= 0 and <= 500\n");
    timebook_factor = 0;
  }
  if (timebook_moves < 0 || timebook_moves > 30) {
    EmitMessage(kAlwaysShow, "ERROR, span must be >= 0 and <= 30\n");
    timebook_moves = 0;
  }
  return kCommandDone;
}

int CommandUsage(SearchBlock*) {
  if (word_count < 2) return Usage("usage <percentage>");
  time_usage_pct = Number(1);
  if (time_usage_pct > 50) time_usage_pct = 50;
  if (time_usage_pct < -50) time_usage_pct = -50;
  EmitMessage(kShowGeneral, "time usage up front set to %d percent increase/(-)decrease.\n", time_usage_pct);
  return kCommandDone;
}

int CommandHard(SearchBlock*) {
  ponder_allowed = 1;
  ShowPonderState();
  return kCommandDone;
}

int CommandEasy(SearchBlock*) {
  ponder_allowed = 0;
  ShowPonderState();
  return kCommandDone;
}

int CommandFlag(SearchBlock*) {
  if (word_count < 2) return Usage("flag on|off");
  if (std::strcmp(command_words[1], "on") == 0)
    forfeit_on_flag = 1;
  else if (std::strcmp(command_words[1], "off") == 0)
    forfeit_on_flag = 0;
  EmitMessage(kShowGeneral, forfeit_on_flag ? "end game on time forfeits\n" : "ignore time forfeits\n");
  return kCommandDone;
}

int CommandPonder(SearchBlock* block) {
  if (word_count < 2) return Usage("ponder off|on|<move>");
  if (std::strcmp(command_words[1], "on") == 0) {
    ponder_allowed = 1;
    ShowPonderState();
  } else if (std::strcmp(command_words[1], "off") == 0) {
    ponder_allowed = 0;
    ShowPonderState();
  } else {
    ponder_move = ParseMoveText(block, command_words[1], 0, side_to_move, 0, 0);
    // Empties the previous variation as ForgetPreviousLine does; calling that function here would
    // also clear the ponder_move just set.
    previous_variation.pathl = 0;
    previous_variation.found_at_depth = 0;
  }
  return kCommandDone;
}

// Console clock test: shows the time the next search would get, charges
// the typed time to both clocks, until a negative time or end of input.
int CommandTt(SearchBlock* block) {
  for (;;) {
    ComputeTimeLimit(block, kSearchForMove);
    std::printf("time used? ");
    std::fflush(stdout);
    if (TakeBufferedLine(1, input_line) < 0) return kCommandDone;
    int used = std::atoi(input_line);
    // An empty line also reads as 0 and charges target_time, as if the move had used exactly that.
    if (used == 0) used = target_time;
    DeductMoveTime(used, kBlack);
    DeductMoveTime(used, kWhite);
    std::snprintf(input_line, kInputLineSize, "clock");
    ExecuteCommand(block);
    game_move_number++;
    // Tested only after the charge: DeductMoveTime takes a negative time as 0 but still counts the
    // move and adds the increment, so the closing entry is a full round.
    if (used < 0) return kCommandDone;
  }
}
