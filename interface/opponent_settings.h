// Settings about the opponent, the book choice and chess-server play. The
// few that the search and the book read are in game_state.h.
#pragma once

extern int engine_elo, opponent_elo;
extern float book_learn_factor, book_frequency_factor, book_score_factor;
extern int book_shortlist_size;
extern int kibitz_level;
extern int server_channel;
extern char server_channel_name[64];
