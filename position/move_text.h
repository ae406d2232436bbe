// Move text in and out: SAN with the shortest disambiguation (or the long
// form), and the parsers for every spelling a person, an interface or a PGN
// file may use. Every parser generates the legal moves and keeps those the
// text fits, so a text is accepted exactly when it names one legal move.
// They use only the scratch plies 65 and 66 and never change the position.
#pragma once

#include <cstdio>

#include "position/types.h"

struct SearchBlock;

// Work areas hold 128 characters with the terminator; a longer text is not
// a move.
constexpr int kMoveTextSize = 128;

// The SAN of side's move in the position at ply ("null" for 0), with "+" or
// "#"; the long form (Ng1f3, e4xd5) when output_long is positive or the
// move does not fit the position. The text belongs to the calling thread
// and is overwritten by its next call.
const char* MoveToSAN(SearchBlock* block, MoveWord move, int ply, int side);

// The one legal move of side at ply that text names, else 0 (printed as
// "Illegal move: %s" or "Illegal move (ambiguous): %s" unless silent). The
// text is cut in place at its first "!" and its first "?". restricted: the
// candidates are the pondering reply list, taken as legal.
MoveWord ParseMoveText(SearchBlock* block, char* text, int ply, int side, int silent, int restricted);

// The coordinate form e2e4, e7e8q, e7e8=Q; a promotion needs its letter.
MoveWord ParseCoordinateMove(SearchBlock* block, const char* text, int ply, int side, int silent, int restricted);

// The kind of the move that text parses to (silently, unrestricted), 0 for
// none. The text is not changed.
int ParsedMovePieceType(SearchBlock* block, const char* text, int ply, int side);

// A PGN-like token: move numbers ("12.", "12...") are skipped; a game result
// or anything not starting with a letter gives 0, "exit" gives -1, else the
// move the rest names (silently), or 0. The text is changed in place.
i32 ReadMoveToken(SearchBlock* block, char* text, int ply, int side);

// from, to and an upper-case promotion letter: "e7e8Q". Text of the calling thread.
const char* FormatMoveCoordinates(MoveWord move);

// Reads whitespace-separated tokens, skipping leading move-number characters,
// and returns the first move they name for side at ply 0; with one_token the
// result of the first token alone. -1 at "exit" or the end of the file.
i32 ReadMovesFromFile(SearchBlock* block, FILE* file, int side, int one_token);
