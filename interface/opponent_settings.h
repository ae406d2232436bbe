// Settings about the opponent, the book choice and chess-server play.
#pragma once

extern int engine_elo, opponent_elo;
extern int draw_bias_setting;
extern int opponent_is_engine;
extern float book_learn_factor, book_frequency_factor, book_score_factor;
extern int book_shortlist_size;
extern int learning_enabled;
extern int kibitz_level;
extern int server_channel;
extern char server_channel_name[64];
extern int draw_swindle_option;
// "show book": the book's statistics table is printed as it chooses.
extern int book_table_display;
