/*
 * Runs each fixed position through a full search to its own depth on the first search block, then
 * reports the summed nodes, time and rate. The search is steered by global settings, which are
 * saved first, overridden for the run and put back at the end. The game in progress is not saved;
 * a new one replaces it.
 */
#include "tools/benchmark.h"

#include <cstdio>
#include <cstring>

#include "book/book_file.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/startup.h"
#include "position/fen.h"
#include "search/search.h"
#include "search/tt.h"

const BenchmarkPosition benchmark_positions[kBenchmarkPositionCount] = {
    {"3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5", "w", nullptr, 15},
    {"rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R", "w", "KQkq", 15},
    {"4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8", "w", nullptr, 18},
    {"r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1", "b", nullptr, 15},
    {"2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1", "b", nullptr, 16},
    {"r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1", "b", "kq", 15},
};

// Without castling rights the field becomes "-", giving "... w - -"; the en passant field is "-"
// for each position.
std::string BenchmarkFen(const BenchmarkPosition& position) {
  return std::string(position.placement) + " " + position.side + " " +
         (position.castling ? position.castling : "-") + " -";
}

void RunBenchmark(int depth_adjustment) {
  const int saved_move_time = fixed_move_time;
  const int saved_mask = verbosity_mask;
  const int saved_depth_limit = depth_limit;
  FILE* const saved_opening_book = opening_book;
  FILE* const saved_starter_book = starter_book;
  // The large time leaves the depth as the limit that matters, and the null pointers leave no book
  // to consult. The book files themselves stay open, as only the pointers are set aside.
  fixed_move_time = 90000;
  verbosity_mask = kShowTime;
  opening_book = nullptr;
  starter_book = nullptr;

  if (depth_adjustment)
    EmitMessage(kAlwaysShow, "Running benchmark %d. . .\n", depth_adjustment);
  else
    EmitMessage(kAlwaysShow, "Running benchmark. . .\n");

  SearchBlock* block = search_blocks[0];
  u64 total_nodes = 0;
  i64 total_time = 0;
  for (const BenchmarkPosition& position : benchmark_positions) {
    std::printf(".");
    std::fflush(stdout);
    std::strcpy(command_words[0], position.placement);
    std::strcpy(command_words[1], position.side);
    // Counts the words filled in, two or three; a word left from an earlier position is beyond the
    // count.
    int count = 2;
    if (position.castling) std::strcpy(command_words[count++], position.castling);
    LoadFenPosition(block, count, command_words, 0);
    // With an adjustment of -2, a position listed with depth 15 is searched to 13.
    depth_limit = position.depth + depth_adjustment;
    // Clearing the tables and the previous variation keeps one position's results from changing
    // the node count of the next.
    ResetHashTables();
    previous_variation.found_at_depth = 0;
    search_active = 1;
    // The search starts at ply 1, which needs the status of the position just loaded at ply 0.
    block->ply_status[1] = block->ply_status[0];
    IterativeDeepening(side_to_move, 1, 0);
    search_active = 0;
    total_nodes += block->node_count;
    total_time += search_ended_at - turn_started_at;
  }

  // The rate is taken over centiseconds, at least one, so that a run
  // shorter than a second still gives a rate instead of a division by zero.
  const i64 rate_time = total_time > 0 ? total_time : 1;
  EmitMessage(kAlwaysShow, "\n");
  EmitMessage(kAlwaysShow, "Total nodes: %llu\n", (unsigned long long)total_nodes);
  // Multiplying by 100 turns nodes per centisecond into nodes per second: 3000000 nodes in 250
  // centiseconds give 1200000.
  EmitMessage(kAlwaysShow, "Raw nodes per second: %d\n", int(total_nodes * 100 / u64(rate_time)));
  EmitMessage(kAlwaysShow, "Total elapsed time: %.2f\n", double(total_time) / 100.0);

  SetCommandSource(stdin);
  verbosity_mask = saved_mask;
  opening_book = saved_opening_book;
  starter_book = saved_starter_book;
  fixed_move_time = saved_move_time;
  depth_limit = saved_depth_limit;
  epd_stop_after = 99;
  // The last benchmark position is still on the board, so a new game is set up once the settings
  // are back.
  StartFreshGame(0);
}
