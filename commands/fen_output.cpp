/*
 * Writes block's board, side, castling rights and en passant square as FEN text, built in a local
 * buffer and then cut to the caller's size. StoreSetupFen passes setup_fen as the destination,
 * with the global side_to_move.
 */
#include "commands/fen_output.h"

#include <cstdio>

#include "interface/game_state.h"
#include "position/castling.h"
#include "search/search_block.h"

void FormatPositionFen(const SearchBlock* block, int side, char* text, int size) {
  static constexpr char kLetters[] = "kqrbnp.PNBRQK";
  // Longest placement 71, then " w KQkq e3".
  char fen[96];
  int n = 0;
  const BoardState& position = block->position;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int code = position.board[SquareAt(rank, file)];
      if (code == 0) {
        empty++;
        continue;
      }
      if (empty) fen[n++] = char('0' + empty);
      empty = 0;
      // Codes run from -6 (black king) to 6 (white king), so 6 is added to index the letters: 2
      // gives index 8, 'N'.
      fen[n++] = kLetters[code + 6];
    }
    if (empty) fen[n++] = char('0' + empty);
    if (rank) fen[n++] = '/';
  }
  fen[n++] = ' ';
  fen[n++] = side == kWhite ? 'w' : 'b';
  fen[n++] = ' ';
  const PlyStatus& status = block->ply_status[0];
  // Negative rights become 0 first, because a negative number has high bits set that the masks
  // below could read as rights.
  const int white = status.castle_rights[kWhite] > 0 ? status.castle_rights[kWhite] : 0;
  const int black = status.castle_rights[kBlack] > 0 ? status.castle_rights[kBlack] : 0;
  if (white & kKingSideRight) fen[n++] = 'K';
  if (white & kQueenSideRight) fen[n++] = 'Q';
  if (black & kKingSideRight) fen[n++] = 'k';
  if (black & kQueenSideRight) fen[n++] = 'q';
  if (!white && !black) {
    fen[n++] = ' ';
    fen[n++] = '-';
  }
  fen[n++] = ' ';
  // Square 0 is a1, never an en passant target, so 0 can mean none.
  if (status.ep_square) {
    fen[n++] = char('a' + FileOf(status.ep_square));
    fen[n++] = char('1' + RankOf(status.ep_square));
  } else {
    fen[n++] = '-';
  }
  fen[n] = 0;
  std::snprintf(text, size_t(size), "%s", fen);
}

void StoreSetupFen(const SearchBlock* block) { FormatPositionFen(block, side_to_move, setup_fen, kSetupFenSize); }
