// Printers of search results: the thinking lines (a principal variation
// as the search finds it), the chess-server and protocol announcements of
// a result, and the "." progress report of a running search.
#pragma once

#include "search/spin_lock.h"
#include "position/types.h"

struct SearchBlock;
struct VariationRecord;

// No variation is printed before the search has passed this many nodes.
extern int output_node_threshold;
// Column at which variation lines wrap.
extern int output_wrap_width;
// The last variation text, "n/a", or a book text; the game loop hands it
// to the final announcement.
constexpr int kAnnounceTextSize = 1024;
extern char announce_text[kAnnounceTextSize];
// Each printed variation is printed under output_lock (search/spin_lock.h).

// Kinds of EmitThinkingLine and AnnounceSearchResult.
constexpr int kAnnounceMate = 1;
constexpr int kAnnounceSummary = 2;
constexpr int kAnnounceVariation = 3;
constexpr int kAnnounceBook = 4;
constexpr int kThinkingIteration = 5;   // a completed iteration's best line
constexpr int kThinkingFailHigh = 6;    // a new best move while searching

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
