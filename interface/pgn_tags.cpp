/*
 * Holds the game's PGN tag texts in fixed-size buffers, which a reset returns to their starting
 * values.
 */
#include "interface/pgn_tags.h"

#include <cstdio>

#include "interface/startup.h"


char pgn_tag_text[kPgnTagCount][kPgnTagSize];

void ResetPgnTags() {
  // Indexed by PgnTag; Black's empty entry is overwritten below.
  static const char* const kInitial[kPgnTagCount] = {"?", "?", "????.??.??", "?", "unknown", "", "", "", "*"};
  for (int tag = 0; tag < kPgnTagCount; tag++) std::snprintf(pgn_tag_text[tag], kPgnTagSize, "%s", kInitial[tag]);
  // The program's own name tag carries its version.
  std::snprintf(pgn_tag_text[kTagBlack], kPgnTagSize, "Tamrik %s", version_text);
}

namespace {
// Initialising this constant runs the reset at program start, without an explicit call.
[[maybe_unused]] const bool tags_set = (ResetPgnTags(), true);
}  // namespace

// Text beyond 127 characters is cut.
void SetResultTag(const char* result) { std::snprintf(pgn_tag_text[kTagResult], kPgnTagSize, "%s", result); }
