// The game record and result commands on block 0 with a real game-history
// file: the move list, PGN tags, the saved game and position, and the
// results an interface or the opponent reports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "book/book_select.h"
#include "interface/opponent_settings.h"
#include "book/learning.h"
#include "game_record_fixture.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "interface/engine_state.h"
#include "interface/game_history.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/pgn_tags.h"
#include "interface/resign_draw_settings.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "interface/resign_draw.h"
#include "tests/book_fixture.h"

namespace {

// Runs the commands on the fixture's block and game-history file, and starts each test with the
// initial array, no result and the program playing white.
class RecordCommands : public GameRecordFixture {
 protected:
  // The fixture comes first because "setboard" below needs its block; the tags are saved after it
  // and written back before its TearDown.
  void SetUp() override {
    GameRecordFixture::SetUp();
    std::memcpy(saved_tags, pgn_tag_text, sizeof saved_tags);
    saved_mask = verbosity_mask;
    verbosity_mask = kDefaultVerbosity;
    game_result_value = 0;
    program_colour = kWhite;
    Quiet("setboard " + std::string(kStartFen));
    // A new game from the standard array stores no set-up position.
    setup_fen[0] = 0;
  }

  void TearDown() override {
    std::memcpy(pgn_tag_text, saved_tags, sizeof saved_tags);
    verbosity_mask = saved_mask;
    game_result_value = 0;
    program_offered_draw = opponent_offered_draw = 0;
    GameRecordFixture::TearDown();
  }

  // "savegame" output without its Date line, which holds today's date.
  std::string SavedGame() {
    // Cuts from the start of the Date tag through its newline, leaving the other tags in the order
    // they were printed.
    std::string out = Printed("savegame");
    const size_t date = out.find("[Date \"");
    EXPECT_NE(date, std::string::npos) << out;
    if (date != std::string::npos) out.erase(date, out.find('\n', date) + 1 - date);
    return out;
  }

  char saved_tags[kPgnTagCount][kPgnTagSize];
  int saved_mask = 0;
};

// The tags of an untouched game in their printed order. Date is missing because SavedGame removes
// it.
constexpr const char* kDefaultTags =
    "[Event \"?\"]\n[Site \"?\"]\n[Round \"?\"]\n[White \"unknown\"]\n[WhiteElo \"\"]\n"
    "[Black \"Tamrik 23.1 ZW\"]\n[BlackElo \"\"]\n[Result \"*\"]\n";

TEST_F(RecordCommands, SaveposWritesTheSetboardLineOfEveryPosition) {
  EXPECT_EQ(Printed("savepos"),
            "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\nFEN save complete.\n");
  // Each position read back from its saved line is the same position.
  const char* fens[] = {
      "r3k2r/8/8/8/8/8/8/R3K2R w Kq -",
      "4k3/8/8/8/8/8/8/4K3 w  - -",
      "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
      "8/3k4/8/8/3Pp3/8/8/4K3 b  - d3",
      "7k/8/1K6/P7/8/8/8/8 w  - -",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -",
  };
  // A round trip for six positions: castling rights in part, none at all, and an en passant square
  // for either side. Without castling rights two blanks follow the side letter, and the text is
  // compared exactly.
  for (const char* fen : fens) {
    Quiet(std::string("setboard ") + fen);
    const std::string saved = Printed("savepos");
    EXPECT_EQ(saved, std::string("setboard ") + fen + "\nFEN save complete.\n");
    const std::string position = CurrentFen();
    // The initial array is set up in between, so a saved line that failed to load would leave the
    // wrong position and be noticed.
    Quiet("setboard " + std::string(kStartFen));
    // The saved line without its newline and without the message that follows it.
    Quiet(saved.substr(0, saved.find('\n')));
    EXPECT_EQ(CurrentFen(), position) << fen;
  }
}

TEST_F(RecordCommands, SaveposToAFileOrIntoTheSetUpFen) {
  Quiet("setboard 4k3/8/8/8/8/8/8/4K2R w K -");
  char name[] = "/tmp/tamrik_savepos_XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  // mkstemp is wanted for the unique name; the command opens the file itself.
  close(fd);
  EXPECT_EQ(Printed(std::string("savepos ") + name), "FEN save complete.\n");
  FILE* file = std::fopen(name, "r");
  ASSERT_NE(file, nullptr);
  char text[256] = {};
  const size_t got = std::fread(text, 1, sizeof text - 1, file);
  text[got] = 0;
  std::fclose(file);
  std::remove(name);
  // In a file the position is followed by "exit", which the printed form lacks.
  EXPECT_STREQ(text, "setboard 4k3/8/8/8/8/8/8/4K2R w K -\nexit\n");

  Play("Kd2");
  // "*" stores the position as the start position of the game and prints nothing. After Kd2 it is
  // black's turn and the castling right is gone.
  EXPECT_EQ(Printed("savepos *"), "");
  EXPECT_STREQ(setup_fen, "4k3/8/8/8/8/8/3K4/7R b  - -");

  EXPECT_EQ(Printed("savepos /nonexistent-dir/x"), "unable to open /nonexistent-dir/x for write.\n");
}

TEST_F(RecordCommands, HistoryListsBothSidesAndLeavesBlacksTurnOpen) {
  EXPECT_EQ(Printed("history"), "    white       black\n");
  // Five half moves, so the third line has a move for white and an open place for black.
  for (const char* move : {"e4", "e5", "Nf3", "Nc6", "Bb5"}) Play(move);
  EXPECT_EQ(Printed("history"),
            "    white       black\n"
            "  1  e4          e5        \n"
            "  2  Nf3         Nc6       \n"
            "  3  Bb5       "
            "  ...\n");
  std::fclose(game_record_file);
  // Without a game file not even the heading is printed.
  game_record_file = nullptr;
  EXPECT_EQ(Printed("history"), "");
}

// Event, Site, White and Black take all remaining words, with a blank after each, hence "World
// Open ". Round and the two ratings take one word and ignore the rest. Tag names are compared with
// their capitals, so "event" changes nothing, and Result and Date cannot be set this way.
TEST_F(RecordCommands, PgnSetsOnlyTheTagsItNamesExactly) {
  struct Case {
    const char* line;
    int tag;
    const char* text;
  } cases[] = {
      {"pgn Event World Open", kTagEvent, "World Open "},
      {"pgn Site Net", kTagSite, "Net "},
      {"pgn White A B C", kTagWhite, "A B C "},
      {"pgn Black Somebody", kTagBlack, "Somebody "},
      {"pgn Round 5 extra", kTagRound, "5"},
      {"pgn WhiteElo 2400 x", kTagWhiteElo, "2400"},
      {"pgn BlackElo 2300", kTagBlackElo, "2300"},
      {"pgn event x", kTagEvent, "World Open "},
      {"pgn Result 1-0", kTagResult, "*"},
      {"pgn Date 2000.01.01", kTagDate, "????.??.??"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Printed(c.line), "");
    EXPECT_STREQ(pgn_tag_text[c.tag], c.text) << c.line;
  }
  EXPECT_EQ(Printed("pgn Event"), "usage:  pgn <tag> <value>\n");
  EXPECT_STREQ(pgn_tag_text[kTagEvent], "World Open ");

  // Words that would run past a tag are dropped, the tag stays terminated.
  std::string line = "pgn Event";
  // Forty words come to 270 characters with their blanks.
  for (int i = 0; i < 40; i++) line += " word" + std::to_string(i);
  Quiet(line);
  EXPECT_LT(std::strlen(pgn_tag_text[kTagEvent]), size_t(kPgnTagSize));
  // rfind with position 0 tests whether the text begins with these words: the front of the value
  // is kept, what is dropped is the tail.
  EXPECT_EQ(std::string(pgn_tag_text[kTagEvent]).rfind("word0 word1 ", 0), 0u);
}

// With no moves the text after the empty line is just the result, here "*" for a game still going
// on.
TEST_F(RecordCommands, SavegameOfAFreshGameHasTagsAnEmptyLineAndTheResult) {
  EXPECT_EQ(SavedGame(), std::string(kDefaultTags) + "\n*\nPGN save complete.\n");
  EXPECT_EQ(Printed("tags").find("[Event \"?\"]\n[Site \"?\"]\n[Date \""), 0u);
}

// A line ends after the word that takes it past sixty characters. Up to "6. Re1 " there are 59, so
// "b5 " is still added and makes 62, and move 7 begins a new line.
TEST_F(RecordCommands, SavegameNumbersMovesAndWrapsAtSixtyCharacters) {
  const std::vector<std::string> game = {"e4",  "e5",  "Nf3", "Nc6", "Bb5", "a6",  "Ba4", "Nf6", "O-O", "Be7",
                                         "Re1", "b5",  "Bb3", "d6",  "c3",  "O-O", "h3",  "Nb8", "d4",  "Nbd7"};
  for (const std::string& move : game) Play(move);
  SetResultTag("1/2-1/2");
  const std::string saved = SavedGame();
  // The first empty line separates the tags from the moves.
  const std::string moves = saved.substr(saved.find("\n\n") + 2);
  EXPECT_EQ(moves,
            "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 \n"
            "7. Bb3 d6 8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 1/2-1/2\n"
            "PGN save complete.\n");

  // Without a game-history file there are no moves to write.
  std::fclose(game_record_file);
  game_record_file = nullptr;
  // The tags and the result do not depend on the history file, so both are still written.
  const std::string bare = SavedGame();
  EXPECT_EQ(bare.substr(bare.find("\n\n") + 2), "1/2-1/2\nPGN save complete.\n");
}

// When black begins, the moves start with "1..." and a FEN tag is needed to replay them. The saved
// FEN gains the two counters "0 1".
TEST_F(RecordCommands, GamesThatBlackBeginsCarryTheirStartPosition) {
  Quiet("setboard 4k3/8/8/8/4p3/8/3P4/4K3 b - -");
  Play("Kd7");
  Play("d4");
  EXPECT_EQ(SavedGame(), std::string(kDefaultTags) +
                             "[FEN \"4k3/8/8/8/4p3/8/3P4/4K3 b - - 0 1\"]\n[SetUp \"1\"]\n\n1... Kd7 2. d4 *\n"
                             "PGN save complete.\n");

  // Black moving first from the standard array: the FEN tag says so.
  Quiet("setboard " + std::string(kStartFen));
  // Removes the stored start position, so that in this part the FEN tag has to come from black
  // having moved first.
  setup_fen[0] = 0;
  Quiet("black");
  Play("e5");
  Play("d4");
  EXPECT_EQ(SavedGame(), std::string(kDefaultTags) +
                             "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\"]\n[SetUp \"1\"]\n\n"
                             "1... e5 2. d4 *\nPGN save complete.\n");
}

TEST_F(RecordCommands, SavegameToAFileThatCannotBeOpened) {
  EXPECT_EQ(Printed("savegame /nonexistent-dir/game.pgn"), "unable to open /nonexistent-dir/game.pgn for write.\n");
}

// An open book that learning may write into: a real result writes the
// game's learning once, which switches learning off for the game.
class LearningBook {
 public:
  // The old values are saved in the initialisers, before the body replaces the book with an empty
  // temporary file. ClearBookLine drops book moves left over from earlier tests.
  LearningBook() : saved_book_(opening_book), saved_enabled_(learning_enabled) {
    opening_book = std::tmpfile();
    ClearBookLine();
  }
  // Closes the temporary book if there is one, then restores the pointer and the switch, also when
  // a test ends early.
  ~LearningBook() {
    if (opening_book) std::fclose(opening_book);
    opening_book = saved_book_;
    learning_enabled = saved_enabled_;
  }

 private:
  FILE* saved_book_;
  int saved_enabled_;
};

TEST_F(RecordCommands, OnlyARealResultIsRecorded) {
  LearningBook book;
  // The value is seen from the program's side: 300 for a win, -300 for a loss, 1 for a draw. A 1-0
  // is therefore 300 with the program playing white and -300 with it playing black.
  struct Case {
    int program;
    const char* result;
    int value;
  } cases[] = {
      {kWhite, "1-0", 300},     {kWhite, "0-1", -300}, {kBlack, "0-1", 300},
      {kBlack, "1-0", -300},    {kWhite, "1/2-1/2", 1}, {kBlack, "1/2-1/2", 1},
  };
  for (const Case& c : cases) {
    program_colour = c.program;
    // Both the value and the switch are reset for each line, because a recorded result turns
    // learning off and the next one would then be silent.
    game_result_value = 0;
    learning_enabled = 1;
    SetResultTag("*");
    EXPECT_EQ(Printed(std::string("result ") + c.result + " {Game over}"), "Updating book database\n");
    EXPECT_EQ(game_result_value, c.value) << c.result;
    EXPECT_EQ(learning_enabled, 0) << c.result;
    EXPECT_STREQ(pgn_tag_text[kTagResult], c.result);
  }
  // Nothing to learn from an unfinished game, an unknown word or no word.
  for (const char* line : {"result *", "result 1-1", "result win", "result"}) {
    // Reset here too, so that an unchanged 0, an enabled switch and the tag "*" show that the word
    // was ignored.
    game_result_value = 0;
    learning_enabled = 1;
    SetResultTag("*");
    EXPECT_EQ(Printed(line), "");
    EXPECT_EQ(game_result_value, 0) << line;
    EXPECT_EQ(learning_enabled, 1) << line;
    EXPECT_STREQ(pgn_tag_text[kTagResult], "*") << line;
  }
}

TEST_F(RecordCommands, OpponentResignsAndResignationSettings) {
  LearningBook book;
  learning_enabled = 1;
  // The opponent resigns, so the program's colour decides the result: 1-0 while it plays white.
  EXPECT_EQ(Printed("resign"), "result 1-0\nUpdating book database\n");
  EXPECT_EQ(learning_enabled, 0);
  EXPECT_EQ(game_result_value, 300);
  EXPECT_STREQ(pgn_tag_text[kTagResult], "1-0");
  program_colour = kBlack;
  // The first resignation turned learning off, so the line about the book does not come a second
  // time.
  EXPECT_EQ(Printed("resign"), "result 0-1\n");
  EXPECT_STREQ(pgn_tag_text[kTagResult], "0-1");

  const int threshold = resign_threshold, moves = resign_moves;
  EXPECT_EQ(Printed("resign 9 4"), "resign after 4 consecutive moves with score < -9.\n");
  EXPECT_EQ(resign_threshold, 9);
  // With one number the threshold changes and the 4 moves of the line before stay.
  EXPECT_EQ(Printed("resign 6"), "resign after 4 consecutive moves with score < -6.\n");
  EXPECT_EQ(Printed("resign 0"), "disabled resignations.\n");
  EXPECT_EQ(resign_threshold, 0);
  resign_threshold = threshold;
  resign_moves = moves;
}

TEST_F(RecordCommands, DrawOffersAndDrawSettings) {
  // Without an offer from the program, "draw" is an offer by the opponent: it is noted and the
  // game goes on.
  program_offered_draw = 0;
  EXPECT_EQ(Printed("draw"), "");
  EXPECT_EQ(opponent_offered_draw, 1);
  EXPECT_STREQ(pgn_tag_text[kTagResult], "*");
  // With the program's offer standing, the same word is an acceptance and ends the game.
  program_offered_draw = 1;
  EXPECT_EQ(Printed("draw"), "1/2-1/2 {Draw agreed}\n");
  EXPECT_STREQ(pgn_tag_text[kTagResult], "1/2-1/2");

  const int accept = draw_accept_enabled, offer = draw_offer_enabled;
  // Each line names the variable it should change, so the two switches, accepting and offering,
  // are checked by the same loop.
  struct Case {
    const char* line;
    const char* message;
    int* setting;
    int value;
  } cases[] = {
      {"draw decline", "decline draw offers\n", &draw_accept_enabled, 0},
      {"draw accept", "accept draw offers\n", &draw_accept_enabled, 1},
      {"draw nooffer", "do not offer draws\n", &draw_offer_enabled, 0},
      {"draw offer", "offer draws\n", &draw_offer_enabled, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Printed(c.line), c.message);
    EXPECT_EQ(*c.setting, c.value) << c.line;
  }
  // The words must be whole.
  EXPECT_EQ(Printed("draw acc"), "usage: draw accept|decline|offer|nooffer\n");
  // The abbreviation changed nothing; the 1 is from "draw accept" in the table.
  EXPECT_EQ(draw_accept_enabled, 1);
  draw_accept_enabled = accept;
  draw_offer_enabled = offer;
}

// A PGN file in the temporary directory, removed with the object.
class TempPgn {
 public:
  // mkstemp replaces the X letters in name_ with a unique ending, so name() is valid from here on.
  // The file is closed before use because the command opens it by name.
  explicit TempPgn(const std::string& text) {
    const int fd = mkstemp(name_);
    if (fd >= 0) {
      const ssize_t written = write(fd, text.data(), text.size());
      (void)written;
      close(fd);
    }
  }
  ~TempPgn() { std::remove(name_); }
  const char* name() const { return name_; }

 private:
  char name_[32] = "/tmp/tamrik_read_XXXXXX";
};

TEST_F(RecordCommands, ReadReplaysTheMainLineAndSkipsWhatIsNoMove) {
  // Besides the main line there are a comment in braces, a variation in brackets, the mark $1 and
  // a move that cannot be played.
  const TempPgn game(
      "[Event \"Club\"]\n[White \"Smith\"]\n\n"
      "1. e4 {best by test} e5 2. Nf3 (2. f4 exf4) Nc6 3. Qxf7 Bb5 $1 3... a6 1-0\n");
  const int saved_period_moves = period_moves;
  // Known period of 60 moves: three white moves leave 57, and one more after "reada" leaves 56.
  period_moves = 60;
  root_side = kWhite;
  const std::string out = Printed(std::string("read ") + game.name());
  // Qxf7 is no move here and is skipped; Bb5 is white's third move. Each
  // move counts against the time control: white has made three.
  EXPECT_EQ(out, "e4 e5 Nf3 Nc6 Bb5 a6 NOTICE: 57 moves to next time control\n\n");
  EXPECT_EQ(CurrentFen(), "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq -");
  EXPECT_EQ(game_move_number, 4);
  EXPECT_STREQ(pgn_tag_text[kTagWhite], "Smith");
  char word[kSlotTextWidth + 1];
  // Slots count half moves from 0, so 4 is white's third move. The skipped Qxf7 took no slot.
  ReadGameHistorySlot(4, word, sizeof word);
  EXPECT_STREQ(word, "Bb5");
  // The program is to play the side not to move.
  EXPECT_EQ(root_side, kBlack);

  // "reada" goes on from the current game; "read" starts it again.
  const TempPgn more("4. Ba4 Nf6 *\n");
  EXPECT_EQ(Printed(std::string("reada ") + more.name()), "Ba4 Nf6 NOTICE: 56 moves to next time control\n\n");
  EXPECT_EQ(game_move_number, 5);
  // From the initial array neither Ba4 nor Nf6 can be played by white, so both are skipped and the
  // board shows that "read" went back to the start.
  Printed(std::string("read ") + more.name());
  EXPECT_EQ(CurrentFen(), kStartFen);
  EXPECT_EQ(game_move_number, 1);

  // Starting the game again also gives back the full 60 moves.
  EXPECT_EQ(moves_until_control[kWhite], 60);
  period_moves = saved_period_moves;

  EXPECT_EQ(Printed("read /nonexistent-dir/game.pgn"), "file /nonexistent-dir/game.pgn does not exist.\n");
}

}  // namespace

namespace {

// A game from the initial position, one from a position with black to
// move, and the moves that follow in each.
constexpr const char* kInitialGame = "[Event \"a\"]\n[Site \"x\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n\n";
// The FEN is the position after 1. e4, so the first move read belongs to black.
constexpr const char* kBlackToMoveGame =
    "[Event \"b\"]\n[Site \"y\"]\n[SetUp \"1\"]\n"
    "[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\"]\n\n1... e5 2. Nf3 Nc6 *\n\n";
constexpr const char* kAfterInitialGame = "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq -";
constexpr const char* kAfterBlackToMoveGame = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -";

TEST_F(RecordCommands, ReadStartsEachGameFromItsOwnPosition) {
  struct Case {
    const char* name;
    const char* before;  // a set-up before the command, or ""
    const char* command;
    std::string text;
    const char* fen;       // the position after it
    const char* setup;     // setup_fen after it
    int move_number;
    // Text of slot 0: white's place in move 1 holds "pass" when black begins.
    const char* first_slot;
  };
  // A position with black to move and an en passant square, so that any state kept from it would
  // show in the FEN of the game read next.
  const char* const kFenBefore = "setboard 4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1";
  // The table mixes both kinds of game with and without an earlier set-up. With two games in one
  // file the last one counts, and since it has no FEN tag, setup_fen must be empty again. Three
  // full moves give move number 4, two give 3.
  const std::vector<Case> cases = {
      {"initial game after a set-up", kFenBefore, "read", kInitialGame, kAfterInitialGame, "", 4, "e4"},
      {"black to move", "", "read", kBlackToMoveGame, kAfterBlackToMoveGame,
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", 3, "pass"},
      {"black to move after a set-up", kFenBefore, "read", kBlackToMoveGame, kAfterBlackToMoveGame,
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", 3, "pass"},
      {"a later game without FEN", kFenBefore, "read", std::string(kBlackToMoveGame) + kInitialGame,
       kAfterInitialGame, "", 4, "e4"},
      {"reada of a FEN game", "", "reada", kBlackToMoveGame, kAfterBlackToMoveGame,
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", 3, "pass"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case begins from the initial array with no stored start position, unless it asks for
    // its own set-up.
    Quiet("setboard " + std::string(kStartFen));
    setup_fen[0] = 0;
    if (c.before[0]) Quiet(c.before);
    const TempPgn game(c.text);
    Printed(std::string(c.command) + " " + game.name());
    EXPECT_EQ(CurrentFen(), c.fen);
    EXPECT_STREQ(setup_fen, c.setup);
    EXPECT_EQ(game_move_number, c.move_number);
    char word[kSlotTextWidth + 1];
    ASSERT_TRUE(ReadGameHistorySlot(0, word, sizeof word));
    EXPECT_STREQ(word, c.first_slot);
  }
}

}  // namespace

namespace {

// Ten searches out of book at depth 15 scoring 10..100 fix the value to
// learn at the eleventh (12); the game's end that follows, whatever its
// result, must not replace it.
TEST_F(RecordCommands, TheFirstSearchesAfterTheBookOutweighTheGameEnd) {
  struct Case {
    const char* name;
    std::function<void()> end_game;
  };
  // Four ways to end a game, all run after the same learning sequence.
  const std::vector<Case> cases = {
      {"a lost result", [&] { Quiet("result 0-1"); }},
      {"the opponent resigns", [&] { Quiet("resign"); }},
      {"a new game", [&] { Quiet("new"); }},
      {"the program resigns",
       [&] {
         // A threshold of 1 and a single move make one call with a score of -1000 enough for the
         // program to resign.
         resign_threshold = 1;
         resign_moves = 1;
         clock_remaining[0] = clock_remaining[1] = 100000;
         testing::internal::CaptureStdout();
         WeighResignationAndDrawOffer(block, -1000);
         testing::internal::GetCapturedStdout();
       }},
  };
  const u64 key = 0x0002000000000001ull;
  book_fixture::TempDir dir;
  FILE* const saved_book = opening_book;
  const int saved_threshold = resign_threshold, saved_moves = resign_moves;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written afresh for each case, because the case before has put a learned value into its
    // record.
    book_fixture::WriteBook(dir.File("book.bin"), {{key, 0xa0000003, 0}});
    // Opened for reading and writing: learning changes records in place.
    opening_book = std::fopen(dir.File("book.bin").c_str(), "rb+");
    ASSERT_NE(opening_book, nullptr);
    program_colour = kWhite;
    engine_elo = opponent_elo = 2500;
    learning_enabled = 1;
    game_result_value = 0;
    final_search_score = -250;
    ClearBookLine();
    long offset = 0;
    // Looks up where the cluster of this key really lies, since the recorded book move has to
    // point at it.
    ReadBookCluster(opening_book, key, &offset);
    book_bucket_offset = offset;
    book_move_key = key;
    book_candidate_count = 2;
    last_turn_from_book = 1;
    // Takes no arguments, so the offset, key, candidate count and book flag above must be set
    // before it.
    RecordBookLineEntry();
    testing::internal::CaptureStdout();
    // The first ten calls deliver the scores 10 to 100; the eleventh, with score 0, makes the
    // value final.
    for (int k = 1; k <= 11; ++k) {
      moves_since_book = k;
      LearnBook(k <= 10 ? 10 * k : 0, 15);
    }
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(game_result_value, 12);
    c.end_game();
    // The book is read below through another handle, which sees what has left this stream's
    // buffer.
    std::fflush(opening_book);
    // The value 12 is stored as 0.12, a hundredth of it. Had the end of the game been learned
    // instead, a result of 300 or -300 would have replaced it.
    EXPECT_FLOAT_EQ(book_fixture::ReadBook(dir.File("book.bin")).records.at(key).learn_score, 0.12f);
    std::fclose(opening_book);
    // Leaves no pointer to a closed file for the next round.
    opening_book = nullptr;
  }
  opening_book = saved_book;
  resign_threshold = saved_threshold;
  resign_moves = saved_moves;
  // These globals belong to no fixture, so the test itself puts them back for whatever runs next.
  moves_since_book = 0;
  last_turn_from_book = 0;
  game_result_value = 0;
  learning_enabled = 1;
  ClearBookLine();
}

}  // namespace
