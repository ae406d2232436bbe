// Whole games at the console and through the protocol: the moves and their
// game-history slots, results and draw claims, and the thinking lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "e2e/driver.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

// The half-moves of a game-history file, slot by slot, without padding.
std::vector<std::string> Slots(const std::string& file) {
  std::vector<std::string> slots;
  for (size_t at = 0; at + 10 <= file.size(); at += 10) {
    const std::string slot = file.substr(at, 10);
    EXPECT_EQ(slot[9], '\n') << "slot " << slots.size();
    const size_t first = slot.find_first_not_of(' ');
    slots.push_back(first < 9 ? slot.substr(first, 9 - first) : "");
  }
  EXPECT_EQ(file.size() % 10, 0u);
  return slots;
}

// Every "<Side>(<n>): <move>" line the program printed for its own moves
// (after the alarm bell, when it rings).
std::vector<std::string> OwnMoves(const std::string& out, const std::string& side) {
  std::vector<std::string> moves;
  const std::regex line("(?:^|\n)\a?" + side + "\\([0-9]+\\): (\\S+)\n");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    moves.push_back((*it)[1]);
  return moves;
}

const std::regex kSan("(O-O(-O)?|[NBRQK][a-h]?[1-8]?x?[a-h][1-8]|([a-h]x)?[a-h][1-8](=[NBRQ])?)[+#]?");

TEST(ConsoleGame, EngineAnswersEachMoveAndTheFileHoldsEveryHalfMove) {
  // d4 and Nc3 are legal whatever black answers: no black man reaches d3,
  // d4 or c3 in two moves, and Nc3 covers both checks black can give.
  const auto run = e2e::RunBatch({"ponder off", "sd 4", "e4", "d4", "Nc3", "quit"}, e2e::Options().Timeout(120s));
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_THAT(run.out, HasSubstr("White(1): "));
  const std::vector<std::string> replies = OwnMoves(run.out, "Black");
  ASSERT_EQ(replies.size(), 3u) << run.out;
  for (const std::string& move : replies) EXPECT_TRUE(std::regex_match(move, kSan)) << move;
  // The prompt for each of white's moves follows black's answer to the last.
  EXPECT_THAT(run.out, HasSubstr("Black(1): " + replies[0] + "\n"));
  EXPECT_THAT(run.out, HasSubstr("White(2): "));
  EXPECT_THAT(run.out, HasSubstr("White(4): "));
  const std::vector<std::string> expected = {"e4", replies[0], "d4", replies[1], "Nc3", replies[2]};
  EXPECT_EQ(Slots(run.File("game.001")), expected);
}

TEST(ConsoleGame, IllegalAndUnknownLinesLeaveTheGameAsItWas) {
  const auto run = e2e::RunBatch({"sd 2", "e5", "Ke2", "e4", "quit"}, e2e::Options().Timeout(60s));
  ASSERT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("Illegal move: e5\n"));
  EXPECT_THAT(run.out, HasSubstr("Illegal move: Ke2\n"));
  EXPECT_EQ(OwnMoves(run.out, "Black").size(), 1u);
  EXPECT_EQ(Slots(run.File("game.001")).front(), "e4");
}

// One set-up position, the opponent's move, and what follows it.
struct ResultCase {
  const char* name;
  std::vector<std::string> lines;
  std::string expected;       // printed in this order, with anything between
  std::string not_expected;   // never printed
};

TEST(ResultLines, MateStalemateAndInsufficientMaterial) {
  const ResultCase cases[] = {
      {"the opponent mates",
       {"setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - -", "Ra8#"},
       "                                    (no moves)\n|1-0 {White mates}\n",
       "stalemate"},
      {"the opponent mates as black",
       {"setboard 4k3/1r6/8/8/8/8/5PPP/6K1 b - -", "Rb1#"},
       "0-1 {Black mates}\n",
       "stalemate"},
      {"the program mates",
       {"sd 3", "setboard 6k1/5ppp/8/8/8/8/8/R5K1 b - -", "Kh8"},
       "White(2): Ra8#\n|1-0 {White mates}\n",
       "stalemate"},
      {"the program mates as black",
       {"sd 3", "setboard r5k1/8/8/8/8/8/5PPP/6K1 w - -", "Kh1"},
       "Black(1): Ra1#\n|0-1 {Black mates}\n",
       "stalemate"},
      {"the program is stalemated",
       {"setboard 7k/8/8/5Q2/8/8/8/6K1 w - -", "Qf7"},
       "stalemate\n|1/2-1/2 {stalemate}\n",
       "mates"},
      {"insufficient material after each move",
       {"sd 3", "setboard 4k3/8/8/8/8/8/3r4/4K3 w - -", "Kxd2"},
       "I claim a draw due to insufficient material.\n|Black(1): "
       "|I claim a draw due to insufficient material after my move.\n",
       "mates"},
      {"knight and bishop against a bare king is no dead draw",
       {"sd 3", "setboard 4k3/8/8/8/8/8/3r4/1N2KB2 w - -", "Kxd2"},
       "Black(1): ",
       "insufficient material"},
  };
  for (const ResultCase& c : cases) {
    std::vector<std::string> lines = c.lines;
    lines.push_back("quit");
    const auto run = e2e::RunBatch(lines, e2e::Options().Timeout(60s));
    EXPECT_EQ(run.status, 0) << c.name;
    size_t at = 0;
    std::string rest = c.expected;
    while (!rest.empty()) {
      const size_t bar = rest.find('|');
      const std::string piece = rest.substr(0, bar);
      rest = bar == std::string::npos ? "" : rest.substr(bar + 1);
      const size_t found = run.out.find(piece, at);
      ASSERT_NE(found, std::string::npos) << c.name << ": no \"" << piece << "\" in\n" << run.out.substr(at);
      at = found + piece.size();
    }
    EXPECT_THAT(run.out, Not(HasSubstr(c.not_expected))) << c.name;
  }
}

TEST(ResultLines, ProtocolFormsGoToTheInterface) {
  const auto mate = e2e::RunBatch({"xboard", "setboard 6k1/5ppp/8/8/8/8/8/R5K1 w - -", "Ra8#", "quit"});
  EXPECT_THAT(mate.out, HasSubstr("1-0 {White mates}\n"));
  const auto stalemate = e2e::RunBatch({"xboard", "setboard 7k/8/8/5Q2/8/8/8/6K1 w - -", "Qf7", "quit"});
  EXPECT_THAT(stalemate.out, HasSubstr("1/2-1/2 {stalemate}\n"));
  EXPECT_THAT(stalemate.out, Not(HasSubstr("\nstalemate\n")));
  // Each result once: the interface takes a second line for a second game.
  const size_t first = stalemate.out.find("1/2-1/2 {stalemate}");
  EXPECT_EQ(stalemate.out.find("1/2-1/2 {stalemate}", first + 1), std::string::npos) << stalemate.out;
  const auto material = e2e::RunBatch({"xboard", "sd 3", "setboard 4k3/8/8/8/8/8/3r4/4K3 w - -", "Kxd2", "quit"});
  EXPECT_THAT(material.out, HasSubstr("1/2-1/2 {Insufficient material}\n"));
  EXPECT_THAT(material.out, HasSubstr("move K"));
  // The claim texts are general output, which protocol mode does not show.
  EXPECT_THAT(material.out, Not(HasSubstr("I claim")));
}

// The output each line produced, up to the answer to a ping sent after it.
std::vector<std::string> OutputPerLine(e2e::Session& s, const std::vector<std::string>& lines) {
  std::vector<std::string> outputs;
  int ping = 0;
  for (const std::string& line : lines) {
    EXPECT_TRUE(s.Send(line));
    const std::string pong = "pong " + std::to_string(++ping) + "\n";
    EXPECT_TRUE(s.Send("ping " + std::to_string(ping)));
    const e2e::Match m = s.WaitFor(pong);
    EXPECT_TRUE(m) << line;
    outputs.push_back(m.seen.substr(0, m.seen.size() - pong.size()));
  }
  return outputs;
}

TEST(DrawClaims, RepetitionOnExactlyTheThirdOccurrence) {
  e2e::Session s;
  ASSERT_TRUE(s.Send("xboard"));
  ASSERT_TRUE(s.Send("force"));
  std::vector<std::string> moves;
  for (int cycle = 0; cycle < 3; cycle++)
    for (const char* move : {"Nf3", "Nf6", "Ng1", "Ng8"}) moves.push_back(move);
  moves.push_back("Nf3");
  const std::vector<std::string> outputs = OutputPerLine(s, moves);
  const std::string claim = "1/2-1/2 {Drawn by 3-fold repetition}\n";
  for (size_t ply = 1; ply <= outputs.size(); ply++) {
    // The start position is back for the third time after ply 8; each of
    // the next three positions then has its third time, the fourth
    // occurrences claim nothing.
    const bool third = ply >= 8 && ply <= 11;
    EXPECT_EQ(outputs[ply - 1].find(claim) != std::string::npos, third) << "ply " << ply << ": " << outputs[ply - 1];
  }
  s.Send("quit");
  EXPECT_EQ(s.WaitExit(), 0);
}

TEST(DrawClaims, FiftyMovesAfterTheHundredthQuietPly) {
  e2e::Session s;
  ASSERT_TRUE(s.Send("xboard"));
  ASSERT_TRUE(s.Send("force"));
  ASSERT_TRUE(s.Send("e4"));  // the count starts after the last pawn move
  std::vector<std::string> moves;
  for (int cycle = 0; cycle < 25; cycle++)
    for (const char* move : {"Nf6", "Nf3", "Ng8", "Ng1"}) moves.push_back(move);
  moves.push_back("Nc6");
  const std::vector<std::string> outputs = OutputPerLine(s, moves);
  const std::string claim = "1/2-1/2 {Drawn by 50-move rule}\n";
  for (size_t ply = 1; ply <= outputs.size(); ply++)
    EXPECT_EQ(outputs[ply - 1].find(claim) != std::string::npos, ply >= 100) << "ply " << ply;
  s.Send("quit");
  EXPECT_EQ(s.WaitExit(), 0);
}

TEST(OwnSearch, CommandThatNeedsTheSearchStoppedIsRunAndNoMoveIsPlayed) {
  e2e::Session s;
  ASSERT_TRUE(s.Send("xboard"));
  ASSERT_TRUE(s.Send("st 30"));
  ASSERT_TRUE(s.Send("e4"));
  ASSERT_TRUE(s.ReadFor(500ms).find("move ") == std::string::npos);
  // "force" while the program thinks: the search stops, its move is not
  // played, and the program is in force mode afterwards.
  ASSERT_TRUE(s.Send("force"));
  ASSERT_TRUE(s.Send("ping 1"));
  const e2e::Match answered = s.WaitFor("pong 1\n", 10s);
  ASSERT_TRUE(answered);
  EXPECT_THAT(answered.seen, Not(HasSubstr("move ")));
  ASSERT_TRUE(s.Send("e5"));
  ASSERT_TRUE(s.Send("ping 2"));
  const e2e::Match forced = s.WaitFor("pong 2\n");
  ASSERT_TRUE(forced);
  EXPECT_THAT(forced.seen, Not(HasSubstr("move ")));
  s.Send("quit");
  EXPECT_EQ(s.WaitExit(), 0);
  EXPECT_EQ(Slots(s.File("game.001")), (std::vector<std::string>{"e4", "e5"}));
}

TEST(OwnSearch, NewGameTypedDuringTheSearchStartsAtOnce) {
  e2e::Session s;
  ASSERT_TRUE(s.Send("xboard"));
  ASSERT_TRUE(s.Send("st 30"));
  ASSERT_TRUE(s.Send("e4"));
  ASSERT_TRUE(s.ReadFor(500ms).find("move ") == std::string::npos);
  ASSERT_TRUE(s.Send("new"));
  ASSERT_TRUE(s.Send("force"));
  ASSERT_TRUE(s.Send("d4"));
  ASSERT_TRUE(s.Send("ping 1"));
  const e2e::Match answered = s.WaitFor("pong 1\n", 10s);
  ASSERT_TRUE(answered);
  EXPECT_THAT(answered.seen, Not(HasSubstr("move ")));
  s.Send("quit");
  EXPECT_EQ(s.WaitExit(), 0);
  // The first game ended with white's move; the new one starts from the
  // initial position in files of its own.
  EXPECT_EQ(Slots(s.File("game.001")), std::vector<std::string>{"e4"});
  EXPECT_EQ(Slots(s.File("game.002")), std::vector<std::string>{"d4"});
}

// Black has a bare king on the eighth rank against queen and rook; white's
// king walks up the a-file, which never repeats a position and never gives
// check, mate or stalemate.
constexpr const char* kHopeless = "setboard 7k/R7/8/8/8/8/8/K2Q4 w - -";

TEST(OwnDecisions, NoMoveAfterResigning) {
  const auto run = e2e::RunBatch({"sd 3", kHopeless, "Ka2", "Ka3", "Ka4", "Ka5", "Ka6", "Kb6", "quit"},
                                 e2e::Options().Timeout(60s));
  ASSERT_EQ(run.status, 0);
  // Five hopeless searches in a row: the fifth ends the game without a move.
  EXPECT_EQ(OwnMoves(run.out, "Black").size(), 4u) << run.out;
  // The mate the search sees is announced before the move (and its bell).
  EXPECT_THAT(run.out, HasSubstr("\nmated in 1 moves.\n\n\aBlack(1): "));
  const size_t resigned = run.out.find("1-0 {Black resigns}\n");
  ASSERT_NE(resigned, std::string::npos) << run.out;
  EXPECT_TRUE(OwnMoves(run.out.substr(resigned), "Black").empty()) << run.out.substr(resigned);
  EXPECT_THAT(run.out.substr(resigned), HasSubstr("Illegal move: Kb6\n"));  // black is still to move
  EXPECT_EQ(Slots(run.File("game.001")).size(), 9u);
}

TEST(OwnDecisions, NoMoveAfterAcceptingADraw) {
  // No alarm bell between the acceptance and the result line.
  const auto run =
      e2e::RunBatch({"alarm off", "sd 3", kHopeless, "draw", "Ka2", "Ka3", "quit"}, e2e::Options().Timeout(60s));
  ASSERT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("Draw accepted.\n1/2-1/2 {Draw agreed}\n"));
  EXPECT_TRUE(OwnMoves(run.out, "Black").empty()) << run.out;
  EXPECT_EQ(Slots(run.File("game.001")), std::vector<std::string>{"Ka2"});
}

// The iteration lines of a search: 15 blanks, the depth and "->".
const std::regex kIterationLine(" {15}[ 0-9][0-9]-> ");

TEST(ThinkingLines, IterationLinesWrapAtEightyColumns) {
  // A king and pawn ending searches deep at once, and its lines are long.
  const auto run = e2e::RunBatch({"noise 0", "sd 12", "setboard 8/8/8/4k3/8/8/4P3/4K3 w - -", "Kd2", "quit"},
                                 e2e::Options().Timeout(120s));
  ASSERT_EQ(run.status, 0);
  EXPECT_THAT(run.out, HasSubstr("noise level set to 0.\n"));
  // The root's progress lines end in a carriage return; what a terminal
  // shows of a line is what follows the last one.
  std::vector<std::string> lines;
  for (const std::string& line : e2e::Lines(run.out)) lines.push_back(line.substr(line.rfind('\r') + 1));
  int iterations = 0, wrapped = 0;
  for (size_t i = 0; i < lines.size(); i++) {
    if (!std::regex_search(lines[i], kIterationLine, std::regex_constants::match_continuous)) continue;
    iterations++;
    // Time, score and the moves of black's reply: "1. ... K".
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(" {15}[ 0-9][0-9]->  *[0-9]+\\.[0-9]{2} +-?[0-9]+\\.[0-9]{2}"
                                                      "   1\\. \\.\\.\\. .*")))
        << lines[i];
    EXPECT_LE(lines[i].size(), 80u) << lines[i];
    for (size_t j = i + 1; j < lines.size() && lines[j].rfind(std::string(36, ' '), 0) == 0; j++) {
      wrapped++;
      EXPECT_LE(lines[j].size(), 80u) << lines[j];
      EXPECT_NE(lines[j][36], ' ') << lines[j];
    }
    // A line that was broken was broken at the first blank from column 34
    // of its moves on.
    if (i + 1 < lines.size() && lines[i + 1].rfind(std::string(36, ' '), 0) == 0) {
      const std::string moves = lines[i].substr(36);
      EXPECT_GE(moves.size(), 34u) << lines[i];
      EXPECT_EQ(moves.find(' ', 34), std::string::npos) << lines[i];
    }
  }
  EXPECT_GE(iterations, 8) << run.out;
  EXPECT_GT(wrapped, 0) << run.out;
}

TEST(ThinkingLines, ProtocolPostLinesBeforeTheMove) {
  const auto run = e2e::RunBatch({"xboard", "post", "noise 0", "sd 3", "e4", "quit"}, e2e::Options().Timeout(60s));
  ASSERT_EQ(run.status, 0);
  int posted = 0;
  int deepest = 0;
  for (const std::string& line : e2e::Lines(run.out)) {
    std::smatch m;
    if (!std::regex_match(line, m, std::regex("\t([ 0-9][0-9])  [ -]*[0-9]+ +[0-9]+ +[0-9]+  1\\. \\.\\.\\. .+")))
      continue;
    posted++;
    deepest = std::max(deepest, std::stoi(m[1]));
  }
  EXPECT_EQ(deepest, 3) << run.out;
  EXPECT_GE(posted, 3);
  const size_t move = run.out.find("\nmove ");
  ASSERT_NE(move, std::string::npos);
  EXPECT_EQ(run.out.find("\t", move), std::string::npos);
}

TEST(ThinkingLines, SmallSearchesPrintNoVariationWithTheDefaultNoise) {
  const auto run = e2e::RunBatch({"sd 2", "e4", "quit"}, e2e::Options().Timeout(60s));
  ASSERT_EQ(run.status, 0);
  EXPECT_FALSE(std::regex_search(run.out, kIterationLine)) << run.out;
  EXPECT_EQ(OwnMoves(run.out, "Black").size(), 1u);
}

}  // namespace
