#include "search/time_control.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "book/book_select.h"
#include "book/learning.h"
#include "interface/clock.h"
#include "base/format.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "search/search_hooks.h"
#include "base/wall_clock.h"
#include "base/spin_lock.h"
#include "search/search_block.h"

int target_time = 100;
int move_time_ceiling;

namespace {

// Sudden death has no move count, so the moves still to play are guessed
// from the pieces left: more pieces, a longer game ahead.
int SuddenDeathMovesToGo(int non_pawn_material) {
  const int n = std::min(non_pawn_material, 63);
  return std::max(18, 17 + n / 4);
}

struct BehindOnTimeRow {
  float ratio;   // the opponent's clock is more than this many times ours
  int divisor;
};
constexpr BehindOnTimeRow kBehindOnTime[] = {{32.0f, 96}, {16.0f, 48}, {8.0f, 24}, {4.0f, 12}, {2.0f, 6}, {1.5f, 3}};

// The operator's time kept back for the given number of moves. It never
// takes more than the pool it is kept from holds: a large allowance must
// not turn the time left into a negative amount, which would stop every
// search at once.
i64 OperatorReserve(i64 allowance, i64 moves, i64 pool) {
  return std::clamp(allowance * std::max<i64>(moves, 0), i64(0), std::max<i64>(pool, 0));
}

int ToInt(i64 value) { return int(std::clamp<i64>(value, INT_MIN, INT_MAX)); }

}  // namespace

namespace {

// The time line's figures besides the two limits.
struct TimeLimitNotes {
  i64 surplus = 0, extra = 0;
};

TimeLimitNotes SetTimeLimits(SearchBlock* block, int search_type, bool report) {
  const i64 clock = clock_remaining[root_side];
  const i64 opponent_clock = clock_remaining[!root_side];
  const i64 allowance = operator_allowance;
  const i64 increment = clock_increment;
  i64 surplus = 0, extra = 0, reserve, target;

  if (control_kind == 1) {
    const BoardState& pos = block->position;
    const int moves_to_go = SuddenDeathMovesToGo(pos.piece_tally[0][0] + pos.piece_tally[1][0]);
    // The move counter of sudden death is a large placeholder, not a count
    // of moves still to play: the allowance is kept for the guessed ones.
    reserve = OperatorReserve(allowance, std::min(moves_until_control[root_side], moves_to_go), clock);
    if (increment == 0) {
      target = clock / (moves_to_go + (ponder_allowed ? 2 : 8));
    } else {
      target = (clock - reserve) / (ponder_allowed ? moves_to_go - 4 : moves_to_go + 2) + increment;
      if (clock <= increment + 499) {
        target = increment;
        if (clock <= increment + 249) target = increment / 2;
      }
      if (clock - target <= 49) target = std::max<i64>(5, clock - 50);
    }
  } else {
    // Typed controls may hold 0 (or fewer) moves; the control is then
    // treated as reached with this move rather than divided by.
    const i64 moves_left = std::max(moves_until_control[root_side], 1);
    const bool later_period = game_move_number > period_moves;
    const i64 period = later_period ? later_period_time : period_time;
    const i64 period_count = std::max(later_period ? later_period_moves : period_moves, 1);
    const i64 average = (period - OperatorReserve(allowance, moves_left, period)) / period_count;
    reserve = OperatorReserve(allowance, moves_left, clock);
    surplus = std::max<i64>(0, clock - reserve - average * moves_left);
    target = (increment * moves_left + clock - reserve) / moves_left;
    target = std::min(target, surplus < time_surplus_limit ? average : 2 * average);
  }

  if (increment > 200 && moves_since_book <= 1) target = i64(target * 1.2);
  if (target <= 0) target = 5;

  i64 ceiling = (clock - reserve) / 4 + target + surplus / 2;
  ceiling = std::min(ceiling, 6 * target);
  ceiling = std::min(ceiling, clock / 2);

  if (time_usage_pct) target = i64((time_usage_pct * 0.01 + 1.0) * target);
  if (timebook_factor && timebook_moves > 0 && moves_since_book < timebook_moves) {
    extra = target * timebook_factor * (timebook_moves + 1 - moves_since_book) / timebook_moves / 100;
    target += extra;
  }

  if (tournament_play != 1 && !opponent_is_engine) {
    for (const BehindOnTimeRow& row : kBehindOnTime) {
      if (float(clock) * row.ratio < float(opponent_clock)) {
        target /= row.divisor;
        if (report)
          EmitMessage(kShowGeneral, "Tamrik is behind %4.1f on time, reducing by 1/%d.\n", row.ratio, row.divisor);
        break;
      }
    }
    if (increment == 0 && opponent_clock > clock && clock <= 2999) {
      target /= 2;
      if (clock <= 1999) target = clock >= 1000 ? target / 2 : 1;
    }
  }

  if (fixed_move_time) target = ceiling = fixed_move_time;
  if (search_type == kSearchPonderPick || book_search_active) {
    target /= 10;
    ceiling = 3 * target;
  }
  if (control_kind == 0 && fixed_move_time == 0) target = std::min<i64>(target, i64(period_time) * 3 / std::max(period_moves, 1));

  target_time = ToInt(target);
  move_time_ceiling = ToInt(ceiling);
  return {surplus, extra};
}

}  // namespace

void SetTimeLimitQuietly(SearchBlock* block, int search_type) { SetTimeLimits(block, search_type, false); }

void ComputeTimeLimit(SearchBlock* block, int search_type) {
  const TimeLimitNotes notes = SetTimeLimits(block, search_type, true);
  const i64 surplus = notes.surplus, extra = notes.extra;
  if (search_type != kSearchPonderPick) {
    if (control_kind == 0)
      EmitMessage(kShowGeneral, "              time surplus %s  ", FormatTimeFixed(u32(ToInt(surplus))));
    else
      EmitMessage(kShowGeneral, "              ");
    EmitMessage(kShowGeneral, "time limit %s", FormatTime(u32(target_time)));
    EmitMessage(kShowGeneral, " (+%s)", FormatTime(u32(ToInt(extra))));
    EmitMessage(kShowGeneral, " (%s)", FormatTime(u32(move_time_ceiling)));
    if (time_usage_pct) EmitMessage(kShowGeneral, "/(%d)", time_usage_pct);
    if (standout_move) EmitMessage(kShowGeneral, " [easy move]");
    EmitMessage(kShowGeneral, "\n");
  }

  if (target_time < 2) {
    target_time = 1;
    time_usage_pct = 0;
  }
}

int ElapsedSince(int stamp) { return TimeBetween(stamp, WallClockCentiseconds()); }

int ShouldStopOnTime(SearchBlock* block, int stop_ok) {
  if (node_limit && block->node_count >= u64(node_limit)) return 1;
  if (root_candidate_count == 1 && current_iteration > 4 && !book_search_active && !annotating && !ponder_active)
    return 1;
  int handed_out = 0;
  for (int i = 0; i < root_candidate_count; ++i)
    if (root_candidates[i].search_flags & kRootHandedOut) ++handed_out;
  // While the first move is still being searched there is no later root
  // move to wait for.
  if (handed_out == 1) stop_ok = 1;
  const i64 elapsed = ElapsedSince(search_started_at);
  // The first iterations (and the building of the root list before them)
  // run to their end, but never past the move's hard limit: a position
  // whose quiescence or first iterations explode still gets its move.
  if (current_iteration <= 2) return !ponder_active && !analysis_loop_active && elapsed > move_time_ceiling;

  if (block->node_count > u64(output_node_threshold) && (verbosity_mask & kShowMoves) && elapsed > next_progress_time) {
    LockSpin(output_lock);
    std::printf(ponder_active ? "               %2i   %s%7s?  " : "               %2i   %s%7s*  ", current_iteration,
                FormatTimeFixed(u32(elapsed)), block->move_number_text);
    if (verbosity_mask & kShowMoveNumbers) {
      std::printf("%d. ", game_move_number);
      if (root_side == kBlack) std::printf("... ");
    }
    std::printf("%s(%snps)             \r", block->current_move_text, FormatCount(u64(search_speed)));
    next_progress_time = int((elapsed / 1500 + 1) * 1500);
    std::fflush(stdout);
    UnlockSpin(output_lock);
  }

  if (ponder_active || analysis_loop_active) return 0;
  const i64 target = target_time;
  if (elapsed > move_time_ceiling) return 1;
  if (standout_move && fixed_move_time == 0 && elapsed >= target * 36 / 100) return 1;
  if (elapsed < target) return 0;
  if (fixed_move_time) return 1;

  const bool first_failed_low = root_candidates[0].search_flags & (kRootFailLow1 | kRootFailLow2 | kRootFailLow3);
  const i64 clock = clock_remaining[root_side];
  if (root_score == window_low && !first_failed_low && handed_out == 1) return 1;
  if (!first_failed_low) {
    if (root_score >= completed_score) return stop_ok;
    if (root_score >= completed_score - 25) return elapsed > 2 * target || clock <= elapsed + 499 ? stop_ok : 0;
    if (root_score >= completed_score - 50) return elapsed > 4 * target || clock <= elapsed + 399 ? stop_ok : 0;
  }
  // The score is dropping: time well beyond the target is worth spending.
  if (elapsed > 8 * target) return 1;
  return clock <= elapsed + 299 ? 1 : 0;
}
