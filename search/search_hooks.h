// What the search needs from the program around it while it runs: a
// zero-wait poll for input and the answer to a line that came, the
// thinking lines and the announcements of a result. Start-up fills the
// table; until then every hook does nothing, so a search run without the
// program around it (a unit test, a benchmark) sees no input and prints
// no line. The clocks and settings the search reads are the records of
// interface/clock.h and interface/game_state.h.
#pragma once

#include "base/integers.h"

struct SearchBlock;
struct VariationRecord;

// No variation is printed before the search has passed this many nodes.
extern int output_node_threshold;
// The last variation text, "n/a", or a book text; the game loop hands it
// to the final announcement.
constexpr int kAnnounceTextSize = 1024;
extern char announce_text[kAnnounceTextSize];

// Kinds of the thinking lines and announcements.
constexpr int kAnnounceMate = 1;
constexpr int kAnnounceSummary = 2;
constexpr int kAnnounceVariation = 3;
constexpr int kAnnounceBook = 4;
constexpr int kThinkingIteration = 5;   // a completed iteration's best line
constexpr int kThinkingFailHigh = 6;    // a new best move while searching

struct SearchHooks {
  // 1 when a line of input can be taken without blocking.
  int (*input_waits)();
  // Answers the line that waits; thread 0 calls it from inside the tree
  // (HandleInputInTree holds the locks). ply only sets how deep the "."
  // progress display goes. Never blocks.
  void (*answer_input)(int ply);
  // Prints variation with time (centiseconds) and value (root side's view;
  // side is the root side, 1 white) and keeps its text in announce_text.
  // May lengthen the variation in place from exact hash entries; the
  // block's position is unchanged on return.
  void (*thinking_line)(SearchBlock* block, int kind, int side, int time, int value, VariationRecord* variation);
  // The announcement of a result to a chess server or protocol interface.
  void (*announce_result)(int kind, int side, int depth, int time, int value, u64 nodes, u32 tablebase_hits,
                          const char* text);
};
extern SearchHooks search_hooks;

inline int SearchInputWaits() { return search_hooks.input_waits(); }
inline void AnswerSearchInput(int ply) { search_hooks.answer_input(ply); }
inline void ReportThinkingLine(SearchBlock* block, int kind, int side, int time, int value,
                               VariationRecord* variation) {
  search_hooks.thinking_line(block, kind, side, time, value, variation);
}
inline void ReportSearchResult(int kind, int side, int depth, int time, int value, u64 nodes, u32 tablebase_hits,
                               const char* text) {
  search_hooks.announce_result(kind, side, depth, time, value, nodes, tablebase_hits, text);
}
