// Evaluations per second over the six benchmark positions and a few
// endgames, taken in turn so that the block's pawn-entry copy misses and
// the pawn table and the mobility caches do the work they do in a search.
// Usage: eval_bench [evaluations per mode]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "evaluation/evaluate.h"
#include "evaluation/king_safety.h"
#include "position/fen.h"
#include "position/tables.h"
#include "search/search_block.h"
#include "search/tt.h"

namespace {

const char* const kPositions[] = {
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w -",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq",
    "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w -",
    "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b -",
    "2r2rk1/1bqnbpp1/1p1ppn1p/pP6/N1P1P3/P2B1N1P/1B2QPP1/R2R2K1 b -",
    "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq",
    // Endgames: a pawn race, bishop and knight, rook and pawn, opposite
    // bishops, a queen ending.
    "7k/8/1K6/P7/8/8/8/8 w -",
    "8/8/8/4k3/8/8/8/1BN1K3 w -",
    "8/5k2/8/3KP3/8/8/r7/4R3 b -",
    "4k3/pp3b2/8/8/8/8/PPPPPB2/4K3 w -",
    "6k1/5pp1/7p/8/8/6PQ/q4PP1/6K1 w -",
};

// What a FEN set-up leaves behind, kept so that the timed loop copies a position instead of
// parsing it.
struct Prepared {
  BoardState position;
  PlyStatus status;
  int wtm;
};

}  // namespace

// Builds the lookup tables, then the block and the pawn table, then loads each position once; only
// after that does it time each mode over the stored copies.
int main(int argc, char** argv) {
  const long evaluations = argc > 1 ? std::atol(argv[1]) : 4000000;
  BuildMagicAttackTables();
  BuildBasicMasks();
  BuildGeometryTables();
  BuildDerivedMasks();
  FillShelterTropismPenalty();

  // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 2049 bytes
  // would become 4096.
  void* storage = std::aligned_alloc(2048, (sizeof(SearchBlock) + 2047) / 2048 * 2048);
  SearchBlock* block = ConstructSearchBlock(storage);
  search_blocks[0] = block;
  pawn_table = static_cast<PawnTableEntry*>(std::aligned_alloc(32, size_t(pawn_entries) * sizeof(PawnTableEntry)));
  // Entries minus one works as an index mask only while pawn_entries is a power of two.
  pawn_table_mask = u32(pawn_entries - 1);
  // aligned_alloc leaves its memory uninitialised, so the table is cleared before the first
  // evaluation.
  std::memset(pawn_table, 0, size_t(pawn_entries) * sizeof(PawnTableEntry));

  std::vector<Prepared> positions;
  for (const char* fen : kPositions) {
    std::vector<std::string> parts;
    std::string word;
    // The terminator is handled like a space, so the last word is stored before the loop ends.
    for (const char* c = fen;; ++c) {
      if (*c == ' ' || *c == 0) {
        if (!word.empty()) parts.push_back(word);
        word.clear();
        if (*c == 0) break;
      } else {
        word += *c;
      }
    }
    // These pointers borrow the strings in parts, which must stay unchanged until the load
    // returns.
    std::vector<const char*> words;
    for (const std::string& part : parts) words.push_back(part.c_str());
    LoadFenPosition(block, int(words.size()), words.data(), 0);
    // Copied out now because the next load reuses the same block. The second FEN field gives the
    // side to move.
    positions.push_back({block->position, block->ply_status[0], parts[1] == "w" ? 1 : 0});
  }

  struct Mode {
    const char* name;
    int alpha, beta;
  } const modes[] = {
      {"full window", -99999, 99999},
      {"window far above the score (lazy exits)", 20000, 20001},
  };
  // Summing and printing the scores keeps the evaluations from being discarded as unused work. It
  // covers both modes, and the pawn table is not cleared between them.
  long long checksum = 0;
  for (const Mode& mode : modes) {
    const auto start = std::chrono::steady_clock::now();
    const size_t count = positions.size();
    for (long i = 0; i < evaluations; ++i) {
      // With 11 positions, evaluation 11 returns to position 0, so no position is scored twice in
      // a row.
      const Prepared& p = positions[size_t(i) % count];
      block->position = p.position;
      // Saved from ply 0 but installed at ply 1, the ply handed to ComputeStaticScore. Both copies
      // fall inside the timed span.
      block->ply_status[1] = p.status;
      checksum += ComputeStaticScore(block, 1, p.wtm, mode.alpha, mode.beta);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-42s %ld evaluations in %.3f s: %.2f million per second\n", mode.name, evaluations, seconds,
                evaluations / seconds / 1e6);
  }
  std::printf("checksum %lld\n", checksum);
  return 0;
}
