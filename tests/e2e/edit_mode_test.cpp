// The "edit" command as an interface and a person use it: the placing
// words, the squares it refuses, the castling rights it infers, its
// prompts, and an input that ends in the middle of an edit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The counts of the "total moves=N  time=S.SS" lines, in order.
std::vector<long long> PerftTotals(const std::string& out) {
  std::vector<long long> totals;
  for (const std::string& line : e2e::Lines(out)) {
    long long total = 0;
    double seconds = 0;
    if (std::sscanf(line.c_str(), "total moves=%lld  time=%lf", &total, &seconds) == 2) totals.push_back(total);
  }
  return totals;
}

TEST(EditCommand, ProtocolEditPlacesMenAndInfersCastling) {
  auto run = e2e::RunBatch({"xboard", "protover 2", "edit", "#", "Ke1", "Ra1", "Rh1", "e4", "xe4", "c", "Ke8",
                            "i9", "Ki9", "d", ".", "perft 1",
                            // The same men with and without the rights.
                            "setboard 4k3/8/8/8/8/8/8/R3K2R w KQ -", "perft 1",
                            "setboard 4k3/8/8/8/8/8/8/R3K2R w - -", "perft 1", "quit"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("unrecognized square i9\nunrecognized square Ki9\n"));
  // The diagram of "d": kings on e1 and e8, rooks in the corners, e4 empty.
  EXPECT_THAT(run.out, HasSubstr("    8  |   | . |   | . |<K>| . |   | . |\n"));
  EXPECT_THAT(run.out, HasSubstr("    4  |   | . |   | . |   | . |   | . |\n"));
  EXPECT_THAT(run.out, HasSubstr("    1  |-R-|   | . |   |-K-|   | . |-R-|\n"));
  // No prompt in protocol mode; every word is logged.
  EXPECT_THAT(run.out, Not(HasSubstr("edit(")));
  EXPECT_THAT(run.File("log.001"), HasSubstr("edit.command:Ke1\n"));
  EXPECT_THAT(run.File("log.001"), HasSubstr("edit.command:.\n"));
  const std::vector<long long> totals = PerftTotals(run.out);
  ASSERT_EQ(totals.size(), 3u);
  EXPECT_EQ(totals[0], totals[1]);
  EXPECT_EQ(totals[1], totals[2] + 2);
}

TEST(EditCommand, ConsolePromptsFollowTheColour) {
  auto run = e2e::RunBatch({"edit", "#", "Kd1", "c", "Kd8", "white", "e4", "black", "c", "x", "end"});
  EXPECT_EQ(run.status, 0);
  // One prompt before each line, in the colour that line is read in.
  EXPECT_THAT(run.out, HasSubstr("edit(white): edit(white): edit(white): edit(black): edit(black): edit(white): "
                                 "edit(white): edit(black): edit(white): unrecognized piece x\nedit(white): "));
  EXPECT_THAT(run.out, Not(HasSubstr("Illegal position")));
}

TEST(EditCommand, ImplausibleEditFallsBackToTheInitialPosition) {
  auto run = e2e::RunBatch({"xboard", "edit", "#", "Ke1", ".", "perft 1", "quit"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("illegal position, no black king\n"));
  EXPECT_THAT(run.out, HasSubstr("Illegal position, using normal initial chess position\n"));
  EXPECT_EQ(PerftTotals(run.out), std::vector<long long>{20});
}

TEST(EditCommand, InputEndingInsideAnEditEndsTheProgram) {
  auto run = e2e::RunBatch({"xboard", "edit", "#", "Ke1", "c", "Ke8"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, Not(HasSubstr("Illegal position")));
}

}  // namespace
