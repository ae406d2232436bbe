/*
 * Draws a position as text, walking the board array from rank 8 down to rank 1 and printing one
 * three-character cell per square between ruled lines.
 */
#include "position/board_diagram.h"

namespace {

constexpr const char* kRule = "       +---+---+---+---+---+---+---+---+\n";
// Indexed by kind + 6: black men, the empty square, white men.
constexpr const char* kManCells[13] = {"<K>", "<Q>", "<R>", "<B>", "<N>", "<P>", nullptr,
                                       "-P-", "-N-", "-B-", "-R-", "-Q-", "-K-"};

// The empty square is answered before the table is read, so its null entry is not printed. A black
// king, -6, lands on index 0; a1 has an even sum and is dark.
const char* Cell(int board_byte, int rank, int file) {
  if (board_byte == 0) return (rank + file) % 2 == 0 ? " . " : "   ";
  return kManCells[board_byte + 6];
}

}  // namespace

void PrintBoardDiagram(FILE* stream, BoardState position) {
  fprintf(stream, "\n%s", kRule);
  for (int rank = 7; rank >= 0; rank--) {
    fprintf(stream, "   %2d  ", rank + 1);
    for (int file = 0; file < 8; file++) {
      fprintf(stream, "|%s", Cell(position.board[SquareAt(rank, file)], rank, file));
    }
    fprintf(stream, "|\n%s", kRule);
  }
  fprintf(stream, "         a   b   c   d   e   f   g   h\n\n");
}
