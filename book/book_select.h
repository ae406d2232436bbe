// Book move selection at the root of a search: the root's successor
// records from the start book and book.bin, screened by marks, results,
// play counts and learned values, weighted, and one of them played (at
// random by weight, by a search among the book moves, or forced by a "!"
// mark); and the opponent's expected book reply.
#pragma once

#include "position/types.h"

struct SearchBlock;

// Selection settings ("book" command and others).
extern int book_marks_accepted;    // status bits a move may carry to be played
extern int book_marks_rejected;
extern int book_choose_randomly;   // 1 random by weight, 0 search among the book moves
extern int book_trigger_count;     // tournament play: fewer games than this search
extern int book_table_display;     // "show book": print the candidate tables
// Set around the search that is restricted to the book moves.
extern int book_search_active;

// What the last probe found, for learning: candidates, book.bin cluster
// offset of the root, record key of the move played.
extern int book_candidate_count;
extern long book_bucket_offset;
extern u64 book_move_key;

// 1 when a book move was chosen: it is the first move of the block's
// ply_path[1]. root_list_ready 0 makes it build the root list first.
int SelectBookMove(SearchBlock* block, int wtm, int root_list_ready);
// With the book move played at ply 1: the reply of side with the most
// games in book.bin, or 0.
MoveWord BookExpectedReply(SearchBlock* block, int side);

// The additive lagged-Fibonacci generator of the random choice.
u32 DrawUniform32();
u64 DrawUniform64();

// Score adjustments by status bits (not used by the selection).
int ApplyBookFlagPenalty(int flags, int score);
int ApplyBookFlagBonus(int flags, int score);
