// The node search with real tables: a hit ends the node with the table's
// mate score, stored as an exact entry of draft 256 and no move.
#include <gtest/gtest.h>

#include <vector>

#include "search/search_block.h"
#include "tablebases/block_cache.h"
#include "tablebases/probe.h"
#include "tablebases/table_files.h"
#include "tests/search_harness.h"
#include "tests/tablebase_fixtures/fixture_directory.h"
#include "tests/tablebase_fixtures/table_solver.h"

namespace {

using search_harness::HashTablesForTest;

TEST(TablebaseSearchNode, HitEndsTheNodeWithTheMateScoreAndNoMove) {
  HashTablesForTest tables;
  SetUpTablebases(tb_fixtures::FixtureDirectory({"kqk"}, false).c_str());
  std::vector<u8> cache(1 << 20);
  SetBlockCacheMemory(cache.data(), cache.size());
  struct Case {
    const char* fen;
    tb_fixtures::TbPosition position;   // the same, in table order
  } cases[] = {
      {"4k3/8/8/8/8/8/8/3QK3 w - -", {{4, 3, 60}, 0, -1}},
      {"4k3/8/8/8/8/8/8/3QK3 b - -", {{4, 3, 60}, 1, -1}},
      {"k7/8/1K6/8/8/8/7Q/8 w - -", {{41, 15, 56}, 0, -1}},   // mate in one
  };
  for (const Case& c : cases) {
    ResetHashTables();
    auto block = testing_board::NewBlock();
    const int side = testing_board::SetUpFen(block.get(), c.fen);
    search_harness::PrepareRoot(block.get(), side);
    current_iteration = 6;
    probe_men_limit = 3;
    // A move left over from an earlier line: the hit must not keep it.
    block->ply_path[1].line_moves[1] = 0x1234;
    block->ply_path[1].pathl = 3;
    const u64 nodes = block->node_count;
    const int v = SearchNode(block.get(), -32768, 32768, side, 5, 1, 1);
    const tb_fixtures::TbOutcome o = tb_fixtures::SolvedOutcome("kqk", c.position);
    ASSERT_NE(o.result, 0) << c.fen;
    // At ply 1 a win in n moves is 32768 - 2n, a loss 2n - 32767.
    EXPECT_EQ(v, o.result > 0 ? 32768 - 2 * o.moves : 2 * o.moves - 32767) << c.fen;
    EXPECT_EQ(block->node_count, nodes) << "nothing is searched";
    EXPECT_EQ(block->tb_hit_count, 1u);
    EXPECT_EQ(block->ply_path[1].pathl, 0);
    EXPECT_EQ(block->ply_path[0].source, 2);
    const TransEntry* entry = search_harness::FindTransEntry(block.get(), side);
    ASSERT_NE(entry, nullptr) << c.fen;
    const u64 data = entry->data_word.load();
    EXPECT_EQ(TransBound(data), kBoundExact);
    EXPECT_EQ(TransDraft(data), kTablebaseDraft);
    EXPECT_EQ(TransMove(data), 0u) << c.fen;
  }
  probe_men_limit = 0;
  SetUpTablebases(nullptr);
  SetBlockCacheMemory(nullptr, 0);
}

}  // namespace
