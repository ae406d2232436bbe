// The opponent commands: the opponent's name and the lists of known
// opponents, "computer", the ratings that set the draw score, and the
// playing mode.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "book/book_file.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "commands/command_handlers.h"
#include "base/command_words.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "base/number_argument.h"
#include "interface/opponent_settings.h"
#include "interface/pgn_tags.h"
#include "interface/resign_draw_settings.h"
#include "interface/startup.h"
#include "search/threads.h"

namespace {

// Ratings beyond any real one are typing errors; this bound also keeps the
// difference of two ratings far from the int limits.
constexpr long long kHighestRating = 9999;

// The first slot of the list that holds the name, or -1.
int FindInList(int list, const char* name) {
  // Removal blanks a slot without closing the gap, so the scan has to pass over empty slots
  // instead of stopping at the first. The comparison is exact, including letter case.
  for (int slot = 0; slot < kOpponentListSlots; ++slot)
    if (opponent_lists[list][slot][0] && std::strcmp(opponent_lists[list][slot], name) == 0) return slot;
  return -1;
}

// The two file arrays run parallel to the SP list and share its slot numbers, so other lists must
// not touch them. Without this clearing, a new player in a reused slot would inherit the book and
// personality of the one before.
void ForgetPlayerFiles(int list, int slot) {
  if (list != kListSP) return;
  special_player_book[slot][0] = 0;
  special_player_personality[slot][0] = 0;
}

// The new file is opened before the old one is dropped, so a failed open leaves the current book
// in use. Afterwards both globals hold the same stream, which must therefore be closed just once.
void UsePlayerStarterBook(const char* file, const char* name) {
  FILE* book = std::fopen(file, "rb");
  if (!book) {
    EmitMessage(kAlwaysShow, "Error!  unable to open %s for player %s.\n", file, name);
    return;
  }
  // The one before it goes, with every handle that still points at it.
  DropBookFile(player_starter_book);
  player_starter_book = book;
  starter_book = book;
}

// Only SP entries carry files. Their line is built from five strings, and the label of a file that
// isn't set becomes an empty string.
void ShowList(int list) {
  EmitMessage(kShowGeneral, "%s List:\n", opponent_list_names[list]);
  for (int slot = 0; slot < kOpponentListSlots; ++slot) {
    const char* entry = opponent_lists[list][slot];
    if (!entry[0]) continue;
    if (list != kListSP) {
      EmitMessage(kShowGeneral, "%s\n", entry);
      continue;
    }
    const char* book = special_player_book[slot];
    const char* personality = special_player_personality[slot];
    EmitMessage(kShowGeneral, "%s%s%s%s%s\n", entry, book[0] ? "  book=" : "", book,
                personality[0] ? "  personality=" : "", personality);
  }
}

// "+name": a copy in the first free slot; the slot, or -1 when full.
int AddToList(int list, const char* name) {
  // A duplicate brings only a warning and is still stored in a second slot. RemoveFromList clears
  // one copy per call, so such a name has to be removed twice.
  if (FindInList(list, name) >= 0)
    EmitMessage(kShowGeneral, "Warning: %s is already in %s list.\n", name, opponent_list_names[list]);
  for (int slot = 0; slot < kOpponentListSlots; ++slot) {
    if (opponent_lists[list][slot][0]) continue;
    std::snprintf(opponent_lists[list][slot], kOpponentNameSize, "%s", name);
    ForgetPlayerFiles(list, slot);
    EmitMessage(kShowGeneral, "%s added to %s list.\n", name, opponent_list_names[list]);
    return slot;
  }
  EmitMessage(kShowGeneral, "ERROR!  %s list is full at %d entries\n", opponent_list_names[list], kOpponentListSlots);
  return -1;
}

// A name that isn't in the list is passed over silently. The other entries keep their slot
// numbers, which the SP file arrays depend on.
void RemoveFromList(int list, const char* name) {
  const int slot = FindInList(list, name);
  if (slot < 0) return;
  opponent_lists[list][slot][0] = 0;
  ForgetPlayerFiles(list, slot);
  EmitMessage(kShowGeneral, "%s removed from %s list.\n", name, opponent_list_names[list]);
}

// The file name with the extension appended unless it holds it already.
void WithExtension(char* path, const char* prefix, const char* file, const char* extension) {
  // Only the file part is searched, so a directory name that contains the extension doesn't keep
  // it from being added. With ".bin", "gm" becomes "gm.bin" after the prefix, while "gm.bin" stays
  // as it is.
  std::snprintf(path, kPlayerFileSize, "%s%s%s", prefix, file, std::strstr(file, extension) ? "" : extension);
}

bool Readable(const char* path) {
  FILE* file = std::fopen(path, "r");
  if (!file) return false;
  std::fclose(file);
  return true;
}

// The gap is the engine's rating minus the opponent's. Each upper bound is exclusive: 99 gives 1,
// 100 gives -20, and a stronger opponent gives 20.
int DrawBiasForRatingGap(int gap) {
  if (gap < 0) return 20;
  if (gap < 100) return 1;
  if (gap < 300) return -20;
  if (gap < 500) return -30;
  return -50;
}

// A titled human opponent: a few book moves to choose from, resigning and
// offering draws sooner, accepting draws, no kibitzing, and a resign
// threshold of at most threshold_cap.
void AdjustToTitledPlayer(const char* message, int shortlist, int moves_to_resign, int threshold_cap) {
  // The threshold is only ever lowered here: with a cap of 6, a setting of 9 becomes 6 and a
  // setting of 4 stays.
  EmitMessage(kShowGeneral, "%s", message);
  book_shortlist_size = shortlist;
  resign_moves = moves_to_resign;
  draw_offer_moves = 4;
  draw_accept_enabled = 1;
  kibitz_level = 0;
  if (resign_threshold > threshold_cap) resign_threshold = threshold_cap;
}

}  // namespace

// Writes both player tags and the greeting from the name as typed, then looks up a lower-case copy
// in the opponent lists and adjusts the settings for each list that holds it.
int CommandName(SearchBlock* block) {
  if (word_count < 2) return PrintUsage("name <name>");
  char name[kCommandWordSize];
  std::snprintf(name, sizeof name, "%s", command_words[1]);
  // The opponent is taken to be the side to move.
  const int opponent_tag = side_to_move == kWhite ? kTagWhite : kTagBlack;
  const int own_tag = side_to_move == kWhite ? kTagBlack : kTagWhite;
  std::snprintf(pgn_tag_text[opponent_tag], kPgnTagSize, "%s", name);
  std::snprintf(pgn_tag_text[own_tag], kPgnTagSize, "Tamrik %s", version_text);
  EmitMessage(kShowGeneral, "Tamrik %s vs %s\n", version_text, name);
  // Lowered only after the tag and the message have used the typed spelling; from here on only
  // lower-case list entries can match. The cast is needed because tolower is undefined for
  // negative char values.
  for (char* c = name; *c; ++c) *c = char(std::tolower(static_cast<unsigned char>(*c)));

  // In tournament mode the lists change nothing. Otherwise the tests aren't exclusive and later
  // ones override: a name on both AK and GM ends with kibitz_level 0, and one on both GM and IM
  // gets the IM shortlist of 4 but keeps a threshold of at most 6.
  if (tournament_play != 1) {
    if (FindInList(kListAK, name) >= 0) kibitz_level = 4;
    if (FindInList(kListC, name) >= 0) {
      EmitMessage(kShowGeneral, "playing a computer!\n");
      opponent_is_engine = 1;
      book_shortlist_size = 1;
      time_usage_pct = 0;
    }
    if (FindInList(kListGM, name) >= 0) AdjustToTitledPlayer("playing a GM!\n", 3, 4, 6);
    if (FindInList(kListIM, name) >= 0) AdjustToTitledPlayer("playing an IM!\n", 4, 5, 9);
    const int special = FindInList(kListSP, name);
    if (special >= 0) {
      EmitMessage(kShowGeneral, "playing a special player!\n");
      if (special_player_book[special][0]) UsePlayerStarterBook(special_player_book[special], name);
      if (special_player_personality[special][0]) {
        // The personality is loaded by running a command through input_line, which overwrites the
        // line being handled, so nothing after this may rely on the original words. Coming last,
        // its settings apply on top of those made above.
        std::snprintf(input_line, kInputLineSize, "personality load %s", special_player_personality[special]);
        ExecuteCommand(block);
      }
    }
  }
  if (thread_limit > 1)
    std::printf("tellicsnoalias kibitz Hello from Tamrik v%s! (%d cpus)\n", version_text, thread_limit);
  else
    std::printf("tellicsnoalias kibitz Hello from Tamrik v%s! (%d cpu)\n", version_text, 1);
  std::fflush(stdout);
  return kCommandDone;
}

int CommandList(SearchBlock*) {
  // The file names of the SP list keep their '/': the interpreter's split
  // would cut a path into words.
  ResplitCommandLine(" \t;=");
  // Stays -1 both for an unknown list name and for a missing one, so a single test covers the two
  // usage errors.
  int list = -1;
  for (int i = 0; i < kOpponentListCount && word_count >= 2; ++i)
    if (std::strcmp(command_words[1], opponent_list_names[i]) == 0) list = i;
  if (list < 0) return PrintUsage("list AK|B|C|GM|IM|P|SP +name1 -name2 etc");
  if (word_count == 2) {
    ShowList(list);
    return kCommandDone;
  }
  // The SP slot that the last "+name" filled, for its "book" and
  // "personality" words.
  int player = -1;
  // Words take effect from left to right, and an unreadable file ends the command with the earlier
  // changes kept. In "list SP +x book gm", "+x" fills a slot and makes it the player, then "book"
  // takes "gm" as its file and advances i past it.
  for (int i = 2; i < word_count; ++i) {
    const char* word = command_words[i];
    // Guards the ++i below: "book" or "personality" as the last word has no file to read and falls
    // through to the error message.
    const bool has_file = i + 1 < word_count;
    if (word[0] == '+' && word[1]) {
      // A full list returns -1, so a "book" that follows is reported as an error instead of being
      // written outside the arrays.
      const int slot = AddToList(list, word + 1);
      player = list == kListSP ? slot : -1;
    } else if (word[0] == '-' && word[1]) {
      RemoveFromList(list, word + 1);
      // The removed entry may be the very slot player refers to, so file words need a new "+name"
      // first.
      player = -1;
    } else if (std::strcmp(word, "clear") == 0) {
      for (int slot = 0; slot < kOpponentListSlots; ++slot) {
        opponent_lists[list][slot][0] = 0;
        ForgetPlayerFiles(list, slot);
      }
      player = -1;
    } else if (player >= 0 && has_file && std::strcmp(word, "book") == 0) {
      char path[kPlayerFileSize];
      char directory[kPathSize + 1];
      std::snprintf(directory, sizeof directory, "%s/", book_dir);
      WithExtension(path, directory, command_words[++i], ".bin");
      if (!Readable(path)) {
        EmitMessage(kAlwaysShow, "ERROR  book file %s can not be opened\n", path);
        return kCommandDone;
      }
      // Stored with its directory and extension, because UsePlayerStarterBook later opens the
      // string unchanged.
      std::snprintf(special_player_book[player], kPlayerFileSize, "%s", path);
    } else if (player >= 0 && has_file && std::strcmp(word, "personality") == 0) {
      char path[kPlayerFileSize];
      WithExtension(path, "", command_words[++i], ".tpf");
      if (!Readable(path)) {
        EmitMessage(kAlwaysShow, "ERROR  personality file %s can not be opened\n", path);
        return kCommandDone;
      }
      std::snprintf(special_player_personality[player], kPlayerFileSize, "%s", path);
    } else {
      std::printf("error, name must be preceeded by +/- flag.\n");
      std::fflush(stdout);
    }
  }
  return kCommandDone;
}

// Sets what CommandName sets for a name on the C list, and also the resign and draw settings and
// the starter book, which falls back to the normal one when there is no computer book.
int CommandComputer(SearchBlock*) {
  EmitMessage(kShowGeneral, "playing a computer!\n");
  opponent_is_engine = 1;
  draw_accept_enabled = 1;
  resign_threshold = 10;
  resign_moves = 4;
  book_shortlist_size = 1;
  time_usage_pct = 0;
  starter_book = computer_starter_book ? computer_starter_book : normal_starter_book;
  return kCommandDone;
}

int CommandRating(SearchBlock*) {
  if (word_count < 3) return PrintUsage("rating <Tamrik> <opponent>");
  // Both numbers are read into locals first, so a bad second rating doesn't leave the first one
  // changed.
  long long engine = 0, opponent = 0;
  if (!ReadNumberInRange(command_words[1], 0, kHighestRating, "rating", &engine) ||
      !ReadNumberInRange(command_words[2], 0, kHighestRating, "rating", &opponent))
    return kCommandDone;
  engine_elo = int(engine);
  opponent_elo = int(opponent);
  // Two zeros stand for unknown ratings and get defaults with a gap of 200, which gives a bias of
  // -20 against a human. A single zero is taken as given.
  if (engine_elo == 0 && opponent_elo == 0) {
    engine_elo = 2500;
    opponent_elo = 2300;
  }
  // Against an engine the ratings don't matter. The bias is worked out at this moment and
  // CommandComputer doesn't redo it, so "computer" must come before "rating" to count here.
  draw_bias_setting = opponent_is_engine ? 1 : DrawBiasForRatingGap(engine_elo - opponent_elo);
  if (message_log) {
    std::fprintf(message_log, "Tamrik's rating: %d.\n", engine_elo);
    std::fprintf(message_log, "opponent's rating: %d.\n", opponent_elo);
  }
  return kCommandDone;
}

// Without an argument only the current mode is printed. Tournament mode leaves the book weights
// alone, while normal and match mode set all three.
int CommandMode(SearchBlock*) {
  if (word_count >= 2) {
    const char* mode = command_words[1];
    if (std::strcmp(mode, "tournament") == 0) {
      tournament_play = 1;
      std::printf("use 'settc' command if a game is restarted after Tamrik\n");
      std::printf("has been terminated for any reason.\n");
    } else {
      const bool match = std::strcmp(mode, "match") == 0;
      if (!match && std::strcmp(mode, "normal") != 0) std::printf("usage:  mode normal|tournament|match\n");
      tournament_play = 0;
      book_learn_factor = 1.0f;
      book_frequency_factor = match ? 0.2f : 1.0f;
      book_score_factor = match ? 0.1f : 0.5f;
    }
  }
  // Match mode differs from normal only in the book weights and also clears tournament_play, so it
  // is reported as normal mode.
  std::printf(tournament_play == 1 ? "tournament mode.\n" : "normal mode.\n");
  std::fflush(stdout);
  return kCommandDone;
}
