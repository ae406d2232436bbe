// Time control and search limit commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interface/clock.h"
#include "commands/command.h"
#include "commands/command_handlers.h"
#include "interface/engine_state.h"
#include "base/format.h"
#include "interface/game_history.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "interface/input.h"
#include "commands/memory_settings.h"
#include "base/number_argument.h"
#include "commands/time_text.h"
#include "position/move_text.h"
#include "search/time_control.h"
#include "search/search_block.h"

namespace {

// The ranges the time commands accept. A clock holds at most 1000 hours
// (in centiseconds well inside an int, also after an increment or the
// next period's time is added); a period has at most 999 moves, 1000
// meaning sudden death.
constexpr long long kMaxMinutes = 60000;
constexpr long long kMaxSeconds = kMaxMinutes * 60;
// 60000 minutes are 3,600,000 seconds or 360,000,000 centiseconds, about a sixth of what a 32-bit
// int holds.
constexpr long long kMaxClock = kMaxSeconds * 100;
constexpr long long kMaxPeriodMoves = 999;
// Stored as the move count of a sudden-death period. It lies one above kMaxPeriodMoves, so a typed
// period length cannot be mistaken for it.
constexpr long long kSuddenDeathMoves = 1000;
constexpr long long kMaxIncrementSeconds = 3600;
constexpr long long kMaxOperatorSeconds = 3600;
constexpr long long kMaxDepth = 60;
// Kept below 2,147,483,647 because the node limit is narrowed to an int.
constexpr long long kMaxNodes = 2000000000;

// Reads argument index in [low, high]; false (with the message) outside.
bool Argument(int index, long long low, long long high, const char* what, long long* value) {
  // The index is not compared with word_count here; callers test the word count first.
  return ReadNumberInRange(command_words[index], low, high, what, value);
}

// A number held to [low, high], for the settings that clamp.
int Clamped(int index, long long low, long long high) {
  const long long value = ReadNumber(command_words[index]);
  // Clamping comes before the cast, so a number too large for an int ends at the bound instead of
  // being cut to some unrelated value.
  return int(value < low ? low : value > high ? high : value);
}

// A clock as the interface gives it, in centiseconds; held to the range a
// clock can take, with a message when the value lay outside.
int ClockArgument(int index) {
  const long long value = ReadNumber(command_words[index]);
  // Negative clocks are accepted, since a side may have overstepped its time; CommandOtime relies
  // on this when it looks for a clock at or below zero.
  if (value < -kMaxClock || value > kMaxClock) {
    EmitMessage(kAlwaysShow, "ERROR.  clock must be from %lld to %lld; \"%s\" held to the limit.\n", -kMaxClock,
                kMaxClock, command_words[index]);
    return int(value < 0 ? -kMaxClock : kMaxClock);
  }
  return int(value);
}

// A time text in whole units of its last field, within [0, high].
bool TimeTextArgument(int index, long long high, const char* what, long long* value) {
  const long long read = TimeTextToSeconds(command_words[index]);
  if (read > high) {
    EmitMessage(kAlwaysShow, "ERROR.  %s must be from 0 to %lld; \"%s\" refused.\n", what, high,
                command_words[index]);
    return false;
  }
  *value = read;
  // The output is written on success alone, so a refused text leaves the caller's variable unset
  // and the caller has to return at once.
  return true;
}

void LogRemaining(int clock, const char* whose) {
  // Does nothing while no log file is open.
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

// Sets one time control for both sides from moves per period, base time and increment. With "level
// 40 5 12" each side gets 40 moves in 30000 centiseconds and 1200 more per move; with 0 moves the
// whole game is played in the base time.
int CommandLevel(SearchBlock* block) {
  if (word_count < 4) return PrintUsage("level <nmoves> <stime> <inc>");
  // Every number is checked before anything changes: a refused control
  // leaves the one before in force.
  long long moves, minutes, seconds = 0, increment;
  if (!Argument(1, 0, kMaxPeriodMoves, "level moves", &moves)) return kCommandDone;
  const char* base = command_words[2];
  if (!ReadNumberInRange(base, 0, kMaxMinutes, "level minutes", &minutes)) return kCommandDone;
  // The base may be minutes alone or minutes:seconds. "2:30" gives minutes 2 and seconds 30, hence
  // (2 * 60 + 30) * 100 = 15000 centiseconds below. Without a colon the seconds stay 0.
  if (const char* colon = std::strchr(base, ':'))
    if (!ReadNumberInRange(colon + 1, 0, 59, "level seconds", &seconds)) return kCommandDone;
  if (!Argument(3, 0, kMaxIncrementSeconds, "level increment", &increment)) return kCommandDone;
  period_moves = int(moves);
  period_time = int((minutes * 60 + seconds) * 100);
  clock_increment = int(increment * 100);
  // Zero moves per period means sudden death, kind 1. The zero is then replaced by 1000, and this
  // has to happen before the later period and both clocks copy period_moves.
  control_kind = period_moves == 0 ? 1 : 0;
  if (control_kind == 1) period_moves = int(kSuddenDeathMoves);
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
  // Runs after the whole control is stored, so the sizing can work from the new times and not from
  // those of the previous control.
  RunAdaptiveHashSizing(block);
  return kCommandDone;
}

// Console form: [moves|sd] [minutes] [moves|sd] [minutes] [increment].
static int ConsoleTimeControl() {
  // Every time field starts at 30 minutes, held in minutes * 100 until
  // the conversion at the end, so a field no argument sets is 30 minutes.
  // The arguments are all checked before anything changes.
  constexpr int kThirtyMinutes = 3000;
  // The first "sd" counts even without a time after it and then gets the default 30 minutes. The
  // second is looked at only when its minutes follow, which takes more than four words.
  const bool sudden_death = word_count > 1 && std::strcmp(command_words[1], "sd") == 0;
  const bool later_sudden_death = word_count > 4 && std::strcmp(command_words[3], "sd") == 0;
  long long moves = 60, minutes = kThirtyMinutes / 100, later_moves = 0, later_minutes = 0, increment = 0;
  if (word_count > 2) {
    // A first move count is read only together with its minutes; the defaults are 60 moves in 30
    // minutes.
    if (!sudden_death && !Argument(1, 1, kMaxPeriodMoves, "time moves", &moves)) return kCommandDone;
    if (!Argument(2, 0, kMaxMinutes, "time minutes", &minutes)) return kCommandDone;
  }
  if (word_count > 4) {
    if (!later_sudden_death && !Argument(3, 1, kMaxPeriodMoves, "time moves", &later_moves)) return kCommandDone;
    if (!Argument(4, 0, kMaxMinutes, "time minutes", &later_minutes)) return kCommandDone;
  }
  if (word_count > 5 && !Argument(5, 0, kMaxIncrementSeconds, "time increment", &increment)) return kCommandDone;

  // All arguments have passed by now, so the old control can be overwritten. The defaults go in
  // first and the typed fields replace them one by one.
  period_moves = later_period_moves = 60;
  period_time = later_period_time = kThirtyMinutes;
  clock_increment = 0;
  control_kind = 0;
  if (sudden_death) {
    control_kind = 1;
    period_moves = int(kSuddenDeathMoves);
  }
  if (word_count > 2) {
    period_time = int(minutes * 100);
    if (!sudden_death) period_moves = int(moves);
  }
  // The second period starts as a copy of the first, so a command that names one period repeats
  // it. The copy must precede the block below, which overrides it.
  later_period_moves = period_moves;
  later_period_time = period_time;
  if (word_count > 4) {
    if (later_sudden_death) {
      // Kind 2 is a first period with a move count followed by sudden death for the rest of the
      // game.
      control_kind = 2;
      later_period_moves = int(kSuddenDeathMoves);
    } else {
      later_period_moves = int(later_moves);
    }
    later_period_time = int(later_minutes * 100);
  }
  if (word_count > 5) clock_increment = int(increment * 100);
  // The clocks are filled while times are still minutes * 100, and so they need the same
  // conversion as the periods further down.
  SetBothClocks(period_time, period_moves);
  // These messages must come before the conversion: dividing by 100 gives minutes only in the
  // present unit, so 3000 prints as 30.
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
  // Minutes * 100 times 60 makes centiseconds: 30 minutes go from 3000 to 180000. The increment is
  // left out because it was computed in centiseconds from the start.
  clock_remaining[kBlack] *= 60;
  clock_remaining[kWhite] *= 60;
  period_time *= 60;
  later_period_time *= 60;
  // A sixth of the first period, taken after the conversion: 180000 / 6 = 30000 centiseconds,
  // which is five minutes.
  time_surplus_limit = period_time / 6;
  return kCommandDone;
}

// In protocol mode "time" is the program's own clock and "otim" the
// opponent's, whatever colour the last search played: during a search
// (its side is the program's) they are filed at once, otherwise when the
// next search starts.
int CommandTime(SearchBlock*) {
  // The same word has two meanings: outside protocol mode it sets a whole time control, inside it
  // reports one clock in centiseconds.
  if (!protocol_mode) return ConsoleTimeControl();
  if (word_count < 2) return kCommandDone;
  const int clock = ClockArgument(1);
  if (search_active || ponder_active)
    clock_remaining[root_side] = clock;
  else
    protocol_own_clock = clock;
  // Clock lines are logged only when the target time is at least one second, which keeps very fast
  // games from filling the log.
  if (target_time >= 100) LogRemaining(clock, "Tamrik");
  return kCommandDone;
}

int CommandOtime(SearchBlock*) {
  if (word_count < 2) return PrintUsage("otime <time(unit=.01 secs))>");
  const int clock = ClockArgument(1);
  // Mirror image of CommandTime: during a search the side opposite root_side is the opponent,
  // otherwise the value waits in protocol_opponent_clock.
  if (search_active || ponder_active)
    clock_remaining[root_side ^ 1] = clock;
  else
    protocol_opponent_clock = clock;
  if (target_time >= 100) LogRemaining(clock, "opponent");
  // Announces the win on time when the opponent's clock is at or below zero. It prints the result
  // and nothing more: no result tag is set and no game-end value stored here.
  if (forfeit_on_flag && protocol_mode && clock <= 0) {
    if (program_colour == kWhite)
      EmitMessage(kShowGeneral, "1-0 {Black ran out of time}\n");
    else
      EmitMessage(kShowGeneral, "0-1 {White ran out of time}\n");
  }
  return kCommandDone;
}

int CommandTimeleft(SearchBlock*) {
  if (word_count < 3) return PrintUsage("timeleft <wtime> <btime>");
  long long white, black;
  // Whole seconds, negative ones included. Both values are checked before either clock changes,
  // and the largest, 3,600,000, still fits an int after the multiplication by 100.
  if (!Argument(1, -kMaxSeconds, kMaxSeconds, "timeleft seconds", &white)) return kCommandDone;
  if (!Argument(2, -kMaxSeconds, kMaxSeconds, "timeleft seconds", &black)) return kCommandDone;
  clock_remaining[kWhite] = int(white * 100);
  clock_remaining[kBlack] = int(black * 100);
  // The log takes root_side as the program's colour, while the clocks above are set by the colours
  // typed.
  LogRemaining(clock_remaining[root_side], "Tamrik");
  LogRemaining(clock_remaining[root_side ^ 1], "opponent");
  return kCommandDone;
}

int CommandSettc(SearchBlock*) {
  if (word_count < 5) return PrintUsage("settc <wmoves> <wtime> <bmoves> <btime>");
  long long white_moves, white_minutes, black_moves, black_minutes;
  // The range goes up to 1000 here, not 999, so that the sudden-death count can be entered too.
  if (!Argument(1, 0, kSuddenDeathMoves, "settc moves", &white_moves)) return kCommandDone;
  if (!TimeTextArgument(2, kMaxMinutes, "settc minutes", &white_minutes)) return kCommandDone;
  if (!Argument(3, 0, kSuddenDeathMoves, "settc moves", &black_moves)) return kCommandDone;
  if (!TimeTextArgument(4, kMaxMinutes, "settc minutes", &black_minutes)) return kCommandDone;
  moves_until_control[kWhite] = int(white_moves);
  // The text was read in minutes, and one minute is 6000 centiseconds: 90 minutes become 540000.
  // control_kind and the period settings stay as they are; the command corrects the running clocks
  // alone.
  clock_remaining[kWhite] = int(white_minutes * 6000);
  moves_until_control[kBlack] = int(black_moves);
  clock_remaining[kBlack] = int(black_minutes * 6000);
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
  // Indexed by the colour constant, so the order of the names must match the values of kBlack and
  // kWhite.
  static const char* const names[2] = {"black", "white"};
  for (int side : {kWhite, kBlack}) {
    EmitMessage(kShowGeneral, "time remaining (%s): %s", names[side], FormatHoursMinutesSeconds(clock_remaining[side]));
    if (control_kind != 1) EmitMessage(kShowGeneral, "  (%d more moves)", moves_until_control[side]);
    // The line end goes straight to standard output and is flushed, so each side's line appears at
    // once.
    std::printf("\n");
    std::fflush(stdout);
  }
  if (control_kind == 1) EmitMessage(kShowGeneral, "Sudden-death time control in effect\n");
  return kCommandDone;
}

int CommandSt(SearchBlock*) {
  if (word_count < 2) return PrintUsage("st <time>");
  double seconds;
  if (!ReadDecimalInRange(command_words[1], 0, double(kMaxSeconds), "st seconds", &seconds)) return kCommandDone;
  // Stored in centiseconds with any smaller fraction cut off: 2.5 becomes 250. The upper bound of
  // 3,600,000 seconds keeps the product within an int.
  fixed_move_time = int(seconds * 100.0);
  EmitMessage(kShowGeneral, "search time set to %.2f.\n", fixed_move_time / 100.0);
  return kCommandDone;
}

// Shared by "sd" and "depth", which differ only in their usage text. A refused depth leaves the
// old limit in force.
static int SetDepthLimit(const char* usage) {
  if (word_count < 2) return PrintUsage(usage);
  long long depth;
  if (!Argument(1, 0, kMaxDepth, "search depth", &depth)) return kCommandDone;
  depth_limit = int(depth);
  EmitMessage(kShowGeneral, "search depth set to %d.\n", depth_limit);
  return kCommandDone;
}

int CommandSd(SearchBlock*) { return SetDepthLimit("sd <depth>"); }
int CommandDepth(SearchBlock*) { return SetDepthLimit("depth <n>"); }

int CommandSn(SearchBlock*) {
  if (word_count < 2) return PrintUsage("sn <nodes>");
  long long nodes;
  if (!Argument(1, 0, kMaxNodes, "search nodes", &nodes)) return kCommandDone;
  node_limit = int(nodes);
  EmitMessage(kShowGeneral, "search nodes set to %d.\n", node_limit);
  // A node limit also switches pondering off, without a message. It stays off when the limit is
  // later set to 0; "hard" or "ponder on" brings it back.
  ponder_allowed = 0;
  return kCommandDone;
}

int CommandOperator(SearchBlock*) {
  if (word_count < 2) return PrintUsage("operator <seconds>");
  long long seconds;
  if (!TimeTextArgument(1, kMaxOperatorSeconds, "operator seconds", &seconds)) return kCommandDone;
  // Held in centiseconds like the clocks; the message divides by 100 to show seconds again.
  operator_allowance = int(seconds * 100);
  EmitMessage(kShowGeneral, "reserving %d seconds per move for operator overhead.\n", operator_allowance / 100);
  return kCommandDone;
}

int CommandSurplus(SearchBlock*) {
  long long minutes;
  // Without an argument the command just shows the present limit, which ConsoleTimeControl also
  // sets to a sixth of the period.
  if (word_count == 2) {
    if (!Argument(1, 0, kMaxMinutes, "surplus minutes", &minutes)) return kCommandDone;
    time_surplus_limit = int(minutes * 6000);
  }
  EmitMessage(kShowGeneral, "time surplus set to %s.\n", FormatTimeFixed(u32(time_surplus_limit)));
  return kCommandDone;
}

int CommandTimebook(SearchBlock*) {
  if (word_count < 3) return PrintUsage("timebook <percentage> <move span>");
  // The clamp bounds lie one step outside the valid ranges, so a wrong number survives the
  // narrowing to int as a recognisably wrong one. A factor of 2000 becomes 501, fails the test
  // below and ends as 0.
  timebook_factor = Clamped(1, -1, 501);
  timebook_moves = Clamped(2, -1, 31);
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
  if (word_count < 2) return PrintUsage("usage <percentage>");
  // Values beyond 50 percent either way are held to the limit without an error; typing 80 gives
  // 50, and the message shows the value in force.
  time_usage_pct = Clamped(1, -50, 50);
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
  if (word_count < 2) return PrintUsage("flag on|off");
  // Any other word changes nothing, and the message then reports the setting that was already in
  // force.
  if (std::strcmp(command_words[1], "on") == 0)
    forfeit_on_flag = 1;
  else if (std::strcmp(command_words[1], "off") == 0)
    forfeit_on_flag = 0;
  EmitMessage(kShowGeneral, forfeit_on_flag ? "end game on time forfeits\n" : "ignore time forfeits\n");
  return kCommandDone;
}

int CommandPonder(SearchBlock* block) {
  if (word_count < 2) return PrintUsage("ponder off|on|<move>");
  if (std::strcmp(command_words[1], "on") == 0) {
    ponder_allowed = 1;
    ShowPonderState();
  } else if (std::strcmp(command_words[1], "off") == 0) {
    ponder_allowed = 0;
    ShowPonderState();
  } else {
    // A word other than on or off is read as the move to ponder, for the side to move in the game
    // position.
    ponder_move = ParseMoveText(block, command_words[1], 0, side_to_move, 0, 0);
    // The stored variation is emptied along with its depth, because it was found before this move
    // was chosen and need not fit it.
    previous_variation.pathl = 0;
    previous_variation.found_at_depth = 0;
  }
  return kCommandDone;
}

// Console clock test: shows the time the next search would get, charges
// the typed time to both clocks, until a negative time or end of input.
int CommandTt(SearchBlock* block) {
  for (;;) {
    // Computed afresh in each round, so the result reflects the clocks and move number left by the
    // round before.
    ComputeTimeLimit(block, kSearchForMove);
    std::printf("time used? ");
    std::fflush(stdout);
    if (TakeBufferedLine(1, input_line) < 0) return kCommandDone;
    const long long typed = ReadNumber(input_line);
    int used = int(typed < -kMaxClock ? -kMaxClock : typed > kMaxClock ? kMaxClock : typed);
    // Zero stands for using exactly the time that was allotted.
    if (used == 0) used = target_time;
    DeductMoveTime(used, kBlack);
    DeductMoveTime(used, kWhite);
    // The input line is reused to run the "clock" command through the normal dispatcher, which
    // overwrites the typed text; the number has to be read out before this.
    std::snprintf(input_line, kInputLineSize, "clock");
    ExecuteCommand(block);
    // Moves the game on by one, so the next round's time is worked out for the following move.
    RenumberGame(game_move_number + 1);
    // Tested last, so a negative entry is still passed to both deductions, shown and counted as a
    // move before the loop ends.
    if (used < 0) return kCommandDone;
  }
}
