#include "interface/opponent_settings.h"

int engine_elo = 2500, opponent_elo = 2500;
int draw_bias_setting = 1;
int opponent_is_engine;
float book_learn_factor = 1.0f, book_frequency_factor = 1.0f, book_score_factor = 0.1f;
int book_shortlist_size = 5;
int learning_enabled = 1;
int kibitz_level;
int server_channel;
char server_channel_name[64];
int draw_swindle_option = 1;
int book_table_display;
