// The game record: one fixed-width text slot per half-move, so that any
// move of the game can be rewritten or read directly. The slots are kept
// in memory and copied into the game-history file, so a file that cannot
// be written loses no move. Also the opening of each game's log and
// game-history file pair.
#pragma once

#include <cstdio>

#include "base/messages.h"

// One half-move: the move text right-aligned in 9 characters, a newline.
// Slot (move number - 1) * 2 + (1 for black) starts at byte slot * 10.
struct GameHistorySlot {
  char text[9];
  char newline;
};
static_assert(sizeof(GameHistorySlot) == 10);
constexpr int kSlotTextWidth = 9;

// The record is kept while a game-history file is open (nullptr before
// start-up opens one).
extern FILE* game_record_file;
extern char game_file_name[kLogNameSize];

// The move number of the record's first slot: 1, unless "mn" renumbered
// the game. Slots count the half-moves of the record, whatever number the
// moves carry.
extern int record_first_move;
// Half-moves a record holds; a slot past them is not kept.
constexpr int kMaxGameHistorySlots = 1 << 16;

// Slot of the half-move that side (1 white, 0 black) plays at move_number.
inline int GameHistorySlotIndex(int move_number, int side) {
  return (move_number - record_first_move) * 2 + (1 - side);
}
// Gives the current move the number move_number; the record's numbering
// moves with it, so the half-moves keep their slots.
void RenumberGame(int move_number);

// Writes text ("%9s\n") into the slot, in memory and in the file; text
// beyond 9 characters is cut so it never reaches the next slot. Nothing
// happens without an open file. A failed write of the file is reported
// once per file; the record in memory is kept all the same.
void WriteGameHistorySlot(int slot, const char* text);
// Copies the slot's word into word (at most word_size - 1 characters) and
// returns 1; returns 0 for a slot not yet written, a negative slot or no
// open file.
int ReadGameHistorySlot(int slot, char* word, int word_size);
// Forgets every slot: the record of a new game-history file starts empty.
void ClearGameRecord();
// Writes every slot of the record into file (the game goes on in a new
// game-history file, named game_file_name); 1 when all of it was written,
// else the failure is reported as for a slot.
int CopyGameRecordTo(FILE* file);

// Replays the game-history file on block 0 from the start position: one
// slot per half-move, "pass" only hands the move to the other side, and
// the first text that is no legal move ends the replay. 0 without a file.
int ReplayGameRecord();

// Forms log_file_name and game_file_name ("%s/log.%03d", "%s/game.%03d"
// with log_dir) for a file pair number.
void SetGameFileNames(int number);
// Takes the next number, forms both names and opens the log for writing
// (message_log stays nullptr when that fails) and the game-history file
// for update, truncated. Returns 0 when the game-history file cannot be
// created: the caller reports that and ends the process.
int OpenGameFiles();
// Closes both files of the current pair (either may be closed already).
void CloseGameFiles();

// The number of the next log.NNN/game.NNN pair. The first call (log_number
// still 0) looks at log_dir: the first free number from 1, or the last one
// in use when its log is shorter than 1300 bytes.
int NextLogNumber();
// After the log directory changed: moves the next number past the logs
// that the new directory already holds, so that no later pair overwrites
// them. Before the first pair (log_number 0) the first call looks anyway.
void SkipLogNumbersInUse();
