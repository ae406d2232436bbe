// Setting a position up from the words of a FEN line, the plausibility test
// every set-up runs, and the consistency self-test of the game loop with
// the small printers it uses for its diagnosis.
#pragma once

#include "position/board.h"

struct SearchBlock;

// Builds the position and ply-0 status of block from FEN words (placement,
// side to move, castling, en passant; further words are not read). stored
// is 1 when the words come from setup_fen, 0 for a typed or read FEN, which
// also forgets killers, the previous variation and the book distance. Any
// problem is reported and the initial position is set instead; the result
// is then 0, else 1.
int LoadFenPosition(SearchBlock* block, int word_count, const char* const* words, int stored);

// 0 when the position is plausible (men per side, kings, pawn ranks, the
// side not to move not in check), 1 otherwise; every problem is printed.
int CheckPositionLegal(SearchBlock* block);

// Recomputes every derived field of the position and returns when all of
// them agree; otherwise prints the diagnosis and ends the program with
// status 1.
void CheckPositionConsistency(SearchBlock* block, int ply, MoveWord move, const char* caller);

// "<title>  piece=.., from=.., to=.., captured=.., promote=.." (always shown).
void LogMoveFields(const char* title, MoveWord move);

// Two square sets side by side, rank 8 first, each rank h-file to a-file.
void PrintBitboardPair(Bitboard a, Bitboard b);
// One square set, rank 8 first, files a to h.
void PrintBitboardGrid(Bitboard set);
// The squares[i], i < count, whose bit i is set in selector.
Bitboard BitboardFromSquareList(const int* squares, int count, u64 selector);
