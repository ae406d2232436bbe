// The fixed benchmark: six positions searched to set depths, with the
// node rate over the whole run.
#pragma once

#include <string>

struct BenchmarkPosition {
  const char* placement;
  const char* side;
  const char* castling;  // nullptr: the position is set up from two words
  int depth;
};
constexpr int kBenchmarkPositionCount = 6;
extern const BenchmarkPosition benchmark_positions[kBenchmarkPositionCount];

// The position as a FEN text ("placement side castling -").
std::string BenchmarkFen(const BenchmarkPosition& position);

// depth_adjustment is added to every position's depth ("bench-2" passes -2).
// Books, display mask and limits are restored afterwards and a new game
// starts.
void RunBenchmark(int depth_adjustment);
