// Game commands: starting a game, handing the move to a side, forcing and
// taking back moves by replaying the game-history file, restricting the
// root move, and the move number.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/learning.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "commands/command_handlers.h"
#include "commands/commands_position.h"
#include "interface/engine_state.h"
#include "interface/game_history.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/pgn_tags.h"
#include "interface/startup.h"
#include "position/attacks.h"
#include "position/board.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "search/search_block.h"
#include "search/threads.h"

namespace {

// The move text console "force" keeps across its inner reset.
constexpr int kForcedMoveTextSize = 16;
// The highest move number whose game-history slots an int can count.
constexpr int kMaxMoveNumber = INT_MAX / 2;

void PrintLine(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

bool Busy() { return search_active || ponder_active; }

// A move number argument, held to the range the slots can count.
int MoveNumberArgument(const char* text) {
  const long number = std::strtol(text, nullptr, 10);
  if (number < INT_MIN) return INT_MIN;
  return number > kMaxMoveNumber ? kMaxMoveNumber : int(number);
}

// Runs "reset <move_number>" through the interpreter, as a typed reset.
void RunReset(SearchBlock* block, int move_number) {
  std::snprintf(input_line, kInputLineSize, "reset %d", move_number);
  ExecuteCommand(block);
}

// The console form of "force": the last half-move is replaced by text.
void ReplaceLastHalfMove(SearchBlock* block, const char* text) {
  const int kept_move_number = game_move_number;
  char move_text[kForcedMoveTextSize];
  std::snprintf(move_text, sizeof move_text, "%s", text);
  ForgetPreviousLine();
  const int target = side_to_move == kWhite ? kept_move_number - 1 : kept_move_number;
  side_to_move ^= 1;
  RunReset(block, target);
  // Without a game record the reset could not go back, and the move would
  // be played on top of the last one by the side that just made it.
  if (!game_record_file) {
    side_to_move ^= 1;
    game_move_number = kept_move_number;
    return;
  }
  const MoveWord move = ParseMoveText(block, move_text, 0, side_to_move, 0, 0);
  if (move) {
    const char* san = MoveToSAN(block, move, 0, side_to_move);
    if (command_source != stdin) PrintLine(san);
    WriteGameHistorySlot(GameHistorySlotIndex(game_move_number, side_to_move), san);
    PlayMoveAtRoot(block, move, side_to_move);
    ForgetPreviousLine();
  } else {
    if (command_source == stdin) PrintLine("illegal move.");
    // The record still holds the move the text was to replace: play it
    // again, so that the position and the record agree.
    char replaced[kSlotTextWidth + 1];
    if (ReadGameHistorySlot(GameHistorySlotIndex(game_move_number, side_to_move), replaced, sizeof replaced) &&
        std::strcmp(replaced, "pass") != 0) {
      if (const MoveWord old_move = ParseMoveText(block, replaced, 0, side_to_move, 1, 0))
        PlayMoveAtRoot(block, old_move, side_to_move);
    }
  }
  side_to_move ^= 1;
  game_move_number = kept_move_number;
}

}  // namespace

int CommandNew(SearchBlock*) {
  new_game_pending = 1;
  // The game loop starts the new game once the search has stopped.
  if (Busy()) return kCommandStopSearch;
  if (thread_limit != 0) {
    EmitMessage(kShowGeneral, "parallel threads terminated.\n");
    EndWorkerThreads();
  }
  StartFreshGame(0);
  return kCommandStopSearch;
}

// Handing the move to side while the other king stands in check would
// make a position no game can reach, whose first move takes the king.
bool RefuseMoveToCheckingSide(SearchBlock* block, int side) {
  if (side == side_to_move || !SquareAttackedBy(block, block->position.king_location[side ^ 1], side)) return false;
  EmitMessage(kAlwaysShow, "ERROR.  %s is in check: the move stays with %s.\n", side ? "black" : "white",
              side ? "black" : "white");
  return true;
}

int CommandWhite(SearchBlock* block) {
  if (RefuseMoveToCheckingSide(block, kWhite)) return kCommandDone;
  ForgetPreviousLine();
  if (side_to_move == kBlack) RecordPass();
  force_mode = 0;
  return kCommandDone;
}

int CommandBlack(SearchBlock* block) {
  if (RefuseMoveToCheckingSide(block, kBlack)) return kCommandDone;
  ForgetPreviousLine();
  if (side_to_move == kWhite) RecordPass();
  force_mode = 0;
  return kCommandDone;
}

int CommandGo(SearchBlock*) {
  // The program plays the side to move: its name goes to that side's tag.
  const int tag = side_to_move == kWhite ? kTagWhite : kTagBlack;
  if (std::strncmp(pgn_tag_text[tag], "Tamrik", 6) != 0) {
    char white[kPgnTagSize];
    std::memcpy(white, pgn_tag_text[kTagWhite], kPgnTagSize);
    std::memcpy(pgn_tag_text[kTagWhite], pgn_tag_text[kTagBlack], kPgnTagSize);
    std::memcpy(pgn_tag_text[kTagBlack], white, kPgnTagSize);
  }
  force_mode = 0;
  return kCommandThink;
}

int CommandForce(SearchBlock* block) {
  if (Busy()) return kCommandStopSearch;
  if (protocol_mode) {
    force_mode = 1;
    return kCommandStopSearch;
  }
  if (word_count < 2) return PrintUsage("force <move>");
  // A longer text is no move, and would not fit where it is kept.
  if (std::strlen(command_words[1]) >= size_t(kForcedMoveTextSize)) {
    if (command_source == stdin) PrintLine("illegal move.");
    return kCommandDone;
  }
  ReplaceLastHalfMove(block, command_words[1]);
  return kCommandDone;
}

// Whether a half-move before the side to move's is in the record: passes
// hand the move over but take nothing back.
static bool RecordHoldsAMove() {
  char word[kSlotTextWidth + 1];
  const int current = GameHistorySlotIndex(game_move_number, side_to_move);
  for (int k = (current < kMaxGameHistorySlots ? current : kMaxGameHistorySlots) - 1; k >= 0; k--)
    if (ReadGameHistorySlot(k, word, sizeof word) && std::strcmp(word, "pass") != 0) return true;
  return false;
}

int CommandUndo(SearchBlock* block) {
  // With nothing to take back the reset would hand the move to the other
  // side of an unchanged position.
  if (game_record_file && !RecordHoldsAMove()) return kCommandDone;
  if (side_to_move == kWhite) {
    if (game_move_number <= record_first_move) return kCommandDone;
    side_to_move = kBlack;
    game_move_number--;
  } else {
    side_to_move = kWhite;
  }
  RunReset(block, game_move_number);
  return kCommandDone;
}

int CommandRemove(SearchBlock* block) {
  game_move_number--;
  RunReset(block, game_move_number);
  return kCommandDone;
}

int CommandReset(SearchBlock* block) {
  if (word_count < 2) return PrintUsage("reset <movenumber>");
  if (!game_record_file) return kCommandDone;
  const int target = MoveNumberArgument(command_words[1]);
  ForgetPreviousLine();
  mate_score_seen = 0;
  game_over = 0;
  game_move_number = target;
  if (target < record_first_move) {
    // The move before the record's first is the start: the position stays
    // as it is.
    game_move_number = record_first_move;
    return kCommandDone;
  }
  const int side_before = side_to_move;
  root_side = side_before ^ 1;
  SetupStartPosition(block);
  side_to_move = kWhite;
  game_move_number = record_first_move;
  moves_until_control[kBlack] = moves_until_control[kWhite] = period_moves;

  // The same side is to move at the target move as before the reset.
  const long half_moves = 2L * (long(target) - record_first_move) + 1 - side_before;
  char word[kSlotTextWidth + 1];
  for (long k = 0; k < half_moves; k++) {
    ReadGameHistorySlot(int(k), word, sizeof word);
    if (std::strcmp(word, "pass") != 0) {
      const MoveWord move = ParseMoveText(block, word, 0, side_to_move, 0, 0);
      if (!move) {
        std::printf("ERROR!  move %s is illegal\n", word);
        std::fflush(stdout);
        break;
      }
      PlayMoveAtRoot(block, move, side_to_move);
      DeductMoveTime(0, side_to_move);
    }
    side_to_move ^= 1;
    if (side_to_move == kWhite) game_move_number++;
  }
  moves_since_book = 0;
  std::printf("NOTICE: %d moves to next time control\n", moves_until_control[root_side]);
  std::fflush(stdout);
  return kCommandDone;
}

int CommandSearch(SearchBlock* block) {
  if (word_count < 2) return PrintUsage("search <move>");
  char text[kCommandWordSize];
  std::snprintf(text, sizeof text, "%s", command_words[1]);
  MoveWord move = ParseMoveText(block, text, 0, side_to_move, 0, 0);
  if (!move) {
    std::snprintf(text, sizeof text, "%s", command_words[1]);
    move = ParseMoveText(block, text, 0, side_to_move ^ 1, 0, 0);
  }
  only_move = int(move);
  if (!move) PrintLine("illegal move.");
  return kCommandDone;
}

int CommandMoveNumber(SearchBlock*) {
  if (word_count < 2) return PrintUsage("mn <number>");
  const long number = std::strtol(command_words[1], nullptr, 10);
  // Move 0 or below has no slot in the game record.
  if (number < 1 || number > kMaxMoveNumber) return PrintUsage("mn <number>");
  RenumberGame(int(number));
  EmitMessage(kShowGeneral, "move number set to %d\n", game_move_number);
  return kCommandDone;
}
