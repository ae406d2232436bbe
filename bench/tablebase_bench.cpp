// Tablebase probes per second on solved test tables, plain and
// compressed, with a warm cache (every block already read) and a cold one
// (one block, so nearly every probe reads or decodes a block).
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "search/search_block.h"
#include "search/tablebase_probe.h"
#include "tablebases/block_cache.h"
#include "tablebases/probe.h"
#include "tablebases/table_files.h"
#include "tests/fen_board.h"
#include "tests/tablebase_fixtures/fixture_directory.h"
#include "tests/tablebase_fixtures/table_solver.h"
#include "tests/tb_probe_support.h"

namespace {

// A position cut down to what a lookup needs: the men, how many of the four slots are filled, and
// the side to move. Four slots are enough because kbnk, the largest table used, has four men.
struct Probe {
  tb_testing::BoardMan men[4];
  int count;
  int wtm;
};

// Places and looks up the whole list `rounds` times and adds what the lookups return to *hits,
// which is not reset here. Placing the men is inside the timed part, so the rate covers both
// steps.
double ProbesPerSecond(SearchBlock* block, const std::vector<Probe>& probes, int rounds, long* hits) {
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r)
    for (const Probe& p : probes) {
      tb_testing::PlaceMen(block, p.men, p.count);
      int score;
      *hits += LookUpTablebaseScore(block, 1, p.wtm, &score);
    }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return double(probes.size()) * rounds / seconds;
}

}  // namespace

int main() {
  const std::vector<std::string> tables = {"kpk", "kqk", "krk", "kbnk"};
  std::vector<Probe> probes;
  // A fixed seed, so that repeated runs of one build probe the same sample in the same order.
  std::mt19937 random(1);
  for (const std::string& table : tables) {
    const auto men = tb_fixtures::TableMen(table);
    tb_fixtures::ForEachLegalPosition(table, [&](const tb_fixtures::TbPosition& p) {
      // About one position in 400 is kept for four men and one in 20 for three, because the
      // four-man table is far larger.
      if (p.ep_square >= 0 || random() % (men.size() == 4 ? 400 : 20) != 0) return;
      Probe probe{};
      probe.count = int(men.size());
      for (size_t i = 0; i < men.size(); ++i)
        probe.men[i] = {men[i].side == 0 ? kWhite : kBlack, men[i].kind, p.squares[i]};
      probe.wtm = p.side_to_move == 0 ? kWhite : kBlack;
      probes.push_back(probe);
    });
  }
  // Mixes the tables and breaks up the order of generation, so that neighbouring probes seldom
  // share a block.
  std::shuffle(probes.begin(), probes.end(), random);
  auto block = testing_board::NewBlock();
  std::vector<u8> cache(64 << 20);
  for (bool compressed : {false, true}) {
    SetUpTablebases(tb_fixtures::FixtureDirectory(tables, compressed).c_str());
    // Sums one filling, five warm and one cold round: a lookup that returns 1 throughout adds 7
    // per position.
    long hits = 0;
    SetBlockCacheMemory(cache.data(), cache.size());
    ProbesPerSecond(block.get(), probes, 1, &hits);   // fills the cache
    const double warm = ProbesPerSecond(block.get(), probes, 5, &hits);
    SetBlockCacheMemory(cache.data(), 8260);
    const double cold = ProbesPerSecond(block.get(), probes, 1, &hits);
    std::printf("%-10s %zu positions: warm cache %.2f million probes/s, cold cache (one block) %.0f thousand probes/s"
                " (%ld hits)\n",
                compressed ? "compressed" : "plain", probes.size(), warm / 1e6, cold / 1e3, hits);
  }
}
