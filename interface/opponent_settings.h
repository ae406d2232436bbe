// Settings about the opponent, the book choice and chess-server play, and
// the lists of known opponents that the "name" command consults. The few
// settings that the search reads are in game_state.h, those the book reads
// in book_settings.h.
#pragma once

#include "interface/book_settings.h"

extern int kibitz_level;
extern int server_channel;
// The channel title of "tell" lines; longer titles are cut.
constexpr int kChannelNameLength = 31;
extern char server_channel_name[64];

// The opponent lists, in the order the "list" command names them. Names
// are kept as typed; "name" compares them with the opponent's name in
// lower case, so entries are written in lower case to match.
enum OpponentList : int { kListAK, kListB, kListC, kListGM, kListIM, kListSP, kOpponentListCount };
extern const char* const opponent_list_names[kOpponentListCount];   // "AK", "B", "C", "GM", "IM", "SP"
constexpr int kOpponentListSlots = 128;
constexpr int kOpponentNameSize = 128;
// An empty name is a free slot.
extern char opponent_lists[kOpponentListCount][kOpponentListSlots][kOpponentNameSize];

// Per slot of the SP list: the player's start book and personality file;
// empty when none is attached.
constexpr int kPlayerFileSize = 272;
extern char special_player_book[kOpponentListSlots][kPlayerFileSize];
extern char special_player_personality[kOpponentListSlots][kPlayerFileSize];
