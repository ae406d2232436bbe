#include "interface/game_history.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "interface/game_state.h"
#include "interface/startup.h"
#include "position/board.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "search/search_block.h"

FILE* game_record_file = nullptr;
char game_file_name[kLogNameSize];
int record_first_move = 1;

namespace {

// The record itself: the file is a copy of it that may fail to be
// written. A slot of zero bytes was never written.
std::vector<GameHistorySlot> record_slots;
// The current file could not be written and the user has been told.
bool record_write_reported = false;

void ReportRecordWriteFailure(int error) {
  if (record_write_reported) return;
  record_write_reported = true;
  EmitMessage(kAlwaysShow, "ERROR.  cannot write the game-history file %s (%s): the game is kept in memory only.\n",
              game_file_name, std::strerror(error));
}

// Writes one slot's bytes at its place in file; 0 when the file refused.
int WriteSlotToFile(FILE* file, int slot, const GameHistorySlot& bytes) {
  errno = 0;
  if (std::fseek(file, long(slot) * long(sizeof bytes), SEEK_SET) != 0) return 0;
  if (std::fwrite(&bytes, sizeof bytes, 1, file) != 1) return 0;
  // Readers of the same stream seek first; the flush keeps the file on
  // disk current for anyone looking at it while the game goes on, and
  // shows a full disk now rather than at some later write.
  return std::fflush(file) == 0;
}

}  // namespace

void RenumberGame(int move_number) {
  record_first_move += move_number - game_move_number;
  game_move_number = move_number;
}

void WriteGameHistorySlot(int slot, const char* text) {
  if (!game_record_file || slot < 0 || slot >= kMaxGameHistorySlots) return;
  char formatted[sizeof(GameHistorySlot) + 1];
  std::snprintf(formatted, sizeof formatted, "%9.9s\n", text);
  GameHistorySlot bytes;
  std::memcpy(&bytes, formatted, sizeof bytes);
  if (size_t(slot) >= record_slots.size()) record_slots.resize(size_t(slot) + 1, GameHistorySlot{});
  record_slots[size_t(slot)] = bytes;
  if (!WriteSlotToFile(game_record_file, slot, bytes)) {
    const int error = errno ? errno : EIO;
    // The next move tries again: the disk may have room by then.
    std::clearerr(game_record_file);
    ReportRecordWriteFailure(error);
  }
}

int ReadGameHistorySlot(int slot, char* word, int word_size) {
  if (word_size > 0) word[0] = 0;
  if (!game_record_file || slot < 0 || word_size <= 0 || size_t(slot) >= record_slots.size()) return 0;
  const char* bytes = record_slots[size_t(slot)].text;
  const size_t got = sizeof(GameHistorySlot);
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

void ClearGameRecord() {
  record_slots.clear();
  record_write_reported = false;
}

int CopyGameRecordTo(FILE* file) {
  record_write_reported = false;
  for (size_t slot = 0; slot < record_slots.size(); slot++) {
    if (!record_slots[slot].newline) continue;  // never written: a hole, as in the old file
    if (!WriteSlotToFile(file, int(slot), record_slots[slot])) {
      const int error = errno ? errno : EIO;
      std::clearerr(file);
      ReportRecordWriteFailure(error);
      return 0;
    }
  }
  return 1;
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
  ClearGameRecord();
  return game_record_file != nullptr;
}

void CloseGameFiles() {
  if (message_log) fclose(message_log);
  if (game_record_file) fclose(game_record_file);
  message_log = nullptr;
  game_record_file = nullptr;
  ClearGameRecord();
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

void SkipLogNumbersInUse() {
  if (log_number == 0) return;
  while (log_number < INT_MAX && LogExists(log_number)) log_number++;
}

int NextLogNumber() {
  if (log_number == 0) {
    int n = 1;
    while (n <= kHighestScannedLog && LogExists(n)) n++;
    if (LogIsReusable(n - 1)) n--;
    log_number = n;
  }
  return log_number++;
}
