// Printers of search results: the thinking lines (a principal variation
// as the search finds it), the chess-server and protocol announcements of
// a result, the "." progress report of a running search, and the
// installing of the search's hooks.
#pragma once

#include "search/search_hooks.h"
#include "base/spin_lock.h"
#include "position/types.h"

struct SearchBlock;
struct VariationRecord;

// Each printed variation is printed under output_lock (base/spin_lock.h).
// The kinds of EmitThinkingLine and AnnounceSearchResult, the node count
// before the first line and the last line's text are the search's
// (search/search_hooks.h); start-up installs these printers as its hooks.

// Prints variation (line_moves[1 .. pathl]) with time (centiseconds) and
// value (root side's view; side is the root side, 1 white). A line that
// ended in an exact hash entry is first continued from the table, which
// lengthens the variation in place. The block's position is unchanged on
// return. Nothing is printed before output_threshold_passed is set, but
// announce_text always receives the text.
void EmitThinkingLine(SearchBlock* block, int kind, int side, int time, int value, VariationRecord* variation);

// The kibitz, whisper or tell line of a result for the announcement level
// in kibitz_level, then the protocol "post" line; all on standard output.
// Silent while the search that picks a ponder move runs.
void AnnounceSearchResult(int kind, int side, int depth, int time, int value, u64 nodes, u32 tablebase_hits,
                          const char* text);

// The "." status report: moves left at each ply from first_ply to last_ply
// of block; the root block (first_ply 1) adds the reports of its workers.
// Reads other threads' move lists without locks, so counts may be stale.
void DisplaySearchProgress(SearchBlock* block, int first_ply, int indent, int last_ply);

// Fills search_hooks with the input poll, the answer to input during a
// search and the printers above. Start-up calls it first.
void InstallSearchHooks();
