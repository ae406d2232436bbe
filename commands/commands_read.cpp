// "read" and "reada": a game from a PGN file or the console played into
// the current game, each move recorded in the game-history file.
#include <cstdio>
#include <cstring>

#include "book/learning.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "commands/command_handlers.h"
#include "commands/commands_position.h"
#include "interface/game_history.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "position/board.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "search/search_block.h"
#include "tools/pgn_reader.h"

namespace {

// A move of the game read: recorded, played and charged like a game move.
void PlayReadMove(SearchBlock* block, MoveWord move, bool from_file) {
  const char* san = MoveToSAN(block, move, 0, side_to_move);
  if (from_file) {
    std::printf("%s ", san);
    if (side_to_move == kBlack && game_move_number % 8 == 0) std::printf("\n");
  }
  WriteGameHistorySlot(GameHistorySlotIndex(game_move_number, side_to_move), san);
  PlayMoveAtRoot(block, move, side_to_move);
  DeductMoveTime(0, side_to_move);
  if (side_to_move == kBlack) game_move_number++;
  side_to_move ^= 1;
}

// Plays the move items of source; false once the token "exit" came.
// With games true, each game after a header starts from its own position
// (its FEN, else the initial one); the first one only when from_start or
// when it has a FEN, so that "reada" goes on with the current game.
bool PlayItems(SearchBlock* block, FILE* source, bool from_file, bool games, bool from_start) {
  bool header = false;
  for (;;) {
    const int item = NextPgnItem(source, kPgnMainLine);
    if (item == kPgnEndOfFile) return true;
    if (item == kPgnTagLine) header = true;
    if (item != kPgnMoveToken) continue;
    if (games && header) {
      if (from_start || PgnGameFen()[0]) {
        // A set-up game goes on with the move number of its FEN.
        const int first_move = SetUpPgnGameStart(block);
        if (first_move > 1) RenumberGame(first_move);
      }
      from_start = true;
    }
    header = false;
    const i32 move = ReadMoveToken(block, input_line, 0, side_to_move);
    if (move < 0) return false;
    if (move > 0) {
      PlayReadMove(block, MoveWord(move), from_file);
    } else if (!from_file) {
      std::printf("illegal move.\n");
    }
  }
}

// The console form takes its lines through the program's input buffer:
// a second reader of standard input would miss what the buffer already
// holds (lines typed ahead, or a whole pipe), and leave to the game loop
// what it read ahead itself.
void PlayTypedLines(SearchBlock* block) {
  static char line[kInputBufferSize];
  for (;;) {
    std::printf(side_to_move == kWhite ? "read.White(%d): " : "read.Black(%d): ", game_move_number);
    std::fflush(stdout);
    if (TakeBufferedLine(1, line) < 0) return;
    FILE* text = fmemopen(line, std::strlen(line), "r");
    if (!text) return;
    NextPgnItem(nullptr, kPgnMainLine);
    const bool more = PlayItems(block, text, false, false, false);
    std::fclose(text);
    if (!more) return;
  }
}

int ReadGame(SearchBlock* block, bool from_start) {
  // A file name keeps its '/'.
  ResplitCommandLine(" \t=");
  if (!FileNameWordIsWhole(1)) return kCommandDone;
  ForgetPreviousLine();
  FILE* source = nullptr;
  const bool from_file = word_count > 1;
  if (from_file) {
    source = std::fopen(command_words[1], "r");
    if (!source) {
      std::printf("file %s does not exist.\n", command_words[1]);
      std::fflush(stdout);
      return kCommandDone;
    }
  } else {
    std::printf("type \"exit\" to terminate.\n");
  }
  NextPgnItem(nullptr, kPgnMainLine);
  if (from_start) {
    // The initial position, whatever was set up before: a game's own FEN
    // tag sets its position up.
    SetUpPgnGameStart(block);
    moves_until_control[kBlack] = moves_until_control[kWhite] = period_moves;
  }
  if (from_file) {
    PlayItems(block, source, true, true, from_start);
  } else {
    PlayTypedLines(block);
  }
  moves_since_book = 0;
  std::printf("NOTICE: %d moves to next time control\n", moves_until_control[root_side]);
  root_side = side_to_move ^ 1;
  if (from_file) {
    std::printf("\n");
    std::fclose(source);
  }
  std::fflush(stdout);
  return kCommandDone;
}

}  // namespace

int CommandRead(SearchBlock* block) { return ReadGame(block, true); }
int CommandReada(SearchBlock* block) { return ReadGame(block, false); }
