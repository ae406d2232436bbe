// The benchmark run from the command line of the program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

// The node count of "bench-2" searched by one thread: the fingerprint of
// the search and the evaluation. It changes only when one of them is meant
// to change; update it then, on purpose, in the same commit.
constexpr long long kBench2Nodes = 33587117;

// "Total nodes: N" of a benchmark run, -1 when absent.
long long TotalNodes(const std::string& out) {
  for (const std::string& line : e2e::Lines(out)) {
    long long nodes = -1;
    if (std::sscanf(line.c_str(), "Total nodes: %lld", &nodes) == 1) return nodes;
  }
  return -1;
}

TEST(BenchCommand, SixDotsThreeResultLinesAndTheSameNodesEveryRun) {
  e2e::Options options;
  options.timeout = 600s;
  const auto first = e2e::RunBatch({"bench-2", "perft 0", "perft 1", "quit"}, options);
  ASSERT_EQ(first.status, 0);
  EXPECT_THAT(first.out, HasSubstr("Running benchmark -2. . .\n......\nTotal nodes: "));
  EXPECT_THAT(first.out, HasSubstr("\nRaw nodes per second: "));
  EXPECT_THAT(first.out, HasSubstr("\nTotal elapsed time: "));
  EXPECT_GT(TotalNodes(first.out), 0);
  // The display mask is back (the perft usage line is a general message)
  // and a new game in the start position follows.
  EXPECT_THAT(e2e::WithoutPrompts(first.out), HasSubstr("usage:  perft <maxply>\ntotal moves=20  "));

  const auto second = e2e::RunBatch({"bench-2", "quit"}, options);
  EXPECT_EQ(TotalNodes(second.out), TotalNodes(first.out));
}

TEST(BenchCommand, OneThreadNodeCountIsPinned) {
  e2e::Options options;
  options.timeout = 600s;
  const auto run = e2e::RunBatch({"mt 1", "bench-2", "quit"}, options);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(TotalNodes(run.out), kBench2Nodes) << run.out;
}

}  // namespace
