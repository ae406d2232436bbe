// Settings about the opponent, the book choice and chess-server play. The
// few that the search reads are in game_state.h, those the book reads in
// book_settings.h.
#pragma once

#include "interface/book_settings.h"

extern int kibitz_level;
extern int server_channel;
extern char server_channel_name[64];
