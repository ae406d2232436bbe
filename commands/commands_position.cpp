#include "commands/commands_position.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/command.h"
#include "commands/command_handlers.h"
#include "interface/edit_mode.h"
#include "interface/engine_state.h"
#include "commands/fen_output.h"
#include "interface/game_history.h"
#include "interface/game_state.h"
#include "base/number_argument.h"
#include "position/board.h"
#include "position/castling.h"
#include "position/fen.h"
#include "search/search_block.h"

namespace {

// The title "load" looks for: 63 characters, longer ones are cut.
constexpr int kLoadTitleSize = 64;

// A right whose king or rook has left its home square would let the move
// generator castle with men that are not there.
void DropCastlingRightsThatDoNotFit(SearchBlock* block) {
  const i8* board = block->position.board;
  PlyStatus& status = block->ply_status[0];
  for (int side = kBlack; side <= kWhite; side++) {
    int rights = status.castle_rights[side] > 0 ? status.castle_rights[side] : 0;
    const int rook = signed_piece_codes[side][kRook];
    if (board[king_home_square[side]] != signed_piece_codes[side][kKing]) rights = 0;
    if (board[king_rook_square[side]] != rook) rights &= ~kKingSideRight;
    if (board[queen_rook_square[side]] != rook) rights &= ~kQueenSideRight;
    status.castle_rights[side] = i8(rights);
  }
}

}  // namespace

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

void FinishPositionSetUp(SearchBlock* block, int clear_game_over) {
  // A set-up position starts a game record at move 1; with black to move,
  // white's first slot holds a pass.
  game_move_number = 1;
  record_first_move = 1;
  if (side_to_move == kBlack) {
    side_to_move = kWhite;
    RecordPass();
  }
  ForgetPreviousLine();
  if (clear_game_over) game_over = 0;
  // Saved games and take-backs start from this position.
  StoreSetupFen(block);
}

static void SetUpTypedPosition(SearchBlock* block, int count, char** words) {
  // A refused position leaves the interface's board and the program's
  // apart: the interface must be told.
  if (!LoadFenPosition(block, count, words, 0) && protocol_mode) {
    std::printf("tellusererror Illegal position\n");
    std::fflush(stdout);
  }
  FinishPositionSetUp(block, 1);
}

int CommandSetboard(SearchBlock* block) {
  ResplitCommandLine(" \t;=");
  if (word_count < 3) return PrintUsage("setboard <fen>");
  SetUpTypedPosition(block, word_count - 1, command_words + 1);
  return kCommandDone;
}

int CommandFenLine(SearchBlock* block) {
  ResplitCommandLine(" \t;=");
  SetUpTypedPosition(block, word_count, command_words);
  return kCommandDone;
}

int CommandEdit(SearchBlock* block) {
  RunEditMode();
  FinishPositionSetUp(block, 0);
  return kCommandDone;
}

int CommandLoad(SearchBlock* block) {
  ResplitCommandLine(" \t=");
  if (word_count < 3) return PrintUsage("input <filename> title");
  if (!FileNameWordIsWhole(1)) return kCommandDone;
  FILE* file = std::fopen(command_words[1], "r");
  if (!file) {
    std::printf("file does not exist.\n");
    std::fflush(stdout);
    return kCommandDone;
  }
  // The reads below reuse the word buffers.
  char title[kLoadTitleSize];
  std::snprintf(title, sizeof title, "%s", command_words[2]);

  // A line of at most 127 characters, cut at its line feed, its first
  // carriage return a blank, split into words; 0 at the end of the file.
  auto read_line = [file]() {
    if (!std::fgets(input_line, 128, file)) return 0;
    if (char* feed = std::strchr(input_line, '\n')) *feed = 0;
    if (char* ret = std::strchr(input_line, '\r')) *ret = ' ';
    word_count = SplitIntoWords(input_line, command_words, " \t;\n");
    return 1;
  };
  bool found = false;
  while (!found && read_line()) found = !std::strcmp(command_words[0], "title") && std::strstr(input_line, title);
  if (found) {
    while (read_line()) {
      if (!std::strcmp(command_words[0], "setboard")) {
        ExecuteCommand(block);
        break;
      }
    }
  }
  std::fclose(file);
  return kCommandDone;
}

int CommandWild(SearchBlock* block) {
  if (word_count < 2) return PrintUsage("wild <value>");
  if (ReadNumber(command_words[1]) != 7) {
    std::printf("sorry, only wild7 implemented at present\n");
    std::fflush(stdout);
    return kCommandDone;
  }
  std::strcpy(input_line, "setboard 4k/5ppp/////PPP/3K/ w");
  return ExecuteCommand(block);
}

int CommandFlip(SearchBlock* block) {
  i8* board = block->position.board;
  for (int rank = 0; rank < 4; rank++) {
    for (int file = 0; file < 8; file++) {
      const int low = SquareAt(rank, file), high = SquareAt(7 - rank, file);
      const i8 moved = i8(-board[low]);
      board[low] = i8(-board[high]);
      board[high] = moved;
    }
  }
  side_to_move ^= 1;
  PlyStatus& status = block->ply_status[0];
  const i8 white_rights = status.castle_rights[kWhite];
  status.castle_rights[kWhite] = status.castle_rights[kBlack];
  status.castle_rights[kBlack] = white_rights;
  // The square the double step crossed moves with its pawn: e3 becomes e6.
  if (status.ep_square) status.ep_square = u8(status.ep_square ^ 56);
  DropCastlingRightsThatDoNotFit(block);
  RebuildPositionFromBoard(block);
  ForgetPreviousLine();
  return kCommandDone;
}

int CommandFlop(SearchBlock* block) {
  i8* board = block->position.board;
  for (int rank = 0; rank < 8; rank++) {
    for (int file = 0; file < 4; file++) {
      const int left = SquareAt(rank, file), right = SquareAt(rank, 7 - file);
      const i8 moved = board[left];
      board[left] = board[right];
      board[right] = moved;
    }
  }
  PlyStatus& status = block->ply_status[0];
  // The kings leave the e-file, so the rights go; the en passant square
  // moves with its pawn: e3 becomes d3.
  if (status.ep_square) status.ep_square = u8(status.ep_square ^ 7);
  DropCastlingRightsThatDoNotFit(block);
  RebuildPositionFromBoard(block);
  ForgetPreviousLine();
  return kCommandDone;
}
