/*
 * Defines the opponent, book and chess-server settings with their starting values.
 */
#include "interface/opponent_settings.h"

int engine_elo = 2500, opponent_elo = 2500;
float book_learn_factor = 1.0f, book_frequency_factor = 1.0f, book_score_factor = 0.1f;
int book_shortlist_size = 5;
int kibitz_level;
int server_channel;
char server_channel_name[64];

// The order must follow OpponentList, whose values index this table.
const char* const opponent_list_names[kOpponentListCount] = {"AK", "B", "C", "GM", "IM", "SP"};
// Zero-initialised, so every slot starts out free.
char opponent_lists[kOpponentListCount][kOpponentListSlots][kOpponentNameSize];
char special_player_book[kOpponentListSlots][kPlayerFileSize];
char special_player_personality[kOpponentListSlots][kPlayerFileSize];
