// The root of the search, on block 0 at ply 1: the root move list built
// once per search, the loop over its moves for one iteration, the picker
// that hands them out (and enforces the root stop rules), and the
// bookkeeping of a new best move.
#pragma once

struct SearchBlock;

// Results of PickRootMove besides 0 (no move, or the search must stop).
constexpr int kRootPickFull = 1;
constexpr int kRootPickReducible = 8;   // the entry has kRootReducible

// Builds root_candidates for block 0's position: every legal move scored
// by a capture search, the previous best move first, moves that throw a
// tablebase result away removed. Sets standout_move, swindle_at_drawn_root
// and root_all_tb.
void PrepareRootMoves(int wtm);

// One iteration's alpha-beta loop over the root moves with the window
// (alpha, beta); 0 when the search was stopped.
int ExploreRootMoves(SearchBlock* block, int alpha, int beta, int wtm, int depth);

// Puts the next root move into root's ply_move[1] and its list index into
// root's root_candidate_index. searcher is the block that will search it
// (root itself, or a worker's block under root's split lock).
int PickRootMove(SearchBlock* root, SearchBlock* searcher, int wtm);

// A new best root move, whose line is in the block's ply_path[1].
void RecordRootBestMove(SearchBlock* block, int value, int beta);
