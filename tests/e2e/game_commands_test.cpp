// The game and position commands from outside: a game built from passes
// and forced moves, taken back by undo and remove and replayed from the
// game-history file, with perft counts as the fingerprint of each
// position; set-ups from a position file, wild 7, the mirrored boards and
// the move number.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The counts every "total moves=" line of the output reports, in order.
std::vector<long long> PerftTotals(const std::string& out) {
  std::vector<long long> totals;
  const std::regex total("total moves=([0-9]+)  time=[0-9]+\\.[0-9][0-9]\n");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), total); it != std::sregex_iterator(); ++it)
    totals.push_back(std::stoll((*it)[1]));
  return totals;
}

// The NOTICE lines of the replays, in order.
std::vector<int> Notices(const std::string& out) {
  std::vector<int> counts;
  const std::regex notice("NOTICE: ([0-9]+) moves to next time control\n");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), notice); it != std::sregex_iterator(); ++it)
    counts.push_back(std::stoi((*it)[1]));
  return counts;
}

std::string Slots(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += std::string(9 - word.size(), ' ') + word + "\n";
  return text;
}

// Two-ply counts of the positions the game passes through.
constexpr long long kStart = 400;          // white to move
constexpr long long kAfterE4 = 600;        // black to move
constexpr long long kAfterE4E5 = 835;      // white to move
constexpr long long kAfterE4E5Nf3 = 779;   // black to move

TEST(GameCommands, TakeBacksReplayTheGameRecord) {
  // Without the game loop's moves: a pass hands the turn over and the
  // console "force" then replaces that pass by a move.
  const auto run = e2e::RunBatch({"black", "force e4", "perft 2",
                                  "white", "force e5", "perft 2",
                                  "black", "force Nf3", "perft 2",
                                  "undo", "perft 2",
                                  "undo", "perft 2",
                                  // Black to move at move 2: after Nf3.
                                  "reset 2", "perft 2",
                                  "remove", "perft 2",
                                  "undo", "perft 2",
                                  "reset 2", "perft 2",
                                  "quit"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(PerftTotals(run.out), (std::vector<long long>{kAfterE4, kAfterE4E5, kAfterE4E5Nf3, kAfterE4E5, kAfterE4,
                                                          kAfterE4E5Nf3, kAfterE4, kStart, kAfterE4E5}))
      << run.out;
  // Each replay counts the replayed moves of the side the program plays
  // (the side not to move).
  EXPECT_EQ(Notices(run.out), (std::vector<int>{60, 59, 59, 59, 59, 58, 59, 60, 59})) << run.out;
  // Take-backs leave the record alone.
  EXPECT_EQ(run.File("game.001"), Slots({"e4", "e5", "Nf3"}));
  EXPECT_THAT(run.out, Not(HasSubstr("ERROR!")));
}

TEST(GameCommands, ForcedMovesFromACommandFileAreEchoed) {
  const auto run = e2e::RunBatch({"input moves.cmd", "perft 2", "force Kd2", "quit"},
                                 e2e::Options().File("moves.cmd", "black\nforce e4\nwhite\nforce e5\n"));
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("NOTICE: 60 moves to next time control\ne4\n"));
  EXPECT_THAT(run.out, HasSubstr("NOTICE: 59 moves to next time control\ne5\n"));
  EXPECT_EQ(PerftTotals(run.out), std::vector<long long>{kAfterE4E5});
  // Typed at the console, an illegal move is said to be one.
  EXPECT_THAT(run.out, HasSubstr("Illegal move: Kd2\nillegal move.\n"));
  EXPECT_EQ(run.File("game.001"), Slots({"e4", "e5"}));
}

TEST(GameCommands, RenumberedSetUpReplaysNoneOfTheEarlierGame) {
  // A new set-up restarts the record; "mn" renumbers it, so a reset to
  // the set-up's move must not read the earlier game's e4 against two
  // bare kings.
  const auto run = e2e::RunBatch(
      {"black", "force e4", "setboard 4k3/8/8/8/8/8/8/4K3 w - -", "mn 2", "reset 2", "perft 1", "quit"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, Not(HasSubstr("ERROR!")));
  EXPECT_EQ(PerftTotals(run.out), std::vector<long long>{5});
}

TEST(GameCommands, MoveNumberBelowOneIsRefused) {
  const auto run = e2e::RunBatch({"mn 0", "mn -4", "black", "mn 5", "white", "black", "quit"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(e2e::WithoutPrompts(run.out), HasSubstr("usage:  mn <number>\nusage:  mn <number>\n"));
  EXPECT_THAT(run.out, HasSubstr("move number set to 5\n"));
  // "mn 5" renumbers the game: white's pass is now the one of move 5, in
  // slot 0; "white" takes it back and "black" records it again there.
  EXPECT_EQ(run.File("game.001"), "     pass\n");
}

TEST(GameCommands, UndoWithNothingToTakeBackChangesNothing) {
  // Black to move from a set-up: the record holds only white's pass.
  // At the console the program answers black's move at once.
  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{"xboard", "force"}, std::vector<std::string>{"sd 1"}}) {
    std::vector<std::string> lines = mode;
    lines.insert(lines.end(), {"setboard 4k3/4Q3/8/8/8/8/8/4K3 b - - 0 1", "undo", "savepos", "remove", "savepos",
                               "Qe6", "Kxe7", "quit"});
    const auto run = e2e::RunBatch(lines);
    ASSERT_EQ(run.status, 0);
    const std::string out = e2e::WithoutPrompts(run.out);
    EXPECT_THAT(out, HasSubstr("setboard 4k3/4Q3/8/8/8/8/8/4K3 b  - -\nFEN save complete.\n"
                               "setboard 4k3/4Q3/8/8/8/8/8/4K3 b  - -\nFEN save complete.\n"))
        << out;
    // The move stays with black: white's move is refused, black's taken.
    EXPECT_THAT(out, HasSubstr("Illegal move: Qe6\n")) << out;
    EXPECT_THAT(out, Not(HasSubstr("Illegal move: Kxe7"))) << out;
    // Taking the queen leaves bare kings.
    EXPECT_THAT(out, HasSubstr("nsufficient material")) << out;
  }
}

TEST(GameCommands, PositionsFromAFileWildSevenAndMirrors) {
  const auto run = e2e::RunBatch(
      {"load positions.txt rook", "perft 1", "search O-O-O",
       "flip", "perft 1", "search O-O-O", "flip", "perft 1",
       "flop", "perft 1", "search O-O-O",
       "load positions.txt nothing", "perft 1",
       "load missing.txt rook", "load positions.txt",
       "wild 7", "perft 2", "wild 3", "wild", "quit"},
      e2e::Options().File("positions.txt",
                          "title queen ending\nsetboard 4k3/8/8/8/8/8/8/3QK3 w - -\n"
                          "title rook ending\nsetboard 4k3/8/8/8/8/8/8/R3K3 w Q -\n"));
  EXPECT_EQ(run.status, 0);
  // The rook ending: 16 rook moves, 5 king moves and castling. Flipped,
  // black castles the same way; flopped, the king left e1 and the right
  // is gone. "nothing" is no title: the flopped position stays. Wild 7:
  // 4k/5ppp/////PPP/3K/ w.
  EXPECT_EQ(PerftTotals(run.out), (std::vector<long long>{16, 16, 16, 15, 15, 100}));
  EXPECT_THAT(run.out, HasSubstr("Illegal move: O-O-O\nIllegal move: O-O-O\nillegal move.\n"));
  EXPECT_THAT(run.out, HasSubstr("file does not exist.\n"));
  EXPECT_THAT(run.out, HasSubstr("usage:  input <filename> title\n"));
  EXPECT_THAT(run.out, HasSubstr("sorry, only wild7 implemented at present\n"));
  EXPECT_THAT(run.out, HasSubstr("usage:  wild <value>\n"));
}

TEST(GameCommands, NewInProtocolModeStartsAGame) {
  const auto run =
      e2e::RunBatch({"xboard", "setboard 4k3/8/8/8/8/8/8/4K3 w - -", "perft 1", "new", "perft 1", "quit"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("tellicsnoalias set 1 Tamrik v23.1 ZW (1 cpu)\n"));
  EXPECT_EQ(PerftTotals(run.out), (std::vector<long long>{5, 20}));
}

}  // namespace
