/*
 * Gives the search's shared control words their storage and starting values, and turns raw storage
 * into a usable block by zeroing it and then marking its mobility caches empty.
 */
#include "search/search_block.h"

#include <new>

#include "evaluation/pieces.h"

// Pointers only, 1 + 8 * 64 = 513 of them, null until a built block is stored.
SearchBlock* search_blocks[kSearchBlockCount];
RootListEntry root_candidates[kMaxRootMoves];
int root_candidate_count;

std::atomic<int> stop_requested{0};
std::atomic<int> stopped_on_time{0};
ExclusiveLineInt time_check_countdown{0};
int current_iteration;
int root_side;
int draw_result_score[2];
int root_score;
int window_low, window_high;
int completed_score;
int output_threshold_passed;
int standout_move;
int probe_men_limit;
int swindle_at_drawn_root;
int root_all_tb;
int time_check_interval = 1000000;
int search_speed = 1000000;
int search_started_at, search_ended_at, turn_started_at;
int pv_change_time;
int best_change_depth;
int next_progress_time;
int last_turn_from_book;

// Overwrites keys alone; old scores may stay, since a slot whose key misses is not used.
void ResetMobilityCaches(SearchBlock* block) {
  for (int s = 0; s < 64; ++s) {
    block->knight_mobility_key[s] = kInvalidMobilityKey;
    block->bishop_mobility_key[0][s] = kInvalidMobilityKey;
    block->rook_mobility_key[0][s] = kInvalidMobilityKey;
    block->rook_mobility_key[1][s] = kInvalidMobilityKey;
  }
}

SearchBlock* ConstructSearchBlock(void* storage) {
  // The empty braces zero the plain members; without them these would keep whatever the storage
  // held. Nothing is allocated here.
  SearchBlock* block = new (storage) SearchBlock{};
  // Zero is a real mobility key (a piece hemmed in by its own men), so
  // every block starts with keys no occupancy produces.
  ResetMobilityCaches(block);
  return block;
}
