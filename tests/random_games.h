// Whole games of random legal moves written as PGN, for the tests and the
// benchmark of book building: the same seed gives the same games.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "position/attacks.h"
#include "position/legality.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "tests/fen_board.h"

namespace random_games {

struct GamesText {
  std::string pgn;
  long plies = 0;   // moves in all games
};

// games games of at most max_plies plies each; a game ends earlier at a
// mate or a stalemate.
inline GamesText RandomGamesPgn(int games, unsigned seed, int max_plies) {
  testing_board::BlockPtr block = testing_board::NewBlock();
  std::mt19937 rng(seed);
  GamesText out;
  static const char* const kResults[] = {"1-0", "0-1", "1/2-1/2", "*"};
  for (int g = 0; g < games; ++g) {
    int side = testing_board::SetUpFen(block.get(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0");
    std::string moves;
    const char* result = kResults[rng() % 4];
    for (int ply = 0; ply < max_plies; ++ply) {
      std::vector<MoveWord> legal;
      for (MoveWord m : testing_board::AllMoves(block.get(), 0, side))
        if (IsMoveLegal(block.get(), 0, side, m)) legal.push_back(m);
      if (legal.empty()) {
        const bool mated = SquareAttackedBy(block.get(), block->position.king_location[side], !side);
        result = mated ? (side == kWhite ? "0-1" : "1-0") : "1/2-1/2";
        break;
      }
      const MoveWord m = legal[rng() % legal.size()];
      if (side == kWhite) moves += std::to_string(ply / 2 + 1) + ". ";
      moves += MoveToSAN(block.get(), m, 0, side);
      moves += (ply % 12 == 11) ? "\n" : " ";
      PlayMoveAtRoot(block.get(), m, side);
      side ^= 1;
      out.plies++;
    }
    out.pgn += "[Event \"random\"]\n[Site \"here\"]\n[Round \"" + std::to_string(g + 1) + "\"]\n[Result \"" +
               result + "\"]\n\n" + moves + result + "\n\n";
  }
  return out;
}

}  // namespace random_games
