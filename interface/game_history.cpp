#include "interface/game_history.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>

#include "interface/game_state.h"
#include "interface/startup.h"
#include "position/board.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "search/search_block.h"

FILE* game_record_file = nullptr;
char game_file_name[kLogNameSize];

void WriteGameHistorySlot(int slot, const char* text) {
  if (!game_record_file || slot < 0) return;
  fseek(game_record_file, long(slot) * long(sizeof(GameHistorySlot)), SEEK_SET);
  fprintf(game_record_file, "%9.9s\n", text);
  // Readers of the same stream seek first; the flush keeps the file on
  // disk current for anyone looking at it while the game goes on.
  fflush(game_record_file);
}

int ReadGameHistorySlot(int slot, char* word, int word_size) {
  if (word_size > 0) word[0] = 0;
  if (!game_record_file || slot < 0 || word_size <= 0) return 0;
  char bytes[sizeof(GameHistorySlot)];
  if (fseek(game_record_file, long(slot) * long(sizeof bytes), SEEK_SET) != 0) return 0;
  const size_t got = fread(bytes, 1, sizeof bytes, game_record_file);
  // Only this slot's bytes are looked at: a blank slot, or the zero bytes
  // of a slot never written, must not hand out the next slot's move.
  size_t i = 0;
  while (i < got && isspace(static_cast<unsigned char>(bytes[i]))) i++;
  int length = 0;
  while (i < got && bytes[i] != 0 && !isspace(static_cast<unsigned char>(bytes[i])) && length < word_size - 1) {
    word[length++] = bytes[i++];
  }
  word[length] = 0;
  return length > 0;
}

// More half-moves than any game the file is kept for.
constexpr int kReplaySlots = 500;

int ReplayGameRecord() {
  if (!game_record_file) return 0;
  SearchBlock* block = search_blocks[0];
  side_to_move = kWhite;
  SetupStartPosition(block);
  for (int slot = 0; slot < kReplaySlots; slot++) {
    char text[kMoveTextSize];
    ReadGameHistorySlot(slot, text, sizeof text);
    if (std::strcmp(text, "pass") != 0) {
      const MoveWord move = ParseMoveText(block, text, 0, side_to_move, 1, 0);
      if (!move) break;
      PlayMoveAtRoot(block, move, side_to_move);
    }
    side_to_move ^= 1;
  }
  return 1;
}

void SetGameFileNames(int number) {
  snprintf(log_file_name, sizeof log_file_name, "%s/log.%03d", log_dir, number);
  snprintf(game_file_name, sizeof game_file_name, "%s/game.%03d", log_dir, number);
}

int OpenGameFiles() {
  SetGameFileNames(NextLogNumber());
  message_log = fopen(log_file_name, "w");
  game_record_file = fopen(game_file_name, "w+");
  return game_record_file != nullptr;
}

void CloseGameFiles() {
  if (message_log) fclose(message_log);
  if (game_record_file) fclose(game_record_file);
  message_log = nullptr;
  game_record_file = nullptr;
}

namespace {

constexpr int kHighestScannedLog = 299;
// A log this short is what an aborted run leaves behind; it is reused.
constexpr long kReusableLogSize = 1300;

bool LogExists(int number) {
  char name[kLogNameSize];
  snprintf(name, sizeof name, "%s/log.%03d", log_dir, number);
  FILE* file = fopen(name, "r");
  if (!file) return false;
  fclose(file);
  return true;
}

bool LogIsReusable(int number) {
  char name[kLogNameSize];
  snprintf(name, sizeof name, "%s/log.%03d", log_dir, number);
  FILE* file = fopen(name, "r+");
  if (!file) return false;
  struct stat info;
  const bool short_log = fstat(fileno(file), &info) == 0 && info.st_size < kReusableLogSize;
  fclose(file);
  return short_log;
}

}  // namespace

int NextLogNumber() {
  if (log_number == 0) {
    int n = 1;
    while (n <= kHighestScannedLog && LogExists(n)) n++;
    if (LogIsReusable(n - 1)) n--;
    log_number = n;
  }
  return log_number++;
}
