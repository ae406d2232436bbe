/*
 * Supplies the hook table with silent defaults, among them a poll that reports no input.
 */
#include "search/search_hooks.h"

int output_node_threshold = 200000;
char announce_text[kAnnounceTextSize];

namespace {

int NoInputWaits() { return 0; }
void IgnoreInput(int) {}
void PrintNoThinkingLine(SearchBlock*, int, int, int, int, VariationRecord*) {}
void AnnounceNoResult(int, int, int, int, int, u64, u32, const char*) {}

}  // namespace

// The inline wrappers call these pointers without a null test, so each entry needs a function.
SearchHooks search_hooks = {NoInputWaits, IgnoreInput, PrintNoThinkingLine, AnnounceNoResult};
