/*
 * Turns a typed FEN into the current game position and keeps the game record in step with it. Both
 * FEN commands split the line again, load the position and restart the record at move 1, entering
 * a pass when black is to move.
 */
#include "interface/commands_position.h"

#include <cstdio>
#include <cstring>

#include "interface/command.h"
#include "interface/command_handlers.h"
#include "interface/engine_state.h"
#include "interface/game_history.h"
#include "position/fen.h"

void RecordPass() {
  const int slot = GameHistorySlotIndex(game_move_number, side_to_move);
  char previous[kSlotTextWidth + 1];
  if (slot > 0 && ReadGameHistorySlot(slot - 1, previous, sizeof previous) && !std::strcmp(previous, "pass")) {
    if (side_to_move == kWhite) game_move_number--;
    side_to_move ^= 1;
    return;
  }
  WriteGameHistorySlot(slot, "pass");
  if (side_to_move == kBlack) game_move_number++;
  side_to_move ^= 1;
}

void ForgetPreviousLine() {
  ponder_move = 0;
  previous_variation.pathl = 0;
  previous_variation.found_at_depth = 0;
}

// A set-up position starts a game record at move 1; with black to move,
// white's first slot holds a pass.
static void SetUpTypedPosition(SearchBlock* block, int count, char** words) {
  LoadFenPosition(block, count, words, 0);
  game_move_number = 1;
  if (side_to_move == kBlack) {
    // RecordPass writes for the side to move, so white is put on move first; the pass then hands
    // the turn to black, still at move 1.
    side_to_move = kWhite;
    RecordPass();
  }
  ForgetPreviousLine();
  game_over = 0;
  // Saved games carry the set-up position's FEN.
  std::strcpy(input_line, "savepos *");
  ExecuteCommand(block);
}

int CommandSetboard(SearchBlock* block) {
  // These delimiters leave "/" alone, so the board field of the FEN stays one word.
  ResplitCommandLine(" \t;=");
  if (word_count < 3) {
    std::printf("usage:  setboard <fen>\n");
    return kCommandDone;
  }
  SetUpTypedPosition(block, word_count - 1, command_words + 1);
  return kCommandDone;
}

int CommandFenLine(SearchBlock* block) {
  ResplitCommandLine(" \t;=");
  SetUpTypedPosition(block, word_count, command_words);
  return kCommandDone;
}
