// Results and draws of the game: the draw claims after a move, the answer
// to the opponent's draw offer, and the result lines of mate and stalemate.
#pragma once

struct SearchBlock;

// After a move, for the side now to move: claims a draw by the fifty-move
// rule, by a position on the board for exactly the third time, or by
// insufficient material, with the texts of the program's own move
// (own_move) or the opponent's. Returns the loop's score: the draw score
// after a fifty-move or repetition claim, score otherwise.
int ClaimDrawsAfterMove(int own_move, int score);
// How often block 0's position occurred before with side to move.
int CountEarlierOccurrences(const SearchBlock* block, int side);
// The opponent's draw offer after the program's search with its score:
// accepts it (1; the game is then over) or declines it (0).
int AnswerDrawOffer(int score);
// The program's search gave no move: the result line of mate or stalemate
// (1; the game is then over), decided from the position; 0 when the side
// to move is neither mated nor stalemated.
int AnnounceGameEndWithoutMove();
// "1-0 {White mates}" or "0-1 {Black mates}" with the Result tag.
void AnnounceMateResult(int winner);
