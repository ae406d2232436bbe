// The game record, the log files and the help file from outside: a saved
// game read back by another PGN program, the log switched on and off from
// every state without losing the game, and the help file's pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kPgnExtract = "/usr/games/pgn-extract";

// A game with castling on both sides, captures and a check, long enough
// to wrap.
const std::vector<std::string> kGameMoves = {
    "e4",  "c5",  "Nf3",  "d6",   "d4",   "cxd4",  "Nxd4", "Nf6", "Nc3",  "a6",   "Be3",  "e5",
    "Nb3", "Be6", "f3",   "Be7",  "Qd2",  "O-O",   "O-O-O", "Nbd7", "g4",  "b5",   "g5",   "b4",
    "gxf6", "bxc3", "fxe7", "cxd2+", "Rxd2", "Qxe7"};

std::vector<std::string> ForcedGame(const std::vector<std::string>& moves) {
  std::vector<std::string> lines = {"xboard", "force"};
  lines.insert(lines.end(), moves.begin(), moves.end());
  return lines;
}

// Runs pgn-extract on a file of the run's directory; its exit status and
// everything it said on standard error.
struct ExtractResult {
  int status;
  std::string errors;
  std::string games;
};
ExtractResult RunPgnExtract(const e2e::RunDir& dir, const std::string& name) {
  const std::string errors = dir.PathOf("extract.err"), games = dir.PathOf("extract.out");
  const std::string command =
      std::string(kPgnExtract) + " -o " + games + " " + dir.PathOf(name) + " 2>" + errors;
  const int status = std::system(command.c_str());
  ExtractResult result{status, "", ""};
  if (FILE* file = std::fopen(errors.c_str(), "r")) {
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) result.errors.append(buffer, got);
    std::fclose(file);
  }
  result.games = dir.File("extract.out");
  return result;
}

TEST(SavedGames, AnotherPgnReaderReadsThemWithoutError) {
  if (access(kPgnExtract, X_OK) != 0) GTEST_SKIP() << kPgnExtract << " is not installed";
  std::vector<std::string> lines = ForcedGame(kGameMoves);
  lines.insert(lines.end(), {"result 0-1 {White resigns}", "savegame game.pgn", "quit"});
  const auto run = e2e::RunBatch(lines);
  ASSERT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("PGN save complete.\n"));
  const std::string saved = run.File("game.pgn");
  EXPECT_THAT(saved, HasSubstr("[Result \"0-1\"]\n\n1. e4 c5 2. Nf3 d6 "));
  EXPECT_THAT(saved, HasSubstr("\nb4 13. gxf6 bxc3 14. fxe7 cxd2+ 15. Rxd2 Qxe7 0-1\n"));
  const ExtractResult extract = RunPgnExtract(run.dir, "game.pgn");
  EXPECT_EQ(extract.status, 0) << extract.errors;
  EXPECT_THAT(extract.errors, Not(HasSubstr("llegal"))) << extract.errors;
  EXPECT_THAT(extract.errors, HasSubstr("1 game matched out of 1")) << extract.errors;
  EXPECT_THAT(extract.games, HasSubstr("15. Rxd2 Qxe7 0-1")) << extract.games;
}

TEST(SavedGames, ASetUpGameCarriesAFenThatOtherReadersAccept) {
  if (access(kPgnExtract, X_OK) != 0) GTEST_SKIP() << kPgnExtract << " is not installed";
  const auto run = e2e::RunBatch({"xboard", "force", "setboard 7k/8/1K6/P7/8/8/8/8 b - -", "Kg7", "a6", "Kf6",
                                  "a7", "Ke5", "a8=Q", "savegame setup.pgn", "quit"});
  ASSERT_EQ(run.status, 0);
  EXPECT_THAT(run.File("setup.pgn"),
              HasSubstr("[FEN \"7k/8/1K6/P7/8/8/8/8 b - - 0 1\"]\n[SetUp \"1\"]\n\n"
                        "1... Kg7 2. a6 Kf6 3. a7 Ke5 4. a8=Q *\n"));
  const ExtractResult extract = RunPgnExtract(run.dir, "setup.pgn");
  EXPECT_EQ(extract.status, 0) << extract.errors;
  EXPECT_THAT(extract.errors, Not(HasSubstr("llegal"))) << extract.errors;
  EXPECT_THAT(extract.errors, HasSubstr("1 game matched out of 1")) << extract.errors;
}

// The "setboard" lines that "savepos" printed, in order.
std::vector<std::string> SavedPositions(const std::string& out) {
  std::vector<std::string> positions;
  for (const std::string& line : e2e::Lines(e2e::WithoutPrompts(out)))
    if (line.rfind("setboard ", 0) == 0) positions.push_back(line);
  return positions;
}

TEST(SavedGames, ReadReplaysTheSavedMoves) {
  std::vector<std::string> lines = ForcedGame(kGameMoves);
  lines.insert(lines.end(), {"savepos", "history", "savegame game.pgn", "new", "force", "read game.pgn", "savepos",
                             "history", "setboard 7k/8/1K6/P7/8/8/8/8 b - -", "Kg7", "a6", "savepos",
                             "savegame setup.pgn", "new", "force", "read setup.pgn", "savepos", "quit"});
  const auto run = e2e::RunBatch(lines);
  ASSERT_EQ(run.status, 0);
  const std::vector<std::string> positions = SavedPositions(run.out);
  ASSERT_EQ(positions.size(), 4u) << run.out;
  EXPECT_EQ(positions[0], "setboard r4rk1/3nqppp/p2pb3/4p3/4P3/1N2BP2/PPPR3P/2K2B1R w  - -");
  EXPECT_EQ(positions[1], positions[0]);
  // A game from a set-up position starts from its FEN tag.
  EXPECT_EQ(positions[2], "setboard 8/6k1/PK6/8/8/8/8/8 b  - -");
  EXPECT_EQ(positions[3], positions[2]);
  // Both listings of the first game are the same, move for move.
  const std::string out = run.out;
  const std::string listing = "    white       black\n  1  e4          c5        \n";
  const size_t first = out.find(listing);
  ASSERT_NE(first, std::string::npos) << out;
  const size_t second = out.find(listing, first + 1);
  ASSERT_NE(second, std::string::npos) << out;
  const std::string end = " 15  Rxd2        Qxe7      \n";
  EXPECT_EQ(out.substr(first, out.find(end, first) - first), out.substr(second, out.find(end, second) - second));
  EXPECT_NE(out.find(end, second), std::string::npos) << out;
  // The replay prints the moves it reads.
  EXPECT_THAT(out, HasSubstr("e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6 Be3 e5 Nb3 Be6 f3 Be7 \nQd2 O-O"));
}

TEST(SavedGames, ReadAtTheConsoleTakesTheLinesThatFollow) {
  // Piped input arrives at once: the lines after "read" are its moves,
  // not the game loop's, up to "exit".
  const auto run = e2e::RunBatch({"read", "e4 e5", "Nf3", "Qxf7", "exit", "history", "quit"});
  ASSERT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("type \"exit\" to terminate.\nread.White(1): read.White(2): read.Black(2): "
                                 "illegal move.\nread.Black(2): NOTICE: 59 moves to next time control\n"));
  EXPECT_THAT(run.out, HasSubstr("  1  e4          e5        \n  2  Nf3         ...\n"));
  EXPECT_EQ(run.File("game.001"), "       e4\n       e5\n      Nf3\n");
}

TEST(SavedGames, RenumberedGamesKeepEveryMoveAndReplay) {
  if (access(kPgnExtract, X_OK) != 0) GTEST_SKIP() << kPgnExtract << " is not installed";
  // "mn" gives the current move a number: the record numbers its moves
  // from there, and the saved game says where they start.
  const std::string ruy = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -";
  const auto run = e2e::RunBatch({"xboard", "force", "setboard " + ruy, "mn 3", "Bb5", "Nf6", "savegame ruy.pgn",
                                  "history", "undo", "savepos", "new", "force", "read ruy.pgn", "savepos",
                                  "savegame again.pgn", "new", "force", "mn 100000", "e4", "e5", "savegame far.pgn", "undo", "undo",
                                  "savepos", "quit"});
  ASSERT_EQ(run.status, 0);
  const std::string out = e2e::WithoutPrompts(run.out);
  EXPECT_THAT(run.File("ruy.pgn"), HasSubstr("[FEN \"" + ruy + " 0 3\"]\n[SetUp \"1\"]\n\n3. Bb5 Nf6 *\n"));
  EXPECT_THAT(out, HasSubstr("    white       black\n  3  Bb5         Nf6       \n"));
  // Read back, the game keeps the move numbers its set-up position gives.
  EXPECT_THAT(run.File("again.pgn"), HasSubstr("[FEN \"" + ruy + " 0 3\"]\n[SetUp \"1\"]\n\n3. Bb5 Nf6 *\n"));
  EXPECT_THAT(run.File("far.pgn"),
              HasSubstr("[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 100000\"]\n[SetUp \"1\"]\n\n"
                        "100000. e4 e5 *\n"));
  EXPECT_THAT(out, Not(HasSubstr("llegal"))) << out;
  EXPECT_THAT(out, Not(HasSubstr("ERROR"))) << out;
  // Each undo takes back exactly one half-move; "read" replays the game.
  const std::vector<std::string> positions = SavedPositions(run.out);
  ASSERT_EQ(positions.size(), 3u) << run.out;
  EXPECT_EQ(positions[0], "setboard r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq -");
  EXPECT_EQ(positions[1], "setboard r1bqkb1r/pppp1ppp/2n2n2/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
  EXPECT_EQ(positions[2], "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  for (const char* name : {"ruy.pgn", "far.pgn"}) {
    const ExtractResult extract = RunPgnExtract(run.dir, name);
    EXPECT_EQ(extract.status, 0) << name << ": " << extract.errors;
    EXPECT_THAT(extract.errors, HasSubstr("1 game matched out of 1")) << name << ": " << extract.errors;
  }
}

TEST(SavedGames, WritesThatFailAreNotReportedAsDone) {
  const auto run = e2e::RunBatch({"quit"}, e2e::Options().Args({"savegame /dev/full", "savepos /dev/full"}));
  ASSERT_EQ(run.status, 0);
  EXPECT_THAT(run.out, Not(HasSubstr("complete.")));
  EXPECT_THAT(run.out, HasSubstr("ERROR.  unable to write /dev/full (No space left on device).\n"
                                 "ERROR.  unable to write /dev/full (No space left on device).\n"));
}

TEST(SavedGames, FileNamesThatDoNotFitAreRefusedNotCut) {
  const std::string name = std::string(150, 'n') + ".pgn";
  const std::string cut = name.substr(0, 127);
  const std::vector<std::string> writers = {"savegame " + name, "savepos " + name, "personality save " + name};
  const std::vector<std::string> readers = {"read " + name, "input " + name, "load " + name + " x",
                                            "personality load " + name, "book create " + name + " 10"};
  std::vector<std::string> lines = writers;
  lines.insert(lines.end(), readers.begin(), readers.end());
  lines.push_back("quit");
  // The cut name is there to be read: no reader may take it for the one asked for.
  const auto run = e2e::RunBatch(lines, e2e::Options().File(cut, "setboard 8/8/8/8/8/8/k7/K7 w - -\nexit\n"));
  ASSERT_EQ(run.status, 0);
  const std::string refused = "ERROR.  file name longer than 127 characters: " + name.substr(0, 40) + "...\n";
  size_t count = 0;
  for (size_t at = run.out.find(refused); at != std::string::npos; at = run.out.find(refused, at + 1)) count++;
  EXPECT_EQ(count, writers.size() + readers.size()) << run.out;
  EXPECT_EQ(run.File(cut), "setboard 8/8/8/8/8/8/k7/K7 w - -\nexit\n");
  EXPECT_FALSE(run.HasFile(cut + ".tpf"));
  EXPECT_FALSE(run.HasFile(name));
  EXPECT_THAT(run.out, Not(HasSubstr("complete.")));
  EXPECT_THAT(run.out, Not(HasSubstr("saving to file")));
}

// A log directory of the test's own whose game-history file is /dev/full:
// it opens, and every write of it fails for lack of room, even as root.
class FullHistoryDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tamrik-full-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_EQ(symlink("/dev/full", (dir_ + "/game.001").c_str()), 0);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(FullHistoryDisk, TheGameIsKeptAndTheFailureSaidOnce) {
  const auto run = e2e::RunBatch({"xboard", "force", "e4", "e5", "Nf3", "history", "savegame game.pgn", "undo",
                                  "savepos", "quit"},
                                 e2e::Options().Args({"logpath " + dir_}));
  ASSERT_EQ(run.status, 0);
  const std::string said = "ERROR.  cannot write the game-history file " + dir_ + "/game.001 (No space left on device)";
  const size_t first = run.out.find(said);
  ASSERT_NE(first, std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(said, first + 1), std::string::npos) << run.out;
  EXPECT_THAT(run.out, HasSubstr("  1  e4          e5        \n  2  Nf3         ...\n"));
  EXPECT_THAT(run.File("game.pgn"), HasSubstr("\n\n1. e4 e5 2. Nf3 *\n"));
  EXPECT_THAT(run.out, Not(HasSubstr("llegal")));
  EXPECT_EQ(SavedPositions(run.out),
            std::vector<std::string>{"setboard rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -"});
}

TEST(LogCommand, OffWithNoLogOpenAndOnWhileLoggingKeepTheGame) {
  // "log off" on the command line runs before the files exist and again
  // after; "log on" twice must not open a second pair over the first.
  const auto run = e2e::RunBatch({"xboard", "force", "e4", "e5", "log on", "Nf3", "log on", "Nc6", "history", "quit"},
                                 e2e::Options().Args({"log off"}));
  ASSERT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("  1  e4          e5        \n  2  Nf3         Nc6       \n"));
  // The moves made before logging came back are in the new pair's record.
  EXPECT_FALSE(run.HasFile("log.001"));
  EXPECT_FALSE(run.HasFile("log.003"));
  EXPECT_TRUE(run.HasFile("log.002"));
  EXPECT_EQ(run.File("game.002"), "       e4\n       e5\n      Nf3\n      Nc6\n");
  EXPECT_THAT(run.File("log.002"), HasSubstr("Nc6"));
}

TEST(LogCommand, OnAtStartOpensOnePair) {
  // Command-line words with "log" run before the files exist and again
  // after: the pair the first run opens is the game's pair.
  const auto run = e2e::RunBatch({"xboard", "force", "e4", "quit"}, e2e::Options().Args({"log on"}));
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.File("game.001"), "       e4\n");
  EXPECT_THAT(run.File("log.001"), HasSubstr("e4"));
  EXPECT_FALSE(run.HasFile("log.002"));
  EXPECT_FALSE(run.HasFile("game.002"));
}

TEST(LogCommand, OffDeletesTheCurrentPairButNotTheGame) {
  const auto run = e2e::RunBatch({"xboard", "force", "e4", "log off", "log off", "e5", "history",
                                  "savegame game.pgn", "quit"});
  ASSERT_EQ(run.status, 0);
  EXPECT_FALSE(run.HasFile("log.001"));
  EXPECT_FALSE(run.HasFile("game.001"));
  EXPECT_THAT(run.out, HasSubstr("  1  e4          e5        \n"));
  EXPECT_THAT(run.File("game.pgn"), HasSubstr("\n1. e4 e5 *\n"));
}

TEST(LogCommand, NumberChosenAtStartAndTheLogsTail) {
  const auto run = e2e::RunBatch({"echo", "noise 1000", "noise 2000", "log +2", "log +2 tail.txt", "log +1 ./tail1.txt", "log words", "quit"},
                                 e2e::Options().Args({"log 5"}));
  ASSERT_EQ(run.status, 0);
  EXPECT_TRUE(run.HasFile("log.005"));
  EXPECT_TRUE(run.HasFile("game.005"));
  EXPECT_FALSE(run.HasFile("log.001"));
  // The log holds each input line and each message: the last two lines
  // before "log +2" are the message before it and its own echo.
  // (The second "White(1): " is the prompt.)
  EXPECT_THAT(run.out, HasSubstr("noise level set to 2000.\nWhite(1): noise level set to 2000.\nWhite(1): log +2\n"));
  EXPECT_EQ(run.File("tail.txt"), "White(1): log +2\nWhite(1): log +2 tail.txt\n");
  // A target named by a path is that file, not the path's first part.
  EXPECT_EQ(run.File("tail1.txt"), "White(1): log +1 ./tail1.txt\n");
  EXPECT_THAT(run.out, Not(HasSubstr("usage:  log")));
}

// A help file of two topics; the first runs over more than one page.
std::string HelpFile() {
  std::string text = "<moves> how to enter moves\n";
  for (int i = 1; i <= 30; i++) text += "moves line " + std::to_string(i) + "\n";
  text += "<end>\n<clock> the clocks\nclock line\n<end>\n";
  return text;
}

TEST(HelpCommand, PagesATopicAtTwentyThreeLines) {
  e2e::Session s(e2e::Options().File("tamrik.hlp", HelpFile()));
  ASSERT_TRUE(s.WaitFor("Tamrik v"));
  s.Send("help moves");
  ASSERT_TRUE(s.WaitFor("<return> for more..."));
  const std::string first = e2e::WithoutPrompts(s.Output());
  EXPECT_THAT(first, HasSubstr("moves line 1\n"));
  EXPECT_THAT(first, HasSubstr("moves line 23\n<return> for more..."));
  EXPECT_THAT(first, Not(HasSubstr("moves line 24")));
  EXPECT_THAT(first, Not(HasSubstr("<moves>")));
  s.Send("");
  ASSERT_TRUE(s.WaitFor("moves line 30\n"));
  s.Send("help clock");
  ASSERT_TRUE(s.WaitFor("clock line\n"));
  s.Send("help castling");
  ASSERT_TRUE(s.WaitFor("Sorry, no help available for \"castling\"\n"));
  s.Send("quit");
  EXPECT_EQ(s.WaitExit(), 0);
  // The first topic's end marker ends its text: the second is not shown.
  EXPECT_THAT(s.Output(), Not(HasSubstr("the clocks\nclock line\n<end>")));
}

TEST(HelpCommand, WithoutAHelpFile) {
  const auto run = e2e::RunBatch({"help", "quit"});
  EXPECT_THAT(run.out, HasSubstr("ERROR.  Unable to open \"tamrik.hlp\" -- help unavailable\n"));
}

}  // namespace
