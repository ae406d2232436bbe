#include "interface/pgn_tags.h"

#include <cstdio>

#include "interface/startup.h"


char pgn_tag_text[kPgnTagCount][kPgnTagSize] = {"?", "?", "????.??.??", "?", "unknown", "", "", "", "*"};

namespace {
// The program's own name tag carries its version.
[[maybe_unused]] const bool black_tag_named = (std::snprintf(pgn_tag_text[kTagBlack], kPgnTagSize, "Tamrik %s", version_text), true);
}  // namespace

void SetResultTag(const char* result) { std::snprintf(pgn_tag_text[kTagResult], kPgnTagSize, "%s", result); }
