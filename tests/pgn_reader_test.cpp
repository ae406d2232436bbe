// The PGN reader on small texts: the items it hands out in both modes,
// the tags it stores, play comments, FEN set-ups, the line counter and
// the limits of its buffers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fen_fixture.h"
#include "commands/command.h"
#include "interface/game_state.h"
#include "interface/pgn_tags.h"
#include "tools/pgn_reader.h"

namespace {

// One call of NextPgnItem as the tests see it: its return value, the text left in input_line and
// the play weight at that moment. The defaulted comparison covers all three, so one EXPECT_EQ
// checks a whole vector of items.
struct Item {
  int result;
  std::string text;
  int weight;
  bool operator==(const Item&) const = default;
};

// Lets gtest print a mismatching item readably; it is found by argument lookup, so it has to stay
// in the namespace of Item.
std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << "{" << item.result << ", \"" << item.text << "\", " << item.weight << "}";
}

class PgnReader : public FenFixture {
 protected:
  // The tags live in global buffers that reading overwrites. They are saved whole here and copied
  // back in TearDown, so that no test leaves its tags to the next one.
  void SetUp() override {
    FenFixture::SetUp();
    for (int i = 0; i < kPgnTagCount; ++i) std::memcpy(saved_tags[i], pgn_tag_text[i], kPgnTagSize);
  }
  void TearDown() override {
    if (file) std::fclose(file);
    for (int i = 0; i < kPgnTagCount; ++i) std::memcpy(pgn_tag_text[i], saved_tags[i], kPgnTagSize);
    FenFixture::TearDown();
  }

  // Puts the text into a temporary file and makes it the current one. A test may call this
  // repeatedly: the previous file is closed first, and TearDown closes the last.
  void Open(const std::string& text) {
    if (file) std::fclose(file);
    file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs(text.c_str(), file);
    // A stream that was written to must be repositioned before it is read.
    std::rewind(file);
    // A null file resets the reader. It keeps state between calls, such as its line count, which
    // would otherwise carry over from the previous text.
    NextPgnItem(nullptr, 0);
  }

  // Every item up to the end of the file; tag lines as "[tag]".
  std::vector<Item> ReadAll(const std::string& text, int mode) {
    Open(text);
    std::vector<Item> items;
    // The text has to be copied at once, because the next call reuses input_line. The weight is
    // also read right after the call, so a comment such as {play 5} must already be taken in when
    // the token before it is handed out.
    for (int r; (r = NextPgnItem(file, mode)) != kPgnEndOfFile;)
      items.push_back({r, r == kPgnTagLine ? std::string("[tag]") : std::string(input_line), pgn_play_weight});
    return items;
  }

  FILE* file = nullptr;
  char saved_tags[kPgnTagCount][kPgnTagSize];
};

TEST_F(PgnReader, HandsOutTheItemsOfMoveText) {
  struct Case {
    const char* name;
    const char* text;
    int mode;
    std::vector<Item> items;
  };
  // In these lists result 0 is a move token and 2 a suggestion. Mode 1 hands out just the first
  // move of a variation: "(1... d5 2. exd5)" yields d5 and nothing for exd5.
  const std::vector<Case> cases = {
      {"numbers apart", "1. e4 e5 2. Nf3\n", 0, {{0, "e4", 0}, {0, "e5", 0}, {0, "Nf3", 0}}},
      {"numbers glued", "1.e4 e5 2.Nf3 Nc6 10.Bb5\n", 0,
       {{0, "e4", 0}, {0, "e5", 0}, {0, "Nf3", 0}, {0, "Nc6", 0}, {0, "Bb5", 0}}},
      {"black's move number", "12... Qd8 13.O-O\n", 0, {{0, "Qd8", 0}, {0, "O-O", 0}}},
      {"glyphs and star skipped", "1. e4 $14 e5 $1 *\n", 0, {{0, "e4", 0}, {0, "e5", 0}}},
      {"results are tokens", "1. d4 1-0\n2. c4 1/2-1/2 0-1\n", 0,
       {{0, "d4", 0}, {0, "1-0", 0}, {0, "c4", 0}, {0, "1/2-1/2", 0}, {0, "0-1", 0}}},
      {"castling with zeros", "1. 0-0 0-0-0\n", 0, {{0, "0-0", 0}, {0, "0-0-0", 0}}},
      {"marks stay on the token", "1. e4!? e5??\n", 0, {{0, "e4!?", 0}, {0, "e5??", 0}}},
      {"comment skipped", "1. e4 {a good {nested} move} e5\n", 0, {{0, "e4", 0}, {0, "e5", 0}}},
      {"comment over lines", "1. e4 {starts here\nand (goes on\n} e5\n", 0, {{0, "e4", 0}, {0, "e5", 0}}},
      {"variation skipped in mode 0", "1. e4 (1. d4 d5 (1... Nf6)) e5\n", 0, {{0, "e4", 0}, {0, "e5", 0}}},
      {"variation suggests in mode 1", "1. e4 (1... d5 2. exd5) e5\n", 1,
       {{0, "e4", 0}, {2, "d5", 0}, {0, "e5", 0}}},
      {"glued variation suggests", "1. e4 (1...c5) e5\n", 1, {{0, "e4", 0}, {2, "c5", 0}, {0, "e5", 0}}},
      {"castling suggested", "1. e4 (0-0) e5\n", 1, {{0, "e4", 0}, {2, "0-0", 0}, {0, "e5", 0}}},
      {"brackets inside a comment not counted", "1. e4 {[%clk 0:01:00]} e5\n", 0, {{0, "e4", 0}, {0, "e5", 0}}},
      {"play comment", "1. e4 {play 5} e5 {other} d4\n", 0, {{0, "e4", 5}, {0, "e5", 0}, {0, "d4", 0}}},
      {"play must be in the comment", "1. e4 {x} play 7 e5\n", 0,
       {{0, "e4", 0}, {0, "play", 0}, {0, "e5", 0}}},
      {"a stray closing brace closes nothing", "1. e4 {a}} e5\n", 0, {{0, "e4", 0}, {0, "e5", 0}}},
      {"carriage returns", "1. e4\r\ne5\r\n", 0, {{0, "e4", 0}, {0, "e5", 0}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.text, c.mode), c.items) << c.name;
}

// Several names here begin with another tag's name. If a prefix were enough to match, EventDate
// would replace "Club game" by "2001.01.01" and WhiteElo would replace "Smith" by "2100".
TEST_F(PgnReader, StoresTheCommonTagsByTheirWholeName) {
  const auto items = ReadAll(
      "[Event \"Club game\"]\n"
      "[EventDate \"2001.01.01\"]\n"
      "[White \"Smith\"]\n"
      "[WhiteElo \"2100\"]\n"
      "[BlackElo \"1900\"]\n"
      "[BlackTeam \"Rooks\"]\n"
      "[Black \"Jones\"]\n"
      "[Date \"1999.12.31\"]\n"
      "[Site \"Here\"]\n"
      "[Round \"3\"]\n"
      "[Result \"0-1\"]\n"
      "[Annotator no quotes]\n"
      "\n1. e4 0-1\n",
      0);
  // Twelve tag lines, e4 and 0-1 make 14. The Annotator line counts although it has no quoted
  // value, and the blank line gives no item.
  ASSERT_EQ(items.size(), 14u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(items[i].result, kPgnTagLine);
  EXPECT_STREQ(pgn_tag_text[kTagEvent], "Club game");
  EXPECT_STREQ(pgn_tag_text[kTagWhite], "Smith");
  EXPECT_STREQ(pgn_tag_text[kTagWhiteElo], "2100");
  EXPECT_STREQ(pgn_tag_text[kTagBlack], "Jones");
  EXPECT_STREQ(pgn_tag_text[kTagBlackElo], "1900");
  EXPECT_STREQ(pgn_tag_text[kTagDate], "1999.12.31");
  EXPECT_STREQ(pgn_tag_text[kTagSite], "Here");
  EXPECT_STREQ(pgn_tag_text[kTagRound], "3");
  EXPECT_STREQ(pgn_tag_text[kTagResult], "0-1");

  // The tag line itself is handed out in input_line.
  Open("[White \"Smith\"]\n");
  EXPECT_EQ(NextPgnItem(file, 0), kPgnTagLine);
  EXPECT_STREQ(input_line, "[White \"Smith\"]");
}

TEST_F(PgnReader, CutsLongTagValuesToTheirBuffer) {
  const std::string value(300, 'x');
  ReadAll("[Event \"" + value + "\"]\n", 0);
  // The last byte of the buffer is kept for the terminating zero, hence one character less than
  // its size.
  EXPECT_EQ(std::string(pgn_tag_text[kTagEvent]), value.substr(0, kPgnTagSize - 1));
}

TEST_F(PgnReader, FenTagSetsThePositionUpAndReadingGoesOn) {
  const auto items = ReadAll(
      "[SetUp \"1\"]\n"
      "[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n"
      "\n1. e4 Kd7\n",
      0);
  // Two tag lines give a single tag item: an accepted FEN tag is carried out by the reader and not
  // handed out.
  const std::vector<Item> expected = {{1, "[tag]", 0}, {0, "e4", 0}, {0, "Kd7", 0}};
  EXPECT_EQ(items, expected);
  EXPECT_EQ(CurrentFen(), "4k3/8/8/8/8/8/4P3/4K3 w - -");
}

// The first game has a blank line between its tags, the second has no moves and the third has no
// FEN tag. The third must start from the initial position, not from the FEN of the first.
TEST_F(PgnReader, EachGameStartsFromItsOwnHeader) {
  Open("[Event \"set up\"]\n\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 7\"]\n\n7... Kd7 8. e4\n\n"
       "[Event \"empty\"]\n\n*\n\n"
       "[Event \"initial\"]\n\n1. d4\n");
  struct Seen {
    std::string token, fen;
    int first_move, side;
    std::string position;
  };
  std::vector<Seen> seen;
  for (int r; (r = NextPgnItem(file, 0)) != kPgnEndOfFile;) {
    // Tag items are passed over; the empty game adds nothing, since its star is skipped too.
    if (r != kPgnMoveToken) continue;
    const std::string token = input_line;
    const std::string fen = PgnGameFen();
    // Setting the game's start up leaves the token in input_line.
    const int first_move = SetUpPgnGameStart(block);
    EXPECT_EQ(std::string(input_line), token);
    seen.push_back({token, fen, first_move, side_to_move, CurrentFen()});
  }
  // No move is played here, so e4 still sees the start of its game: black to move at move 7, the
  // last field of the FEN.
  const std::vector<Seen> expected = {
      {"Kd7", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 7", 7, kBlack, "4k3/8/8/8/8/8/4P3/4K3 b - -"},
      {"e4", "4k3/8/8/8/8/8/4P3/4K3 b - - 0 7", 7, kBlack, "4k3/8/8/8/8/8/4P3/4K3 b - -"},
      {"d4", "", 1, kWhite, kStartFen},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].token, expected[i].token);
    EXPECT_EQ(seen[i].fen, expected[i].fen) << seen[i].token;
    EXPECT_EQ(seen[i].first_move, expected[i].first_move) << seen[i].token;
    EXPECT_EQ(seen[i].side, expected[i].side) << seen[i].token;
    EXPECT_EQ(seen[i].position, expected[i].position) << seen[i].token;
  }
  EXPECT_EQ(setup_fen[0], 0);
  EXPECT_EQ(game_move_number, 1);
}

TEST_F(PgnReader, RefusesAFenTagThatDoesNotFitACommandLine) {
  // One value fills the longest line the buffer holds, so "setboard" and
  // it no longer fit a command line; the other does not fit the buffer.
  std::string long_words;
  while (long_words.size() < 2 * kPgnLineSize) long_words += "8/8/8/8 ";
  // The frame [FEN "..."] takes 8 characters, so a value of kPgnLineSize - 9 makes a line of
  // kPgnLineSize - 1, which leaves room for the terminating zero.
  const std::vector<std::string> values = {std::string(kPgnLineSize - 9, '8'), long_words};
  for (const std::string& value : values) {
    // Each value starts from a known position, so the check below shows that the refused tag left
    // the board alone.
    Load(kStartFen);
    testing::internal::CaptureStdout();
    const auto items = ReadAll("[FEN \"" + value + "\"]\n1. e4\n", 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("ERROR.  FEN tag too long, ignored (line 1)"), std::string::npos) << value.size();
    EXPECT_EQ(CurrentFen(), std::string(kStartFen));
    // The refused tag is handed out like an ordinary one. The list also shows that no piece of the
    // overlong value comes out as a move token.
    const std::vector<Item> expected = {{1, "[tag]", 0}, {0, "e4", 0}};
    EXPECT_EQ(items, expected) << value.size();
  }
}

TEST_F(PgnReader, DropsTheRestOfALineAndCountsLines) {
  Open("[Event \"x\"]\n1. e4 e5 2. Nf3\n3. Bb5 a6\n");
  EXPECT_EQ(NextPgnItem(file, 0), kPgnTagLine);
  EXPECT_EQ(NextPgnItem(file, kPgnLineNumber), 1);
  // Asking for the line number consumed nothing: the next item is still the first move.
  EXPECT_EQ(NextPgnItem(file, 0), kPgnMoveToken);
  EXPECT_STREQ(input_line, "e4");
  EXPECT_EQ(NextPgnItem(file, kPgnDropLine), kPgnMoveToken);
  EXPECT_STREQ(input_line, "Bb5");
  EXPECT_EQ(NextPgnItem(file, kPgnLineNumber), 3);
  EXPECT_EQ(NextPgnItem(file, 0), kPgnMoveToken);
  EXPECT_EQ(NextPgnItem(file, 0), kPgnEndOfFile);
  // A reset starts the count again.
  NextPgnItem(nullptr, 0);
  EXPECT_EQ(NextPgnItem(file, kPgnLineNumber), 0);
}

TEST_F(PgnReader, EndsAnOverlongCommentAfterAHundredLines) {
  std::string text = "1. e4 {never closed\n";
  // With 150 lines the limit is passed well before the text ends. The lines after it come out as
  // "text" tokens, which is why just the first and last items are compared below.
  for (int i = 0; i < 150; ++i) text += "text\n";
  text += "e5\n";
  testing::internal::CaptureStdout();
  const auto items = ReadAll(text, 0);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("ERROR.  comment spans over 100 lines, starting at line 1\n"), std::string::npos);
  // Reading goes on after the 100th line: the rest is move text again.
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items.front().text, "e4");
  EXPECT_EQ(items.back().text, "e5");
  // The end of the file inside a comment is the end of the file.
  EXPECT_TRUE(ReadAll("1. e4 {open\n", 0) == std::vector<Item>({{0, "e4", 0}}));
}

TEST_F(PgnReader, SplitsAnOverlongLineBetweenTokens) {
  // More move text on one line than the line buffer holds: no token is
  // cut in two where the buffer ends.
  std::string line;
  int count = 0;
  // Each round adds 16 characters and four tokens, until the line is at least three buffers long.
  while (line.size() < 3 * kPgnLineSize) {
    line += "Nf3 Nf6 Ng1 Ng8 ";
    count += 4;
  }
  const auto items = ReadAll(line + "\n", 0);
  // A token cut at a buffer end would come out as two items and break this count or the cycle
  // below.
  ASSERT_EQ(int(items.size()), count);
  for (size_t i = 0; i < items.size(); ++i) {
    static const char* const kCycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    ASSERT_EQ(items[i].text, kCycle[i % 4]) << "item " << i;
  }
  // The pieces of a split line count as one line.
  EXPECT_EQ(NextPgnItem(file, kPgnLineNumber), 1);
}

}  // namespace
