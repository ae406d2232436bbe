/*
 * Lets the user change block 0's board by typed lines and turns the result into a playable
 * position. The loop reads a line, splits it and switches colour, clears or shows the board, or
 * writes a man straight into the board array. Nothing else in the position follows these writes,
 * so leaving the loop, even at end of input, leads to a finishing step that derives castling
 * rights, rebuilds the rest and checks legality.
 */
#include "interface/edit_mode.h"

#include <cstdio>
#include <cstring>

#include "book/learning.h"
#include "position/board_diagram.h"
#include "commands/command.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "position/fen.h"
#include "search/search_block.h"

namespace {

// Files a to h. White's men are positive in the board array, black's are the same values negated.
constexpr int kBackRank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};

// Square of a two-character text such as "e4"; -1 when it names none.
int ParseSquare(const char* text) {
  // "e4" gives file 4 and rank 3, both counted from 0.
  const int file = text[0] - 'a';
  const int rank = text[1] - '1';
  if (file < 0 || file > 7 || rank < 0 || rank > 7) return -1;
  return SquareAt(rank, file);
}

void PlaceMan(SearchBlock* block, const char* word, const char* square_text, int kind, int colour) {
  const int square = ParseSquare(square_text);
  if (square < 0) {
    std::printf("unrecognized square %s\n", word);
    return;
  }
  // Kind 0, which the letter x gives, stores 0 for either colour and so empties the square.
  block->position.board[square] = i8(colour == kWhite ? kind : -kind);
}

// A full first and last pair of ranks is taken for a game start: only the
// exact standard array castles then, since a shuffled one cannot tell
// which rook is which. Otherwise king and rook on their home squares.
void InferCastlingRights(SearchBlock* block) {
  const i8* board = block->position.board;
  PlyStatus& status = block->ply_status[0];
  status.ep_square = 0;
  status.castle_rights[kWhite] = status.castle_rights[kBlack] = 0;
  bool full = true;
  for (int square = 0; square < 16; square++) {
    // One pass covers both ends of the board: squares 0 to 15 directly, and 63 down to 48 through
    // the subtraction.
    if (!board[square] || !board[63 - square]) full = false;
  }
  if (full) {
    for (int file = 0; file < 8; file++) {
      // A single man out of place returns with both sides' rights still 0.
      if (board[SquareAt(0, file)] != kBackRank[file] || board[SquareAt(7, file)] != -kBackRank[file]) return;
    }
    status.castle_rights[kWhite] = status.castle_rights[kBlack] = 3;
    return;
  }
  const int e1 = SquareAt(0, 4), a1 = SquareAt(0, 0), h1 = SquareAt(0, 7);
  const int e8 = SquareAt(7, 4), a8 = SquareAt(7, 0), h8 = SquareAt(7, 7);
  if (board[e1] == kKing) {
    // Value 2 is the right with the a-file rook, 1 the one with the h-file rook; together they
    // make the 3 used above.
    if (board[a1] == kRook) status.castle_rights[kWhite] |= 2;
    if (board[h1] == kRook) status.castle_rights[kWhite] |= 1;
  }
  if (board[e8] == -kKing) {
    if (board[a8] == -kRook) status.castle_rights[kBlack] |= 2;
    if (board[h8] == -kRook) status.castle_rights[kBlack] |= 1;
  }
}

// Every way out of the editor leaves a position whose bitboards, keys and
// tallies agree with the edited board array.
void FinishEdit(SearchBlock* block) {
  InferCastlingRights(block);
  RebuildPositionFromBoard(block);
  if (CheckPositionLegal(block)) {
    SetupStartPosition(block);
    EmitMessage(kAlwaysShow, "Illegal position, using normal initial chess position\n");
    return;
  }
  if (message_log) PrintBoardDiagram(message_log, block->position);
  game_move_number = 1;
  block->repetition_fill[0] = block->repetition_fill[1] = 0;
  block->ply_status[0].fifty_move_count = 0;
  // Copied last, so that ply 1 also gets the cleared fifty-move count.
  block->ply_status[1] = block->ply_status[0];
  moves_since_book = 0;
}

}  // namespace

void RunEditMode() {
  static const char kPieceLetters[] = "xXPpNnBbRrQqKk";
  SearchBlock* block = search_blocks[0];
  int colour = kWhite;
  for (;;) {
    if (command_source == stdin && !protocol_mode) {
      std::printf("edit(%s): ", colour == kWhite ? "white" : "black");
      std::fflush(stdout);
    }
    if (TakeBufferedLine(1, input_line) < 0) break;
    word_count = SplitIntoWords(input_line, command_words, " \t;");
    const char* word = command_words[0];
    if (protocol_mode) EmitMessage(kShowGeneral, "edit.command:%s\n", word);
    if (!std::strcmp(word, "white")) {
      colour = kWhite;
    } else if (!std::strcmp(word, "black")) {
      colour = kBlack;
    } else if (!std::strcmp(word, "#")) {
      std::memset(block->position.board, 0, sizeof(block->position.board));
    } else if (!std::strcmp(word, "c")) {
      colour ^= 1;
    } else if (!std::strcmp(word, "end") || !std::strcmp(word, ".")) {
      break;
    } else if (!std::strcmp(word, "d")) {
      PrintBoardDiagram(stdout, block->position);
    } else if (std::strlen(word) == 3) {
      const char* letter = std::strchr(kPieceLetters, word[0]);
      // Each kind has two neighbouring letters: N is at index 4 and n at 5, and both halve to 2.
      // The case of the letter therefore does not matter; the colour comes from the current
      // editing side.
      if (letter) PlaceMan(block, word, word + 1, int(letter - kPieceLetters) / 2, colour);
    } else if (std::strlen(word) == 2) {
      PlaceMan(block, word, word, kPawn, colour);
    } else {
      std::printf("unrecognized piece %s\n", word);
    }
  }
  FinishEdit(block);
}
