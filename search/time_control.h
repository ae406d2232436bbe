// Time allocation before a search and the stop test during it. All times
// are centiseconds of the wall clock.
#pragma once

#include "position/types.h"

struct SearchBlock;

// Search kinds of ComputeTimeLimit.
constexpr int kSearchForMove = 1;
constexpr int kSearchPonderPick = 2;   // the short search that picks a move to ponder on
constexpr int kSearchAnnotate = 4;

// The time rule's result for the running search: the time it aims to use
// and the most it may take on the move.
extern int target_time;
extern int move_time_ceiling;

// Sets target_time and move_time_ceiling for a search by root_side from
// the clocks and the time-control settings.
void ComputeTimeLimit(SearchBlock* block, int search_type);
// The same limits without the time line, for the phase before the root
// list is ready (ComputeTimeLimit then sets and shows them again).
void SetTimeLimitQuietly(SearchBlock* block, int search_type);

// 1 when the search must stop now. stop_ok is 1 between root moves, 0
// inside the tree, where some rules wait for the next root move.
int ShouldStopOnTime(SearchBlock* block, int stop_ok);

// Centiseconds of the wall clock since stamp, and between two stamps;
// the clock's 32-bit wrap does not disturb either.
int ElapsedSince(int stamp);
constexpr int TimeBetween(int earlier, int later) { return int(u32(later) - u32(earlier)); }
