// The PGN tag texts of the current game.
#pragma once

constexpr int kPgnTagCount = 9;
constexpr int kPgnTagSize = 128;
enum PgnTag : int {
  kTagEvent, kTagSite, kTagDate, kTagRound, kTagWhite, kTagWhiteElo, kTagBlack, kTagBlackElo, kTagResult
};
// Event, Site, Date, Round, White, WhiteElo, Black, BlackElo, Result.
extern char pgn_tag_text[kPgnTagCount][kPgnTagSize];

// Puts every tag back to the value it has at start ("?", "unknown", the
// program's own name for Black, "*").
void ResetPgnTags();

// Sets the Result tag ("1-0", "0-1", "1/2-1/2", "*").
void SetResultTag(const char* result);
