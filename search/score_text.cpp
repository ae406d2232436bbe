#include "search/score_text.h"

#include <cstdio>
#include <cstdlib>

#include "search/search_block.h"

namespace {

// Large enough for the widest value of every argument type.
constexpr int kFormatBufferSize = 32;

// The six texts of one score layout, filled with the mate distance where
// a format takes one.
struct ScoreLayout {
  const char* number;
  const char* infinite_white;
  const char* infinite_black;
  const char* mate_now;
  const char* mated_now;
  const char* white_mates;
  const char* black_mates;
};

constexpr ScoreLayout kPlainScore = {"%+.2f", "+infnty", "-infnty", "Mate", "-Mate", "Mat%.2d", "-Mat%.2d"};
constexpr ScoreLayout kColumnScore = {"%7.2f", " +infnty", " -infnty", "   Mate", "  -Mate", "  Mat%.2d", " -Mat%.2d"};

// 32766 mates with the move just made, -32767 is the mated side itself;
// the cases are told apart by the score as the side sees it.
void FormatScoreInto(char* buffer, int v, int side, const ScoreLayout& layout) {
  const bool white = side == kWhite;
  const int w = white ? v : -v;
  if (!IsMateScore(v)) {
    snprintf(buffer, kFormatBufferSize, layout.number, w / 100.0);
  } else if (std::abs(v) >= kInfinity) {
    snprintf(buffer, kFormatBufferSize, "%s", w >= 0 ? layout.infinite_white : layout.infinite_black);
  } else if ((v == kMateBase - 2 && white) || (v == kMatedAtRoot && !white)) {
    snprintf(buffer, kFormatBufferSize, "%s", layout.mate_now);
  } else if ((v == kMateBase - 2 && !white) || (v == kMatedAtRoot && white)) {
    snprintf(buffer, kFormatBufferSize, "%s", layout.mated_now);
  } else {
    const int moves = (kMateBase - std::abs(v)) / 2;
    const bool white_mates = (v > 0) == white;
    snprintf(buffer, kFormatBufferSize, white_mates ? layout.white_mates : layout.black_mates, moves);
  }
}

}  // namespace

const char* FormatScore(int score, int side) {
  thread_local char buffer[kFormatBufferSize];
  FormatScoreInto(buffer, score, side, kPlainScore);
  return buffer;
}

const char* FormatScoreColumn(int score, int side) {
  thread_local char buffer[kFormatBufferSize];
  FormatScoreInto(buffer, score, side, kColumnScore);
  return buffer;
}
