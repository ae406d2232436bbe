// The records every search routine works on: the per-thread and per-split
// point search block, principal variations, killer pairs, the root move
// list, the score scale and the control words the search shares with the
// interface, the book, the tablebase probe and the tools.
#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>

#include "evaluation/pawn_entry.h"
#include "position/board.h"
#include "search/search_constants.h"
#include "base/spin_lock.h"

// A principal variation: line_moves[first ply .. pathl].
struct VariationRecord {
  i32 line_moves[kMaxPly];
  u8 source;           // 0 search, 1 ended by an exact hash entry, 2 by a tablebase result
  u8 pathl;            // ply of the last move; first ply - 1 means no move
  u8 found_at_depth;   // iteration depth that produced the line
};

// Two quiet moves that caused fail highs at a ply.
struct KillerPair {
  i32 newest;
  i32 older;
};

// A quiet move that differs from the newest killer becomes the newest.
inline void UpdateKillers(KillerPair& killers, u32 move) {
  if (IsCaptureOrPromotion(move) || i32(move) == killers.newest) return;
  killers.older = killers.newest;
  killers.newest = i32(move);
}

// Move-picker state of one ply.
struct PickerState {
  i32 phase;           // stage to run at the next call
  i32 pending_count;   // captures still to hand out
  MoveWord* cursor;    // next list entry to look at
};

// Root-list search flags.
constexpr u32 kRootFailLow1 = 0x001, kRootFailLow2 = 0x002, kRootFailLow3 = 0x004;
constexpr u32 kRootFailHigh1 = 0x008, kRootFailHigh2 = 0x010, kRootFailHigh3 = 0x020;
constexpr u32 kRootLargeSubtree = 0x040;
constexpr u32 kRootReducible = 0x080;
constexpr u32 kRootHandedOut = 0x100;

struct RootListEntry {
  u64 subtree_nodes;   // nodes below the move in the current iteration
  i32 move;
  u32 search_flags;
};

// One search thread's record, or one split point's. Blocks are allocated
// aligned and constructed in place; all bytes start at zero. The fields
// keep this order, so the groups below come in several runs; each run
// starts with a marker naming its group. Position: the board and what
// make and unmake keep per ply (written by the position's routines).
// Evaluation: caches and accumulators of the static evaluation. Search
// stack: per-ply state of the line being searched. Counters: statistics
// of the block's search. Split point: the words of a split, which the
// threads working for it change only under split_lock unless marked.
struct SearchBlock {
  // --- position
  BoardState position;
  u64 ply_hash_key[kPlySlots];                // hash_key before the move at each ply
  u64 repetition_keys[2][kRepetitionSlots];   // per side to move: earlier keys of the game and the line
  // --- evaluation
  u64 pawn_occupancy;                         // pawns of both sides, set by the evaluation
  // --- counters
  u64 node_count;                             // one per move made here; see CountNodes
  // --- position
  u64 ply_pawn_hash_key[kPlySlots];           // pawn_hash_key before the move at each ply
  // --- evaluation: mobility cache keys (kInvalidMobilityKey: empty) and the last pawn entry
  u64 knight_mobility_key[64];
  u64 bishop_mobility_key[2][64];
  u64 rook_mobility_key[2][64];
  PawnTableEntry pawn_entry_copy;
  // --- position
  PlyStatus ply_status[kPlySlots];            // en passant, castling, fifty moves per ply
  // --- search stack
  PickerState next_status[kMaxPly];           // move-picker state per ply
  VariationRecord ply_path[kMaxPly];          // [p]: best line found from ply p on
  // --- evaluation: mobility cache values, slot for slot with the keys
  i32 knight_mobility_score[64];
  i32 bishop_mobility_score[64];
  i32 rook_mobility_mg[64];
  i32 rook_mobility_eg[64];
  // --- position
  i32 repetition_fill[2];                     // entries used in repetition_keys per side
  // --- search stack
  i32 ply_move[kMaxPly];                      // move searched at each ply; 0 while a null move is tried
  i32 probe_move[kMaxPly];                    // move of the last hash probe at the ply, 0 = none
  MoveWord* list_end[kMaxPly];                // end of each ply's list; ply p's starts at list_end[p - 1]
  // --- counters
  u32 cutoff_count;                           // fail highs
  u32 first_move_cutoff_count;                // fail highs on the first move searched
  u32 eval_count;                             // static evaluations
  u32 tb_probe_count;                         // tablebase probes
  u32 tb_hit_count;                           // tablebase probes that gave a result
  u32 check_extension_count;                  // moves extended for giving check
  u32 qcheck_count;                           // checks searched by the quiescence search
  u32 reduced_count;                          // late-move reductions
  u32 pruned_count;                           // futility-pruned moves
  // --- search stack
  KillerPair killer_moves[kMaxPly];
  MoveWord move_buffer[kMoveBufferSize];      // the move lists of all plies, one after another
  i32 order_scores[kMaxMovesPerPosition];     // sort keys of the list being ordered, by list index
  u8 ply_in_check[kMaxPly];                   // 1 when the side to move at the ply is in check
  u8 picked_phase[kMaxPly];                   // picker phase of the move searched at the ply (0: null move)
  // --- split point
  i32 split_result;                           // best value found at this split point
  // --- evaluation: accumulators of one evaluation
  i32 king_pressure[2];
  i32 king_danger_flag[2];
  i32 mg_total, eg_total;                     // white-positive sums, blended by the phase
  // --- search stack
  i32 root_candidate_index;                   // root_candidates entry this block searches
  // --- split point, under split_lock but where marked
  SpinLock split_lock;
  i32 owner_thread;                           // thread searching this block (0: the main thread)
  std::atomic<i32> cancelled;                 // without the lock: a sibling's fail high made the work useless
  // --- search stack: the root move this block searches, for the progress line
  char current_move_text[16];                 // its SAN
  char move_number_text[16];                  // "index/count" of it
  // --- split point, under split_lock but where marked
  SearchBlock* child_block[kThreadGroups];    // per thread, its worker block at this split, null when none
  SearchBlock* parent_block;                  // the block this one was copied from
  std::atomic<i32> worker_count;              // without the lock: polled by the thread waiting on the split
  i32 split_alpha, split_beta;                // window at the split point
  i32 split_value;                            // alpha when the split was made
  i32 split_side;                             // side to move at the split point
  i32 split_depth, split_ply;                 // remaining depth and ply of the split point
  i32 split_best_move;                        // best move found at the split point
  std::atomic<i32> in_use;                    // without the lock: read by the root progress line
};

static_assert(std::is_standard_layout_v<SearchBlock> && offsetof(SearchBlock, position) == 0,
              "PositionOf reaches the position through a pointer to the block");

// Other threads read a block's node count (the root progress line adds up
// the blocks in use), so it is written with relaxed atomic stores, which
// cost what plain stores cost, and read the same way by other threads.
inline void CountNodes(SearchBlock* block, u64 nodes = 1) {
  std::atomic_ref<u64>(block->node_count).store(block->node_count + nodes, std::memory_order_relaxed);
}
inline u64 NodesOfBlock(SearchBlock* block) {
  return std::atomic_ref<u64>(block->node_count).load(std::memory_order_relaxed);
}

// Entry 0 is the main thread's root block and the game position; entries
// 64t+1 .. 64t+64 are the split blocks of thread t.
extern SearchBlock* search_blocks[kSearchBlockCount];

// Mobility cache key no occupancy produces; every evaluation mobility slot holding it misses.
constexpr u64 kInvalidMobilityKey = ~u64(0);
// Invalidates the block's mobility caches. Every new block and every
// position set-up needs it.
void ResetMobilityCaches(SearchBlock* block);

// Builds a block in freshly allocated storage: all zero but for the
// mobility cache keys, which start with a value no occupancy produces, so
// that every block, whichever group it belongs to, starts alike.
SearchBlock* ConstructSearchBlock(void* storage);

extern RootListEntry root_candidates[kMaxRootMoves];
extern int root_candidate_count;

// Control words shared by the search threads, the interface and the tools.
// Those that threads read and write without a lock are atomic.
extern std::atomic<int> stop_requested;
extern std::atomic<int> stopped_on_time;
extern ExclusiveLineInt time_check_countdown;
extern int current_iteration;
extern int root_side;
extern int draw_result_score[2];
extern int root_score;
extern int window_low, window_high;
extern int completed_score;
extern int output_threshold_passed;
extern int standout_move;
extern int probe_men_limit;
extern int swindle_at_drawn_root;
extern int root_all_tb;
extern int time_check_interval;
extern int search_speed;
extern int search_started_at, search_ended_at, turn_started_at;
extern int pv_change_time;
extern int best_change_depth;
extern int next_progress_time;
extern int last_turn_from_book;
