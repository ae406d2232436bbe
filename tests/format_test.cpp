/*
 * Pins the exact text that the time, node-count and score formatters and the board diagram
 * produce, and checks that the wall clock counts in hundredths of a second. The formatter tests
 * are tables: each row gives an input and the text expected, and the input is streamed so that a
 * failing row can be told from the others. The formatters return pointers to buffers they keep
 * themselves, so two further tests check that neither another formatter nor another thread
 * overwrites a result. The diagram tests build a position by hand, print it into memory and
 * compare the text.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "position/board_diagram.h"
#include "base/format.h"
#include "base/wall_clock.h"
#include "search/score_text.h"

namespace {

// One duration and its two renderings: plain has no padding, fixed is the same text right-aligned
// in six columns. A longer text widens the column instead of being cut, as 1000:00 shows.
struct TimeCase {
  u32 centiseconds;
  const char* plain;
  const char* fixed;
};

// Below a minute the text is seconds and hundredths, from 6000 on it is minutes and whole seconds.
// The fraction is dropped, not rounded: 6099 is still 1:00. Minutes are not folded into hours, so
// the largest u32, 42949672 whole seconds, reads 715827:52.
TEST(FormatTime, CaseTable) {
  const TimeCase cases[] = {
      {0, "0.00", "  0.00"},
      {5, "0.05", "  0.05"},
      {150, "1.50", "  1.50"},
      {5999, "59.99", " 59.99"},
      {6000, "1:00", "  1:00"},
      {6099, "1:00", "  1:00"},
      {6100, "1:01", "  1:01"},
      {12345, "2:03", "  2:03"},
      {359999, "59:59", " 59:59"},
      {600000, "100:00", "100:00"},
      {6000000, "1000:00", "1000:00"},
      {4294967295u, "715827:52", "715827:52"},
  };
  for (const TimeCase& c : cases) {
    EXPECT_EQ(std::string(FormatTime(c.centiseconds)), c.plain) << c.centiseconds;
    EXPECT_EQ(std::string(FormatTimeFixed(c.centiseconds)), c.fixed) << c.centiseconds;
  }
}

// Thousands are cut and millions are rounded to one decimal. 999999 therefore stays 999K and
// cannot become 1000K, while 123456789 becomes 123.5M.
TEST(FormatCount, CaseTable) {
  const struct {
    u64 count;
    const char* text;
  } cases[] = {
      {0, "0"},          {999, "999"},         {1000, "1K"},         {1999, "1K"},
      {999999, "999K"},  {1000000, "1.0M"},    {1500000, "1.5M"},    {1049999, "1.0M"},
      {123456789, "123.5M"},
      {5000000000ull, "5000.0M"},  // node counts beyond 32 bits
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(FormatCount(c.count)), c.text) << c.count;
}

// The sign is turned round when side is black, so 50 for black reads -0.50. The column form drops
// the plus of an ordinary score and pads on the left, mostly to seven characters.
struct ScoreCase {
  int score;
  int side;
  const char* plain;
  const char* column;
};

// The mate number fits (32767 - |score| + 1) / 2 with the remainder dropped: 32764 gives 4 / 2,
// Mat02, and 32469 gives 299 / 2, Mat149. Two values stand outside this rule and read Mate, 32766
// and -32767, so the two signs are not mirror images. Three-digit mates and the infinity texts
// take eight characters in the column form.
TEST(FormatScore, CaseTable) {
  const ScoreCase cases[] = {
      {0, kWhite, "+0.00", "   0.00"},
      {50, kWhite, "+0.50", "   0.50"},
      {-50, kBlack, "+0.50", "   0.50"},
      {50, kBlack, "-0.50", "  -0.50"},
      {-12345, kWhite, "-123.45", "-123.45"},
      // 32468 is the last plain score, 32469 the first mate score.
      {32468, kWhite, "+324.68", " 324.68"},
      {-32468, kBlack, "+324.68", " 324.68"},
      {32469, kWhite, "Mat149", "  Mat149"},
      {-32469, kWhite, "-Mat149", " -Mat149"},
      // Mate in moves, read from white's side.
      {32764, kWhite, "Mat02", "  Mat02"},
      {32764, kBlack, "-Mat02", " -Mat02"},
      {-32764, kWhite, "-Mat02", " -Mat02"},
      {-32764, kBlack, "Mat02", "  Mat02"},
      {32767, kWhite, "Mat00", "  Mat00"},
      {-32766, kWhite, "-Mat01", " -Mat01"},
      {32768, kBlack, "-Mat00", " -Mat00"},
      // A move that mates at once, and the mated side.
      {32766, kWhite, "Mate", "   Mate"},
      {-32767, kBlack, "Mate", "   Mate"},
      {32766, kBlack, "-Mate", "  -Mate"},
      {-32767, kWhite, "-Mate", "  -Mate"},
      // Window bounds.
      {32769, kWhite, "+infnty", " +infnty"},
      {32769, kBlack, "-infnty", " -infnty"},
      {-32769, kWhite, "-infnty", " -infnty"},
      {-32769, kBlack, "+infnty", " +infnty"},
      {40000, kWhite, "+infnty", " +infnty"},
  };
  for (const ScoreCase& c : cases) {
    EXPECT_EQ(std::string(FormatScore(c.score, c.side)), c.plain) << c.score << " side " << c.side;
    EXPECT_EQ(std::string(FormatScoreColumn(c.score, c.side)), c.column) << c.score << " side " << c.side;
  }
}

// All five results are fetched before the first is compared. With a buffer shared between two
// formatters, the earlier pointer would show the later text.
TEST(Formatters, EachKeepsItsOwnBuffer) {
  const char* time = FormatTime(6000);
  const char* count = FormatCount(1500000);
  const char* score = FormatScore(32764, kWhite);
  const char* column = FormatScoreColumn(-50, kBlack);
  const char* fixed = FormatTimeFixed(5);
  EXPECT_STREQ(time, "1:00");
  EXPECT_STREQ(count, "1.5M");
  EXPECT_STREQ(score, "Mat02");
  EXPECT_STREQ(column, "   0.50");
  EXPECT_STREQ(fixed, "  0.05");
}

// The main thread's pointer is held while the worker formats a thousand other scores. It must
// still read +1.50 afterwards, and the worker's last score, -999, must read -9.99.
TEST(Formatters, ThreadsDoNotShareBuffers) {
  const char* mine = FormatScore(150, kWhite);
  std::string theirs;
  const char* their_buffer = nullptr;
  std::thread worker([&] {
    for (int i = 0; i < 1000; i++) their_buffer = FormatScore(-i, kWhite);
    // Copied inside the worker, because a buffer that belongs to a thread does not outlive it.
    // After the join only the address is compared.
    theirs = their_buffer;
  });
  worker.join();
  EXPECT_NE(mine, their_buffer);
  EXPECT_STREQ(mine, "+1.50");
  EXPECT_EQ(theirs, "-9.99");
}

TEST(WallClock, CountsCentiseconds) {
  const i32 start = WallClockCentiseconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  const i32 elapsed = WallClockCentiseconds() - start;
  // 120 ms are 12 ticks; the bound leaves one tick of slack for the clock's granularity.
  EXPECT_GE(elapsed, 11);
  EXPECT_LE(elapsed, 200);  // generous for a loaded machine
}

// Row 0 is white's back rank. White men are positive and black men negative, and the squares not
// set here stay zero, which means empty.
BoardState StartArray() {
  BoardState position{};
  const int back_rank[8] = {kRook, kKnight, kBishop, kQueen, kKing, kBishop, kKnight, kRook};
  for (int file = 0; file < 8; file++) {
    position.board[SquareAt(0, file)] = i8(back_rank[file]);
    position.board[SquareAt(1, file)] = kPawn;
    position.board[SquareAt(6, file)] = -kPawn;
    position.board[SquareAt(7, file)] = i8(-back_rank[file]);
  }
  return position;
}

std::string Diagram(const BoardState& position) {
  char* text = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&text, &size);
  PrintBoardDiagram(stream, position);
  // The stream must be closed before text and size are read, since open_memstream only settles
  // them on a flush or close. The buffer then belongs to the caller, hence the copy and the free.
  fclose(stream);
  std::string result(text, size);
  free(text);
  return result;
}

// Row 7 is printed first, so white is at the bottom. Black men stand in angle brackets and white
// men between dashes; an empty dark square has a dot and an empty light one is blank.
TEST(BoardDiagram, StartPosition) {
  const std::string rule = "       +---+---+---+---+---+---+---+---+\n";
  const std::string expected = "\n" + rule +
                               "    8  |<R>|<N>|<B>|<Q>|<K>|<B>|<N>|<R>|\n" + rule +
                               "    7  |<P>|<P>|<P>|<P>|<P>|<P>|<P>|<P>|\n" + rule +
                               "    6  |   | . |   | . |   | . |   | . |\n" + rule +
                               "    5  | . |   | . |   | . |   | . |   |\n" + rule +
                               "    4  |   | . |   | . |   | . |   | . |\n" + rule +
                               "    3  | . |   | . |   | . |   | . |   |\n" + rule +
                               "    2  |-P-|-P-|-P-|-P-|-P-|-P-|-P-|-P-|\n" + rule +
                               "    1  |-R-|-N-|-B-|-Q-|-K-|-B-|-N-|-R-|\n" + rule +
                               "         a   b   c   d   e   f   g   h\n\n";
  EXPECT_EQ(Diagram(StartArray()), expected);
}

// Here the black men stand on light squares and the white men on dark ones, and the square's
// colour must not alter their marks. The empty first and last ranks check the dots from both ends:
// a1 is dark, a8 is light.
TEST(BoardDiagram, EveryManOnLightAndDarkSquares) {
  BoardState position{};
  position.board[SquareAt(3, 0)] = -kKnight;  // a4, light
  position.board[SquareAt(3, 1)] = kBishop;   // b4, dark
  position.board[SquareAt(3, 2)] = -kQueen;   // c4, light
  position.board[SquareAt(3, 3)] = kKing;     // d4, dark
  position.board[SquareAt(3, 4)] = -kKing;
  position.board[SquareAt(3, 5)] = kQueen;
  position.board[SquareAt(3, 6)] = -kBishop;
  position.board[SquareAt(3, 7)] = kKnight;
  const std::string text = Diagram(position);
  EXPECT_NE(text.find("    4  |<N>|-B-|<Q>|-K-|<K>|-Q-|<B>|-N-|\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    1  | . |   | . |   | . |   | . |   |\n"), std::string::npos) << text;
  EXPECT_NE(text.find("    8  |   | . |   | . |   | . |   | . |\n"), std::string::npos) << text;
}

}  // namespace
