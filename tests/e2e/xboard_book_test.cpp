// Games under a real interface that start from the opening book: XBoard,
// headless under a virtual X server, plays the program against itself,
// both sides with a book built from pgn-extract's opening collection.
// Every game must begin with book moves from both programs. Which line
// they take is printed, not checked: XBoard tells both programs
// "computer" before every game, which narrows the book choice to the one
// best-weighted move of each position, so the games repeat one opening
// until learning changes the weights. Skipped where XBoard, xvfb-run or
// the collection is not installed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using namespace std::chrono_literals;

constexpr const char* kXBoard = "/usr/games/xboard";
constexpr const char* kEco = "/usr/share/pgn-extract/eco.pgn";
constexpr int kGames = 3;

bool Installed(const char* path) { return access(path, X_OK) == 0; }

std::string ReadFile(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
    std::fclose(f);
  }
  return text;
}

// The opening of every game of XBoard's PGN file: the half-moves before
// the first one that carries a thinking comment, that is the moves both
// programs played from the book.
std::vector<std::vector<std::string>> Openings(const std::string& pgn) {
  std::vector<std::vector<std::string>> openings;
  size_t at = 0;
  while ((at = pgn.find("[Event ", at)) != std::string::npos) {
    const size_t next = pgn.find("[Event ", at + 1);
    const std::string text = pgn.substr(at, next == std::string::npos ? std::string::npos : next - at);
    at = next == std::string::npos ? pgn.size() : next;
    const size_t moves_start = text.rfind("]\n");
    const std::string moves = moves_start == std::string::npos ? "" : text.substr(moves_start + 2);
    std::vector<std::string> opening;
    const std::regex token("\\{[^}]*\\}|\\S+");
    for (auto it = std::sregex_iterator(moves.begin(), moves.end(), token); it != std::sregex_iterator(); ++it) {
      const std::string t = it->str();
      if (t[0] == '{') {
        // The commented move was searched, not taken from the book.
        if (!opening.empty()) opening.pop_back();
        break;
      }
      if (std::regex_match(t, std::regex("[0-9]+\\.+"))) continue;
      opening.push_back(t);
    }
    openings.push_back(opening);
  }
  return openings;
}

std::string Text(const std::vector<std::string>& moves) {
  std::string text;
  for (const std::string& m : moves) text += m + " ";
  return text;
}

TEST(XBoardBook, SelfPlayGamesStartFromTheBook) {
  const char* xvfb_run = Installed("/usr/bin/xvfb-run") ? "/usr/bin/xvfb-run" : nullptr;
  if (!Installed(kXBoard) || !xvfb_run || !std::filesystem::exists(kEco))
    GTEST_SKIP() << "XBoard, xvfb-run or pgn-extract is not installed";

  const auto built = e2e::RunBatch({}, e2e::Options().Args({std::string("book create ") + kEco + " 60", "quit"}));
  ASSERT_TRUE(built.HasFile("book.bin")) << built.out;

  e2e::RunDir dir(std::getenv("TAMRIK_E2E_KEEP") != nullptr);
  const std::string first = dir.PathOf("first"), second = dir.PathOf("second");
  for (const std::string& engine_dir : {first, second}) {
    std::filesystem::create_directories(engine_dir);
    std::filesystem::copy_file(built.dir.PathOf("book.bin"), engine_dir + "/book.bin");
  }
  const std::string pgn = dir.PathOf("games.pgn");
  const std::string command = "cd '" + dir.path() + "' && timeout 280 " + xvfb_run + " -a " + kXBoard + " -noGUI" +
                              " -fcp '" + TAMRIK_BINARY + "' -fd '" + first + "'" + " -scp '" + TAMRIK_BINARY +
                              "' -sd '" + second + "'" + " -mg " + std::to_string(kGames) +
                              " -tc 0:05 -inc 0.05 -autoCallFlag true -testClaims true -checkMates true" +
                              " -materialDraws true -adjudicateDrawMoves 80 -popupExitMessage false" + " -sgf '" +
                              pgn + "' > xboard.out 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(dir.PathOf("xboard.out"));

  const auto openings = Openings(ReadFile(pgn));
  ASSERT_EQ(int(openings.size()), kGames) << ReadFile(pgn);
  std::set<std::string> distinct;
  for (const auto& opening : openings) {
    EXPECT_GE(opening.size(), 4u) << Text(opening);
    distinct.insert(Text(opening));
    std::printf("book opening: %s\n", Text(opening).c_str());
  }
  RecordProperty("distinct_openings", int(distinct.size()));

  // Each program's log of each game shows its own book moves.
  for (const std::string& engine_dir : {first, second}) {
    for (int game = 1; game <= kGames; ++game) {
      char name[16];
      std::snprintf(name, sizeof name, "/log.%03d", game);
      const std::string log = ReadFile(engine_dir + name);
      EXPECT_THAT(log, HasSubstr("               book moves {")) << engine_dir << name;
      EXPECT_THAT(log, ::testing::Not(HasSubstr("ERROR"))) << engine_dir << name;
    }
  }
  if (::testing::Test::HasFailure()) dir.Keep();
}

}  // namespace
