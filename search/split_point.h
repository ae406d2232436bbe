// The pieces of a split point: the idle loop every thread waits in, the
// split blocks copied from a splitting node, the loop that searches the
// node's moves in one of them, and the merge and cancellation of those
// blocks. Entry points for the searches are in search/threads.h.
#pragma once

struct SearchBlock;

// Waits for work as thread t and searches every block handed to it. With
// awaited set (t's own split point) it returns once that split point has
// no worker left; without, when t is told to quit. Returns 0.
int WorkerIdleLoop(int t, SearchBlock* awaited);

// A free split block for thread t copied from the parent's node, first from
// t's own group; null when every block is taken. Called under
// parallel_lock.
SearchBlock* AcquireSmpBlock(SearchBlock* parent, int t);

// The move loop of the parent's split node, run in the block; the moves
// come from the parent's picker under its split_lock. Returns the best
// value found (alpha when none raised it), or the fail-high value.
int SearchSplitBlock(SearchBlock* block, int alpha, int beta, int value, int wtm, int depth, int ply);

// Folds a finished split block into its parent and frees it. Called under
// parallel_lock and the parent's split_lock.
void MergeWorkerResults(SearchBlock* parent, SearchBlock* child, int value);

// Cancels the block and every split block below it.
void StopBlockTree(SearchBlock* block);

// The number of the calling thread: 0 for the main thread.
int CurrentThreadNumber();
