// The book-choice settings and the ratings that the book's move selection
// and learning read; the opponent and book-choice commands set them.
#pragma once

extern int engine_elo, opponent_elo;
extern float book_learn_factor, book_frequency_factor, book_score_factor;
extern int book_shortlist_size;
