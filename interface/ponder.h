// Pondering: while the opponent thinks, the program searches the position
// after the reply it expects; when that reply comes, the running search
// becomes the program's own search.
#pragma once

// "none" while there is no move to ponder on; shown by "hint".
constexpr int kHintTextSize = 512;
extern char hint_text[kHintTextSize];
// Result of the last ponder search.
extern int ponder_score;

// Results of PonderOnPredictedMove.
constexpr int kNoPonderSearch = 0;
constexpr int kPonderBecameRealSearch = 1;   // the predicted reply came and its search ended
constexpr int kPonderSearchEnded = 2;        // it ended before the opponent moved
constexpr int kPonderLineWaits = 3;          // a line that stopped it waits in input_line
// The predicted reply came, then a line that stopped the search (which had
// become the program's own) waits in input_line: the reply is the
// opponent's move, the line runs after it.
constexpr int kPonderHitLineWaits = 4;

// side is the side to move in the game (the opponent). Picks the move to
// ponder on (the kept variation, else the hash table, else a short search)
// and searches the position after it until input stops the search.
int PonderOnPredictedMove(int side);

// 1 when a line on the command source can stop a search: the poll sees
// standard input only in protocol mode or at a terminal, never in batch
// mode, and never a command file's lines.
int SearchInputCanInterrupt();
