// Split points: a node's offer of its remaining moves to idle threads, the
// split blocks copied for the joining threads, the merge of their results
// and the cancellation of a split whose work a fail high made useless.
#include <algorithm>
#include <cstring>

#include "base/messages.h"
#include "search/split_point.h"
#include "search/threads.h"
#include "search/search_block.h"

namespace {

// Split blocks taken now, among search_blocks[1 .. 64 * thread_limit];
// changed under parallel_lock. Counting them here spares a walk over
// hundreds of blocks at every split.
int blocks_in_use = 0;

// block_warning_count goes on rising past this number; only the messages stop.
constexpr int kShownBlockWarnings = 5;

SearchBlock* FirstFreeBlock(int first, int last) {
  for (int i = first; i <= last; ++i)
    if (!search_blocks[i]->in_use) return search_blocks[i];
  return nullptr;
}

// The parent holds still during the copy: its owner is inside OfferSplitPoint, and no joining
// thread has its slot filled yet.
void CopySplitNode(SearchBlock* block, const SearchBlock* parent) {
  const int p = parent->split_ply;
  block->position = parent->position;
  block->ply_path[p - 1] = parent->ply_path[p - 1];
  block->ply_path[p] = parent->ply_path[p];
  block->next_status[p] = parent->next_status[p];
  block->ply_hash_key[p] = parent->ply_hash_key[p];
  block->ply_pawn_hash_key[p] = parent->ply_pawn_hash_key[p];
  for (int side = 0; side < 2; ++side) {
    // The fill count bounds the copy, so keys beyond it in a reused block are stale and must not
    // be read.
    block->repetition_fill[side] = parent->repetition_fill[side];
    std::memcpy(block->repetition_keys[side], parent->repetition_keys[side],
                sizeof(u64) * size_t(parent->repetition_fill[side]));
  }
  block->probe_move[p] = parent->probe_move[p];
  // One ply beyond the split is included: a split at ply 5 copies entries 1 to 6.
  for (int ply = 1; ply <= p + 1; ++ply) {
    block->ply_status[ply] = parent->ply_status[ply];
    block->ply_move[ply] = parent->ply_move[ply];
    block->ply_in_check[ply] = parent->ply_in_check[ply];
    block->picked_phase[ply] = parent->picked_phase[ply];
  }
  std::memcpy(block->killer_moves + 1, parent->killer_moves + 1, sizeof(KillerPair) * (kMaxPly - 1));
  block->split_alpha = parent->split_alpha;
  block->split_beta = parent->split_beta;
  block->split_value = parent->split_value;
  block->split_side = parent->split_side;
  block->split_depth = parent->split_depth;
  block->split_ply = parent->split_ply;
  std::memcpy(block->current_move_text, parent->current_move_text, sizeof block->current_move_text);
  std::memcpy(block->move_number_text, parent->move_number_text, sizeof block->move_number_text);
  // The list must end in the block's own buffer; the parent's pointer would lead into memory of
  // another block.
  block->list_end[p] = block->move_buffer;
  // Counters start at zero because MergeWorkerResults adds them to the parent's; copied values
  // would be counted twice.
  std::atomic_ref<u64>(block->node_count).store(0, std::memory_order_relaxed);
  block->cutoff_count = block->first_move_cutoff_count = block->eval_count = 0;
  block->tb_probe_count = block->tb_hit_count = block->check_extension_count = 0;
  block->qcheck_count = block->reduced_count = block->pruned_count = 0;
  block->split_result = 0;
}

}  // namespace

int IndexOfSearchBlock(const SearchBlock* block) {
  for (int i = 0; i < kSearchBlockCount; ++i)
    if (search_blocks[i] == block) return i;
  return -1;
}

SearchBlock* AcquireSmpBlock(SearchBlock* parent, int t) {
  // Block 0 belongs to no group. With 64 blocks to a group, thread 2 looks through 129 to 192.
  SearchBlock* block = FirstFreeBlock(t * kBlocksPerGroup + 1, (t + 1) * kBlocksPerGroup);
  if (!block) {
    ++block_warning_count;
    if (block_warning_count <= kShownBlockWarnings)
      EmitMessage(kShowGeneral, "WARNING.  optimal SMP block cannot be allocated, thread %d\n", t);
    block = FirstFreeBlock(1, kBlocksPerGroup * thread_limit);
    if (!block) {
      if (block_warning_count <= kShownBlockWarnings)
        EmitMessage(kShowGeneral, "ERROR.  no SMP block can be allocated\n");
      return nullptr;
    }
  }
  blocks_used_max = std::max(blocks_used_max, blocks_in_use);
  ++blocks_in_use;
  block->in_use = 1;
  // A reused block may still carry the 1 of an earlier StopBlockTree, and the merge would then
  // drop its new result.
  block->cancelled.store(0, std::memory_order_relaxed);
  for (SearchBlock*& child : block->child_block) child = nullptr;
  CopySplitNode(block, parent);
  return block;
}

// The lock is held from the idle test until the slots are filled, so two splits cannot claim the
// same thread. After a 0 the caller still has the remaining moves to search.
int OfferSplitPoint(SearchBlock* block) {
  LockSpin(parallel_lock);
  bool any_idle = false;
  for (int i = 0; i < thread_limit; ++i) any_idle |= worker_block[i].load(std::memory_order_relaxed) == nullptr;
  // StopSiblings cancels under parallel_lock too. A block that passes here has its children linked
  // before a sibling's fail high can cancel it, so the cancellation reaches them as well.
  if (!any_idle || block->cancelled.load(std::memory_order_relaxed)) {
    UnlockSpin(parallel_lock);
    return 0;
  }

  const int owner = block->owner_thread;
  // With its slot empty the owner counts as idle, so the loop below can give it a block of its own
  // split, which uses up one of the allowed places.
  worker_block[owner].store(nullptr, std::memory_order_relaxed);
  block->worker_count.store(0, std::memory_order_relaxed);
  for (SearchBlock*& child : block->child_block) child = nullptr;
  int joined = 0;
  for (int i = 0; i < thread_limit; ++i) {
    // The root's moves are few and large: every idle thread may join there.
    if (joined >= split_worker_limit.load(std::memory_order_relaxed) && block->split_ply != 1) break;
    if (worker_block[i].load(std::memory_order_relaxed) != nullptr) continue;
    SearchBlock* child = AcquireSmpBlock(block, i);
    if (!child) continue;
    block->child_block[i] = child;
    child->owner_thread = i;
    child->parent_block = block;
    block->worker_count.fetch_add(1, std::memory_order_relaxed);
    ++joined;
  }
  // Only a value above this replaces the parent's line: with split_value 20, a child returning 20
  // changes nothing and 21 does.
  block->split_result = block->split_value;

  if (joined == 0) {
    // Restored before the lock goes, or another split could hand this
    // busy thread work through its empty slot.
    worker_block[owner].store(block, std::memory_order_relaxed);
    UnlockSpin(parallel_lock);
    return 0;
  }
  ++split_count;
  // Slots are filled in a second pass, once worker_count and split_result are final, as a worker
  // starts without taking parallel_lock. The release store makes the copied block visible to it,
  // and the notify wakes a thread that has gone from spinning to sleeping.
  for (int i = 0; i < thread_limit; ++i) {
    if (!block->child_block[i]) continue;
    worker_block[i].store(block->child_block[i], std::memory_order_release);
    worker_block[i].notify_one();
  }
  // WorkerIdleLoop takes this lock itself, and a thread that already held it would spin forever.
  UnlockSpin(parallel_lock);
  WorkerIdleLoop(owner, block);
  return 1;
}

void MergeWorkerResults(SearchBlock* parent, SearchBlock* child, int value) {
  const int p = parent->split_ply;
  // A cancelled block's value comes from an unfinished search and is ignored. StopSiblings spares
  // the block that failed high, so that value still gets through.
  if (child->node_count != 0 && !child->cancelled.load(std::memory_order_relaxed) && value > parent->split_result) {
    parent->ply_path[p] = child->ply_path[p];
    parent->split_result = value;
    std::memcpy(parent->killer_moves + 1, child->killer_moves + 1, sizeof(KillerPair) * (kMaxPly - 1));
    parent->split_best_move = child->ply_move[p];
  }
  // Work is counted even when the value was rejected, so the totals include cancelled searches.
  CountNodes(parent, child->node_count);
  parent->cutoff_count += child->cutoff_count;
  parent->first_move_cutoff_count += child->first_move_cutoff_count;
  parent->eval_count += child->eval_count;
  parent->tb_probe_count += child->tb_probe_count;
  parent->tb_hit_count += child->tb_hit_count;
  parent->check_extension_count += child->check_extension_count;
  parent->qcheck_count += child->qcheck_count;
  parent->reduced_count += child->reduced_count;
  parent->pruned_count += child->pruned_count;
  // The block can be taken again once parallel_lock is released, so the caller clears the parent's
  // child_block entry before that.
  child->in_use = 0;
  --blocks_in_use;
}

// Raises flags without waiting; the threads still unwind and merge by themselves. Holding each
// split_lock during the descent keeps a merge from freeing a child meanwhile, and parent before
// child is the lock order.
void StopBlockTree(SearchBlock* block) {
  LockSpin(block->split_lock);
  block->cancelled.store(1, std::memory_order_relaxed);
  for (int i = 0; i < thread_limit; ++i)
    if (block->child_block[i]) StopBlockTree(block->child_block[i]);
  UnlockSpin(block->split_lock);
}

// Counts the unbroken run of handed-out moves at the head of the list; a move handed out behind a
// gap does not count.
int CanShareRootWork() {
  int handed_out = 0;
  while (handed_out < root_candidate_count && (root_candidates[handed_out].search_flags & kRootHandedOut)) ++handed_out;
  // A large subtree next in line is better searched by one thread first.
  if (handed_out < root_candidate_count && (root_candidates[handed_out].search_flags & kRootLargeSubtree)) return 0;
  // With completed_score 50, a root_score of 17 is enough. At 16, a list of 30 moves needs 11
  // handed out.
  return root_score >= completed_score - 33 || handed_out > root_candidate_count / 3;
}
