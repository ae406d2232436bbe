// Whole games under a real interface: XBoard, headless under a virtual X
// server, plays a short match of the program against itself with
// pondering on, one side with two threads. Every game must end with a
// real result (mate, a draw claim or adjudication, a resignation), and
// neither program may play or meet an illegal move, lose on time, exit,
// or print an error into its log. Skipped where XBoard or xvfb-run is
// not installed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kXBoard = "/usr/games/xboard";
constexpr int kGames = 4;

bool Installed(const char* path) { return access(path, X_OK) == 0; }

std::string FindXvfbRun() {
  for (const char* path : {"/usr/bin/xvfb-run", "/usr/local/bin/xvfb-run"})
    if (Installed(path)) return path;
  return "";
}

struct PgnGame {
  std::string result;       // the Result tag
  std::string last_comment; // the comment in front of the result: why the game ended
  int half_moves = 0;
};

// The games of XBoard's PGN file: tags, moves and the closing comment.
std::vector<PgnGame> ReadGames(const std::string& pgn) {
  std::vector<PgnGame> games;
  size_t at = 0;
  while ((at = pgn.find("[Event ", at)) != std::string::npos) {
    const size_t next = pgn.find("[Event ", at + 1);
    const std::string text = pgn.substr(at, next == std::string::npos ? std::string::npos : next - at);
    at = next == std::string::npos ? pgn.size() : next;
    PgnGame game;
    std::smatch result;
    if (std::regex_search(text, result, std::regex("\\[Result \"([^\"]*)\"\\]"))) game.result = result[1];
    // The moves follow the last tag line.
    const size_t moves_start = text.rfind("]\n");
    std::string moves = moves_start == std::string::npos ? "" : text.substr(moves_start + 2);
    std::string plain;
    for (size_t i = 0; i < moves.size(); ++i) {
      if (moves[i] == '{') {
        const size_t close = moves.find('}', i);
        if (close == std::string::npos) break;
        game.last_comment = moves.substr(i + 1, close - i - 1);
        i = close;
        plain += ' ';
      } else {
        plain += moves[i];
      }
    }
    const std::regex blanks("\\s+");
    const std::vector<std::string> tokens(std::sregex_token_iterator(plain.begin(), plain.end(), blanks, -1),
                                          std::sregex_token_iterator());
    for (const std::string& token : tokens) {
      if (token.empty() || std::regex_match(token, std::regex("[0-9]+\\.+"))) continue;
      if (token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*") continue;
      ++game.half_moves;
    }
    games.push_back(game);
  }
  return games;
}

TEST(XBoardMatch, SelfPlayWithPonderingEndsEveryGameWithARealResult) {
  const std::string xvfb_run = FindXvfbRun();
  if (!Installed(kXBoard) || xvfb_run.empty()) GTEST_SKIP() << "XBoard or xvfb-run is not installed";

  e2e::RunDir dir(std::getenv("TAMRIK_E2E_KEEP") != nullptr);
  const std::string first = dir.PathOf("first"), second = dir.PathOf("second");
  std::filesystem::create_directories(first);
  std::filesystem::create_directories(second);
  const std::string pgn = dir.PathOf("games.pgn"), debug = dir.PathOf("xboard.debug");

  // Six seconds a game and a tenth of a second a move: fast, but every
  // game still runs to its end. Long games are drawn by adjudication.
  const std::string command =
      "cd '" + dir.path() + "' && timeout 280 " + xvfb_run + " -a " + kXBoard + " -noGUI" +
      " -fcp '" + TAMRIK_BINARY + "' -fd '" + first + "' -firstInitString 'new\\nmt 2\\n'" +
      " -scp '" + TAMRIK_BINARY + "' -sd '" + second + "'" +
      " -mg " + std::to_string(kGames) + " -tc 0:06 -inc 0.1 -ponder -autoCallFlag true" +
      " -testClaims true -checkMates true -materialDraws true -adjudicateDrawMoves 150" +
      " -popupExitMessage false -sgf '" + pgn + "' -debug -nameOfDebugFile '" + debug + "'" +
      " > xboard.out 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << e2e::ReadFile(dir.PathOf("xboard.out"));

  const std::vector<PgnGame> games = ReadGames(e2e::ReadFile(pgn));
  ASSERT_EQ(int(games.size()), kGames) << e2e::ReadFile(pgn);
  int half_moves = 0;
  for (size_t i = 0; i < games.size(); ++i) {
    const PgnGame& g = games[i];
    half_moves += g.half_moves;
    EXPECT_THAT((std::vector<std::string>{"1-0", "0-1", "1/2-1/2"}), ::testing::Contains(g.result))
        << "game " << i + 1 << ": " << g.last_comment;
    for (const char* bad : {"time", "llegal", "crash", "exit", "False", "flag", "forfeit", "disconnect", "rror"})
      EXPECT_THAT(g.last_comment, Not(HasSubstr(bad))) << "game " << i + 1;
    EXPECT_GT(g.half_moves, 0) << "game " << i + 1;
  }

  // What each program printed, as XBoard's debug file has it, and the
  // programs' own logs.
  const std::string transcript = e2e::ReadFile(debug);
  EXPECT_THAT(transcript, Not(HasSubstr("Illegal move")));
  EXPECT_THAT(transcript, Not(HasSubstr("ERROR")));
  int logs = 0;
  for (const std::string& engine_dir : {first, second}) {
    for (const auto& entry : std::filesystem::directory_iterator(engine_dir)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("log.", 0) != 0) continue;
      ++logs;
      const std::string log = e2e::ReadFile(entry.path().string());
      EXPECT_THAT(log, Not(HasSubstr("ERROR"))) << entry.path();
      EXPECT_THAT(log, Not(HasSubstr("Illegal move"))) << entry.path();
    }
  }
  EXPECT_GE(logs, 2 * kGames);
  std::printf("XBoard match: %d games, %d half-moves\n", int(games.size()), half_moves);
  RecordProperty("games", int(games.size()));
  RecordProperty("half_moves", half_moves);
  if (::testing::Test::HasFailure()) dir.Keep();
}

}  // namespace
