// The game position written out as the FEN fields of a "setboard" line,
// and the copy of it that saved games carry as their set-up position.
#pragma once

struct SearchBlock;

// Placement, side to move, castling and en passant of block's ply 0, as
// "setboard" reads them back: "<placement> w KQkq e3". Without any right
// the castling field is written " -" right after the side letter, so the
// letter is followed by two blanks. Cut to size - 1 characters.
void FormatPositionFen(const SearchBlock* block, int side, char* text, int size);

// Stores the position (side_to_move to move) in setup_fen, so that the
// start position of the game and of every take-back is this one.
void StoreSetupFen(const SearchBlock* block);
