// The PGN reader: one item of a PGN file per call, a tag line, a move
// token or (on request) a move suggested inside a comment or variation.
// Move numbers, comments, variations and glyphs are skipped; the common
// tags land in pgn_tag_text (interface/pgn_tags.h); a FEN tag sets the
// position up through "setboard". Book creation, the annotation tool and
// the PGN commands read their files with it, and set each game's start
// position up through SetUpPgnGameStart.
#pragma once

#include <cstdio>

struct SearchBlock;

// Results of NextPgnItem.
constexpr int kPgnEndOfFile = -1;
constexpr int kPgnMoveToken = 0;   // the token is in input_line
constexpr int kPgnTagLine = 1;     // the tag line is in input_line
constexpr int kPgnSuggestion = 2;  // a move found in a comment or variation is in input_line

// Modes of NextPgnItem.
constexpr int kPgnLineNumber = -2;    // returns the number of lines read since the reset
constexpr int kPgnDropLine = -1;      // drops the rest of the current line, then as kPgnMainLine
constexpr int kPgnMainLine = 0;       // tags and main-line move tokens
constexpr int kPgnWithSuggestions = 1;  // also the first move of each comment or variation

constexpr int kPgnLineSize = 4096;   // the line buffer, terminator included
// Longest suggestion taken from a comment or a variation.
constexpr int kPgnSuggestionSize = 64;
// A comment or variation running over this many lines is reported and
// its skipping ends.
constexpr int kPgnSkipLineLimit = 100;

// The number of a "{play N}" comment that directly follows the last move
// token; 0 otherwise. Cleared at every call.
extern int pgn_play_weight;

// file nullptr resets the reader (line counter and state) and returns 0;
// otherwise reads the next item in mode (see above). Results go to
// input_line (commands/command.h).
int NextPgnItem(FILE* file, int mode);

// The game whose header the reader read last: a header begins at a tag
// line that follows move text (or the reset), and the game keeps its FEN
// tag until then. "" when it has none.
const char* PgnGameFen();

// Sets block up at the start of that game: the position of its FEN tag
// with the FEN's side to move, or the initial position with white to move
// when it has none (or when the FEN is refused). The game record starts
// at move 1 and setup_fen holds the start position (empty for the
// initial one). input_line is kept. Returns the number that the FEN gives
// the game's first move, 1 without one.
int SetUpPgnGameStart(SearchBlock* block);
