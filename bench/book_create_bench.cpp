// Games per second of book building. Usage:
//   book_create_bench [games] [maxply] [pgn file]
// writes that many whole games of random legal moves (default 20000, up to
// 160 plies each) to the PGN file (default book_bench.pgn), builds
// book_bench.bin from it keeping maxply plies (default 60) and prints the
// rate. The PGN file stays, for comparisons with other book builders.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "book/book_create.h"
#include "commands/command.h"
#include "base/messages.h"
#include "tests/fen_board.h"
#include "tests/random_games.h"

int main(int argc, char** argv) {
  const int games = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::string maxply = argc > 2 ? argv[2] : "60";
  const std::string pgn = argc > 3 ? argv[3] : "book_bench.pgn";
  {
    std::ofstream out(pgn);
    out << random_games::RandomGamesPgn(games, 1, 160).pgn;
  }
  AllocateCommandWords();
  testing_board::BlockPtr block = testing_board::NewBlock();
  search_blocks[0] = block.get();
  verbosity_mask = 0;
  std::string words_text[4] = {"book_bench.bin", "create", pgn, maxply};
  char* words[4];
  for (int i = 0; i < 4; ++i) words[i] = words_text[i].data();
  const auto start = std::chrono::steady_clock::now();
  CreateBook(block.get(), 4, words);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("\n%d games in %.2f s: %.0f games per second\n", games, seconds, games / seconds);
}
