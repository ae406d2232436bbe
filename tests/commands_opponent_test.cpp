// The opponent, book-choice and chess-server commands: the opponent lists
// and what "name" takes from them, the ratings and the draw score, the
// playing mode, the book weights, learning and clearing what it learned,
// and the server announcement settings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "evaluation/weights.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "interface/opponent_settings.h"
#include "interface/pgn_tags.h"
#include "interface/resign_draw_settings.h"
#include "interface/startup.h"
#include "search/threads.h"
#include "tests/scratch_dir.h"

namespace {

// Each test starts with empty lists and the default settings, in a
// directory of its own that is also the book directory.
class OpponentCommands : public ::testing::Test {
 protected:
  // Some tests call this again between their parts to get empty lists and the starting values
  // back, so a setting that a list or command changes has to be set here too.
  void SetUp() override {
    AllocateCommandWords();
    // The lists and the files of special players are globals, so entries left by one test would
    // still match names in the next.
    std::memset(opponent_lists, 0, sizeof opponent_lists);
    std::memset(special_player_book, 0, sizeof special_player_book);
    std::memset(special_player_personality, 0, sizeof special_player_personality);
    saved_verbosity_ = verbosity_mask;
    // Expected output is compared character by character, so the message mask has to be the
    // default one whatever ran before.
    verbosity_mask = kDefaultVerbosity;
    side_to_move = kWhite;
    thread_limit = 0;
    tournament_play = opponent_is_engine = 0;
    book_shortlist_size = 5;
    kibitz_level = 0;
    resign_threshold = 9;
    resign_moves = draw_offer_moves = 5;
    resign_count = 0;
    // Two starting values differ on purpose from what TearDown leaves: draw acceptance is 0 and
    // time usage 50 here, 1 and 0 there. A command that sets them to 1 and 0 can then be told from
    // one that does nothing.
    draw_accept_enabled = 0;
    time_usage_pct = 50;
    learning_enabled = 1;
    draw_bias_setting = 1;
    book_learn_factor = book_frequency_factor = 1.0f;
    book_score_factor = 0.1f;
    server_channel = 0;
    server_channel_name[0] = 0;
    draw_swindle_option = 1;
    // The order counts: TearDown restores by index, 0 for opening_book, 1 for starter_book, 2 for
    // normal_starter_book, 3 for computer_starter_book. Tests point these at files of their own
    // and close them, so the old pointers have to come back.
    saved_books_ = {opening_book, starter_book, normal_starter_book, computer_starter_book};
    saved_bad_trade_ = bad_trade_bonus;
    // The text is copied because the setting itself is overwritten two lines further down.
    std::snprintf(saved_book_dir_, sizeof saved_book_dir_, "%s", book_dir);
    ASSERT_TRUE(dir_.Enter("/tmp/tamrik-opponent-XXXXXX"));
    // With the scratch directory as book directory, a book named without a path is found among the
    // files a test writes, and the expected texts can be built from dir_.path().
    SetPathSetting(book_dir, dir_.path().c_str());
  }
  // Puts back the saved pointers and directory, then plain defaults, and leaves the scratch
  // directory last.
  void TearDown() override {
    opening_book = saved_books_[0];
    starter_book = saved_books_[1];
    normal_starter_book = saved_books_[2];
    computer_starter_book = saved_books_[3];
    bad_trade_bonus = saved_bad_trade_;
    SetPathSetting(book_dir, saved_book_dir_);
    verbosity_mask = saved_verbosity_;
    // The defaults, for the tests that follow.
    tournament_play = opponent_is_engine = 0;
    thread_limit = 0;
    book_shortlist_size = 5;
    kibitz_level = 0;
    resign_threshold = 9;
    resign_moves = draw_offer_moves = 5;
    resign_count = 0;
    draw_accept_enabled = 1;
    time_usage_pct = 0;
    learning_enabled = 1;
    draw_bias_setting = 1;
    book_learn_factor = book_frequency_factor = 1.0f;
    book_score_factor = 0.1f;
    server_channel = 0;
    server_channel_name[0] = 0;
    draw_swindle_option = 1;
    dir_.Leave();
  }
  // Puts the line into the global input buffer, where the command code reads it, and returns what
  // was printed to standard output. The status check is an EXPECT, not an ASSERT, so a failure
  // still reaches the end of the capture. A line longer than the buffer is cut by snprintf.
  static std::string Run(const std::string& line) {
    std::snprintf(input_line, kInputLineSize, "%s", line.c_str());
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExecuteCommand(nullptr), kCommandDone) << line;
    return testing::internal::GetCapturedStdout();
  }
  // The stream is a temporary, so the file is closed and complete when the statement ends and the
  // next command can read it. Names are relative to the scratch directory.
  static void WriteFile(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

  int saved_verbosity_ = 0, saved_bad_trade_ = 0;
  std::vector<FILE*> saved_books_;
  char saved_book_dir_[kPathSize];
  ScratchDir dir_;
};

// The greeting that closes the output of a successful "name". It holds for a thread_limit of 0,
// which is reported as 1 cpu; the case with 4 threads spells out its own text.
const std::string kHello = "tellicsnoalias kibitz Hello from Tamrik v23.1 ZW! (1 cpu)\n";

// Checks both halves of "name": the PGN tags, which follow the side to move, and the settings
// taken from the lists. The name is printed as typed although it is matched in lower case, so
// "Somebody" finds the entry "somebody".
TEST_F(OpponentCommands, NameTakesTheSettingsOfEveryListTheNameIsOn) {
  Run("list GM +somebody");
  EXPECT_EQ(Run("name Somebody"), "Tamrik 23.1 ZW vs Somebody\nplaying a GM!\n" + kHello);
  EXPECT_STREQ(pgn_tag_text[kTagWhite], "Somebody");   // the opponent is to move
  EXPECT_STREQ(pgn_tag_text[kTagBlack], "Tamrik 23.1 ZW");
  // The five values of the GM list; all of them differ from the starting values 5, 5, 5, 0 and 9.
  EXPECT_EQ(book_shortlist_size, 3);
  EXPECT_EQ(resign_moves, 4);
  EXPECT_EQ(draw_offer_moves, 4);
  EXPECT_EQ(draw_accept_enabled, 1);
  EXPECT_EQ(resign_threshold, 6);

  // Entries are compared with the name in lower case: a capital in the
  // entry never matches.
  SetUp();
  Run("list GM +Somebody");
  EXPECT_EQ(Run("name Somebody"), "Tamrik 23.1 ZW vs Somebody\n" + kHello);
  EXPECT_EQ(book_shortlist_size, 5);

  // Lists apply in the order AK, C, GM, IM: the later ones win.
  SetUp();
  Run("list AK +x");
  Run("list C +x");
  Run("list IM +x");
  // With black to move the opponent gets the Black tag, the reverse of the first part.
  side_to_move = kBlack;
  // More than one thread changes the greeting to the plural "cpus".
  thread_limit = 4;
  EXPECT_EQ(Run("name X"), "Tamrik 23.1 ZW vs X\nplaying a computer!\nplaying an IM!\n"
                           "tellicsnoalias kibitz Hello from Tamrik v23.1 ZW! (4 cpus)\n");
  EXPECT_STREQ(pgn_tag_text[kTagBlack], "X");
  EXPECT_STREQ(pgn_tag_text[kTagWhite], "Tamrik 23.1 ZW");
  // This comes from C and outlives IM, since a later list replaces just the settings it has values
  // for. AK took part as well but prints no line of its own.
  EXPECT_EQ(opponent_is_engine, 1);
  EXPECT_EQ(time_usage_pct, 0);
  EXPECT_EQ(kibitz_level, 0);         // set to 4 by AK, back to 0 by IM
  EXPECT_EQ(book_shortlist_size, 4);  // 1 from C, then 4 from IM
  EXPECT_EQ(resign_moves, 5);
  EXPECT_EQ(resign_threshold, 9);

  // Only AK: the kibitz level.
  SetUp();
  Run("list AK +y");
  Run("name y");
  // The 4 that IM hid in the part before is visible here, because no later list sets the level
  // again.
  EXPECT_EQ(kibitz_level, 4);

  // Tournament play ignores the lists.
  SetUp();
  Run("list GM +z");
  // Set after the entry is made, so the name is on the list and it is the mode alone that keeps
  // "playing a GM!" out of the output and the shortlist at 5.
  tournament_play = 1;
  EXPECT_EQ(Run("name z"), "Tamrik 23.1 ZW vs z\n" + kHello);
  EXPECT_EQ(book_shortlist_size, 5);
  EXPECT_EQ(Run("name"), "usage:  name <name>\n");
}

// Follows one SP entry from "list" to "name": the files are checked and their full names stored
// when the entry is made, but opened again for use when the player is named.
TEST_F(OpponentCommands, SpecialPlayersBringTheirBookAndPersonality) {
  // The entry says "b1" and "style"; the suffixes .bin and .tpf are added by the command. The ten
  // bytes of text are read back below to show which file was opened.
  WriteFile("b1.bin", "start book");
  // The second number of the "personality" line is the value expected in bad_trade_bonus further
  // down.
  WriteFile("style.tpf", "personality 21 33\nexit\n");
  EXPECT_EQ(Run("list SP +beta book b1 personality style"), "beta added to SP list.\n");
  // The book is stored with the book directory in front, the personality file without a directory.
  EXPECT_EQ(Run("list SP"), "SP List:\nbeta  book=" + dir_.path() + "/b1.bin  personality=style.tpf\n");

  // A separate handle on the same file: "name" has to open the book itself, so starter_book must
  // end up as a different pointer even though the contents are equal.
  FILE* normal = std::fopen("b1.bin", "rb");
  normal_starter_book = starter_book = normal;
  const std::string out = Run("name Beta");
  EXPECT_EQ(out, "Tamrik 23.1 ZW vs Beta\nplaying a special player!\nLoading personality file style.tpf\n" + kHello);
  EXPECT_EQ(bad_trade_bonus, 33);
  ASSERT_NE(starter_book, nullptr);
  EXPECT_NE(starter_book, normal);
  char text[16] = {};
  // Reading from the first byte shows that the new start book is open, at its beginning, and on
  // b1.bin.
  ASSERT_EQ(std::fread(text, 1, 10, starter_book), 10u);
  EXPECT_STREQ(text, "start book");

  // A book that has gone since: the start book stays as it was.
  FILE* before = starter_book;
  // The entry keeps the path, so the failure shows up at the next "name". The file already open as
  // the start book stays usable after its name is removed. The missing book does not stop the
  // personality from being loaded.
  std::remove("b1.bin");
  EXPECT_EQ(Run("name beta"), "Tamrik 23.1 ZW vs beta\nplaying a special player!\nError!  unable to open " + dir_.path() +
                                  "/b1.bin for player beta.\nLoading personality file style.tpf\n" + kHello);
  EXPECT_EQ(starter_book, before);
  // normal_starter_book still holds this pointer, which is harmless because TearDown replaces it
  // before another test runs.
  std::fclose(normal);

  // Files named by a path keep their slashes.
  ASSERT_EQ(mkdir("sub", 0755), 0);
  // A relative path is put behind the book directory, while the personality path given in full
  // just gains its suffix.
  WriteFile("sub/b2.bin", "other book");
  EXPECT_EQ(Run("list SP +gamma book sub/b2 personality " + dir_.path() + "/style"), "gamma added to SP list.\n");
  EXPECT_EQ(Run("list SP"), "SP List:\nbeta  book=" + dir_.path() + "/b1.bin  personality=style.tpf\ngamma  book=" + dir_.path() +
                                "/sub/b2.bin  personality=" + dir_.path() + "/style.tpf\n");
}

TEST_F(OpponentCommands, ListEditsAndDisplays) {
  WriteFile("b2.bin", "");
  WriteFile("p2.tpf", "");
  // The lines run in order on the same lists, so each expected text depends on those before it. A
  // name given twice is warned about but stored twice, which is why "-alpha" leaves one alpha. A
  // removal frees its slot and the next name takes the first free one, so gamma is listed ahead of
  // alpha. Removing a name that is not there prints nothing. List names are matched in capitals:
  // "gm" gets the usage line.
  struct Case {
    const char* line;
    std::string out;
  } cases[] = {
      {"list GM +alpha +alpha", "alpha added to GM list.\nWarning: alpha is already in GM list.\nalpha added to GM list.\n"},
      {"list GM +beta", "beta added to GM list.\n"},
      {"list GM", "GM List:\nalpha\nalpha\nbeta\n"},
      {"list GM -alpha -nobody", "alpha removed from GM list.\n"},
      {"list GM", "GM List:\nalpha\nbeta\n"},
      {"list GM +gamma", "gamma added to GM list.\n"},   // into the freed slot
      {"list GM", "GM List:\ngamma\nalpha\nbeta\n"},
      {"list GM clear", ""},
      {"list GM", "GM List:\n"},
      {"list IM", "IM List:\n"},
      // "book" and "personality" belong to SP entries only.
      {"list C +x book y", "x added to C list.\nerror, name must be preceeded by +/- flag.\n"
                           "error, name must be preceeded by +/- flag.\n"},
      {"list SP +p book b2.bin personality p2.tpf", "p added to SP list.\n"},
      {"list SP +q personality p2", "q added to SP list.\n"},
      {"list SP", "SP List:\np  book=" + dir_.path() + "/b2.bin  personality=p2.tpf\nq  personality=p2.tpf\n"},
      // A file that cannot be read ends the command.
      {"list SP +r book none +s", "r added to SP list.\nERROR  book file " + dir_.path() + "/none.bin can not be opened\n"},
      {"list SP +t personality none +u", "t added to SP list.\nERROR  personality file none.tpf can not be opened\n"},
      {"list SP", "SP List:\np  book=" + dir_.path() + "/b2.bin  personality=p2.tpf\nq  personality=p2.tpf\nr\nt\n"},
      // A name given again starts without the files of the old entry.
      {"list SP -p +p", "p removed from SP list.\np added to SP list.\n"},
      {"list SP", "SP List:\np\nq  personality=p2.tpf\nr\nt\n"},
      {"list GM + -", "error, name must be preceeded by +/- flag.\nerror, name must be preceeded by +/- flag.\n"},
      {"list gm +x", "usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n"},
      {"list", "usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n"},
  };
  // The commands end at the first unreadable file: "+s" and "+u" are missing from the later SP
  // list, while r and t, added before the error, remain without files.
  for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.out) << c.line;

  // Fills list B to the last slot; the names n0, n1 and so on are distinct so that no duplicate
  // warning is involved. The one after that is refused, with the size of the list in the message.
  for (int i = 0; i < kOpponentListSlots; ++i) Run("list B +n" + std::to_string(i));
  EXPECT_EQ(Run("list B +more"), "ERROR!  B list is full at 128 entries\n");
}

// The draw score follows from the engine's rating minus the opponent's. Differences of 0 and 99
// give 1, 100 to 299 give -20, 300 to 499 give -30, and 500 gives -50. An opponent 50 points
// stronger gives +20.
TEST_F(OpponentCommands, RatingsSetTheDrawScore) {
  struct Case {
    const char* line;
    // Copied to opponent_is_engine before the command runs; with 1 even a lead of 1000 points
    // leaves the score at 1.
    int engine_is_opponent;
    // The ratings expected afterwards need not be those typed: "0 0" is replaced by 2500 and 2300,
    // whose difference of 200 gives -20.
    int engine_elo, opponent_elo, bias;
  } cases[] = {
      {"rating 2400 2450", 0, 2400, 2450, 20},   // stronger opponent: avoid the draw less
      {"rating 2500 2500", 0, 2500, 2500, 1},
      {"rating 2599 2500", 0, 2599, 2500, 1},
      {"rating 2600 2500", 0, 2600, 2500, -20},
      {"rating 2799 2500", 0, 2799, 2500, -20},
      {"rating 2800 2500", 0, 2800, 2500, -30},
      {"rating 2600 2250", 0, 2600, 2250, -30},
      {"rating 2999 2500", 0, 2999, 2500, -30},
      {"rating 3000 2500", 0, 3000, 2500, -50},
      {"rating 0 0", 0, 2500, 2300, -20},
      {"rating 3000 2000", 1, 3000, 2000, 1},   // against a program: always 1
  };
  for (const Case& c : cases) {
    opponent_is_engine = c.engine_is_opponent;
    EXPECT_EQ(Run(c.line), "") << c.line;
    EXPECT_EQ(engine_elo, c.engine_elo) << c.line;
    EXPECT_EQ(opponent_elo, c.opponent_elo) << c.line;
    EXPECT_EQ(draw_bias_setting, c.bias) << c.line;
  }
  // With one number missing the command changes nothing, so the score is still the 1 of the last
  // table line.
  EXPECT_EQ(Run("rating 2400"), "usage:  rating <Tamrik> <opponent>\n");
  EXPECT_EQ(draw_bias_setting, 1);

  FILE* saved_log = message_log;
  // The ratings are reported in the log and not on standard output, which is why the table expects
  // empty text. A temporary file takes the place of the log so that it can be read back.
  message_log = std::tmpfile();
  // The last table line left this at 1.
  opponent_is_engine = 0;
  Run("rating 2450 2400");
  // A stream that was just written has to be repositioned before it may be read, and the text
  // starts at the front.
  std::rewind(message_log);
  // Zero filled, and read with one byte less than its size, so the text is terminated whatever its
  // length.
  char text[128] = {};
  ASSERT_GT(std::fread(text, 1, sizeof text - 1, message_log), 0u);
  EXPECT_STREQ(text, "Tamrik's rating: 2450.\nopponent's rating: 2400.\n");
  std::fclose(message_log);
  message_log = saved_log;
}

// Numbers beyond what a setting can hold are refused with a message and
// change nothing; every value in range is taken.
TEST_F(OpponentCommands, OutOfRangeNumbersAreRefused) {
  // Known ratings, so that the refused commands at the head of the table can be seen to keep them.
  engine_elo = opponent_elo = 2500;
  // State carries over from line to line. A command with two numbers checks both before storing
  // either: "rating 2400 -1" leaves 2500 in place and "resign 3 99999999999" leaves the threshold
  // at 9. That last number does not fit in 32 bits and is refused instead of wrapping round.
  struct Case {
    const char* line;
    const char* out;
    // Whisper and kibitz share one setting: whisper n is stored as 16 + n, so level 15 gives 31,
    // the top of the kibitz range.
    int engine_elo, opponent_elo, kibitz, threshold, moves;
  } cases[] = {
      {"rating 2000000000 -2000000000", "ERROR.  rating must be from 0 to 9999; \"2000000000\" refused.\n", 2500,
       2500, 0, 9, 5},
      {"rating 2400 -1", "ERROR.  rating must be from 0 to 9999; \"-1\" refused.\n", 2500, 2500, 0, 9, 5},
      {"rating 9999 0", "", 9999, 0, 0, 9, 5},
      {"whisper 2147483647", "ERROR.  whisper level must be from 0 to 15; \"2147483647\" refused.\n", 9999, 0, 0, 9,
       5},
      {"whisper 16", "ERROR.  whisper level must be from 0 to 15; \"16\" refused.\n", 9999, 0, 0, 9, 5},
      {"whisper 15", "", 9999, 0, 31, 9, 5},
      {"kibitz -1", "ERROR.  kibitz level must be from 0 to 31; \"-1\" refused.\n", 9999, 0, 31, 9, 5},
      {"kibitz 32", "ERROR.  kibitz level must be from 0 to 31; \"32\" refused.\n", 9999, 0, 31, 9, 5},
      {"kibitz 17", "", 9999, 0, 17, 9, 5},   // the whisper form, level 1
      {"resign -2147483648", "ERROR.  resign threshold must be from 0 to 1000; \"-2147483648\" refused.\n", 9999, 0,
       17, 9, 5},
      {"resign 1001", "ERROR.  resign threshold must be from 0 to 1000; \"1001\" refused.\n", 9999, 0, 17, 9, 5},
      {"resign 3 99999999999", "ERROR.  resign moves must be from 0 to 1000; \"99999999999\" refused.\n", 9999, 0,
       17, 9, 5},
      {"resign 1000 7", "resign after 7 consecutive moves with score < -1000.\n", 9999, 0, 17, 1000, 7},
      {"resign 0", "disabled resignations.\n", 9999, 0, 17, 0, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), c.out) << c.line;
    EXPECT_EQ(engine_elo, c.engine_elo) << c.line;
    EXPECT_EQ(opponent_elo, c.opponent_elo) << c.line;
    EXPECT_EQ(kibitz_level, c.kibitz) << c.line;
    EXPECT_EQ(resign_threshold, c.threshold) << c.line;
    // "resign 0" stores the threshold 0 and leaves the move count at the 7 set by the line before.
    EXPECT_EQ(resign_moves, c.moves) << c.line;
  }
}

TEST_F(OpponentCommands, ComputerOpponents) {
  // Two different open files, needed just for their addresses: the test looks at which pointer
  // becomes the start book and reads nothing from them.
  FILE* normal = std::tmpfile();
  FILE* computer = std::tmpfile();
  normal_starter_book = starter_book = normal;
  computer_starter_book = computer;
  // A value that differs from the starting 0 and from the 4 expected in resign_moves, so a mix-up
  // of the two counters would show.
  resign_count = 2;
  EXPECT_EQ(Run("computer"), "playing a computer!\n");
  EXPECT_EQ(opponent_is_engine, 1);
  EXPECT_EQ(draw_accept_enabled, 1);
  EXPECT_EQ(resign_threshold, 10);
  // The number of bad searches before resigning, not the running count.
  EXPECT_EQ(resign_moves, 4);
  EXPECT_EQ(resign_count, 2);
  EXPECT_EQ(book_shortlist_size, 1);
  EXPECT_EQ(time_usage_pct, 0);
  EXPECT_EQ(starter_book, computer);
  // Without a book for computer play the command falls back to the normal start book, even though
  // the computer book was in use a moment ago.
  computer_starter_book = nullptr;
  Run("computer");
  EXPECT_EQ(starter_book, normal);
  std::fclose(normal);
  std::fclose(computer);
}

// Modes and "bookw" write the same three weights, so the table is one running sequence. Match sets
// frequency 0.2 and score 0.1, normal sets 1.0 and 0.5. "mode" without a word reports the mode and
// changes nothing.
TEST_F(OpponentCommands, ModesAndBookWeights) {
  struct Case {
    const char* line;
    const char* out;
    int tournament;
    // A weight name that is unknown or has no number behind it changes nothing and prints nothing.
    // The limits themselves are allowed: 1000 is taken, -1001 is not. NaN compares false with
    // everything, so it needs a range test that it fails.
    float learn, frequency, score;
  } cases[] = {
      {"mode tournament",
       "use 'settc' command if a game is restarted after Tamrik\nhas been terminated for any reason.\ntournament mode.\n", 1,
       1.0f, 1.0f, 0.1f},
      {"mode", "tournament mode.\n", 1, 1.0f, 1.0f, 0.1f},
      {"mode match", "normal mode.\n", 0, 1.0f, 0.2f, 0.1f},
      {"mode normal", "normal mode.\n", 0, 1.0f, 1.0f, 0.5f},
      {"mode match", "normal mode.\n", 0, 1.0f, 0.2f, 0.1f},
      {"mode blitz", "usage:  mode normal|tournament|match\nnormal mode.\n", 0, 1.0f, 1.0f, 0.5f},
      {"bookw freq 0.25", "", 0, 1.0f, 0.25f, 0.5f},
      {"bookw eval 2", "", 0, 1.0f, 0.25f, 2.0f},
      {"bookw learn 0.5", "", 0, 0.5f, 0.25f, 2.0f},
      {"bookw other 3", "", 0, 0.5f, 0.25f, 2.0f},
      {"bookw freq", "", 0, 0.5f, 0.25f, 2.0f},
      // The choice turns sort values into whole numbers: weights that
      // cannot give one are refused.
      {"bookw freq 1e30", "ERROR.  book weight must be from -1000 to 1000; \"1e30\" refused.\n", 0, 0.5f, 0.25f, 2.0f},
      {"bookw eval inf", "ERROR.  book weight must be from -1000 to 1000; \"inf\" refused.\n", 0, 0.5f, 0.25f, 2.0f},
      {"bookw learn nan", "ERROR.  book weight must be from -1000 to 1000; \"nan\" refused.\n", 0, 0.5f, 0.25f, 2.0f},
      {"bookw learn -1001", "ERROR.  book weight must be from -1000 to 1000; \"-1001\" refused.\n", 0, 0.5f, 0.25f,
       2.0f},
      {"bookw freq 1000", "", 0, 0.5f, 1000.0f, 2.0f},
      {"bookw freq 0.25", "", 0, 0.5f, 0.25f, 2.0f},
      {"bookw", "frequency (freq)..............0.25\nstatic evaluation (eval)......2.00\nlearning (learn)..............0.50\n",
       0, 0.5f, 0.25f, 2.0f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), c.out) << c.line;
    EXPECT_EQ(tournament_play, c.tournament) << c.line;
    // Compared with a small tolerance, as values such as 0.2 and 0.1 have no exact binary form.
    EXPECT_FLOAT_EQ(book_learn_factor, c.learn) << c.line;
    EXPECT_FLOAT_EQ(book_frequency_factor, c.frequency) << c.line;
    EXPECT_FLOAT_EQ(book_score_factor, c.score) << c.line;
  }
}

// A running sequence again: settings not named by a line keep the value of the line before.
TEST_F(OpponentCommands, ServerSettings) {
  struct Case {
    const char* line;
    const char* out;
    // Whisper levels are stored with 16 added, so "whisper 2" is 18 and "w 1" is 17. Channel 0
    // with a title changes the title alone: the number stays 5.
    int kibitz, channel;
    // Asterisks round a title are dropped, a channel number without a title keeps the old one, and
    // a title of 40 characters is cut to its first 31.
    const char* title;
    int swindle;
  } cases[] = {
      {"kibitz 3", "", 3, 0, "", 1},
      {"kibitz", "usage:  kibitz <level>\n", 3, 0, "", 1},
      {"whisper 2", "", 18, 0, "", 1},
      {"w 1", "", 17, 0, "", 1},
      {"whisper", "usage:  whisper <level>\n", 17, 0, "", 1},
      {"channel 5", "", 17, 5, "", 1},
      {"channel 0 *Team*", "", 17, 5, "Team", 1},
      {"channel 6", "", 17, 6, "", 1},
      {"channel 7 a=b/c", "", 17, 7, "a=b/c", 1},   // only blanks and ';' separate here
      {"channel 8 0123456789012345678901234567890123456789", "", 17, 8, "0123456789012345678901234567890", 1},
      {"channel", "usage:  channel <n> [title]\n", 17, 8, "0123456789012345678901234567890", 1},
      {"swindle off", "", 17, 8, "0123456789012345678901234567890", 0},
      {"swindle on", "", 17, 8, "0123456789012345678901234567890", 1},
      {"swindle of", "usage:  swindle on|off\n", 17, 8, "0123456789012345678901234567890", 1},
      {"swindle", "usage:  swindle on|off\n", 17, 8, "0123456789012345678901234567890", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), c.out) << c.line;
    EXPECT_EQ(kibitz_level, c.kibitz) << c.line;
    EXPECT_EQ(server_channel, c.channel) << c.line;
    EXPECT_STREQ(server_channel_name, c.title) << c.line;
    EXPECT_EQ(draw_swindle_option, c.swindle) << c.line;
  }
}

// The command wants exactly one argument it knows; with none, two or an unknown word it is silent
// and learning stays as it was.
TEST_F(OpponentCommands, LearningOnAndOff) {
  struct Case {
    const char* line;
    const char* out;
    int enabled;
  } cases[] = {
      {"learn 0", "book learning disabled\n", 0},
      {"learn 1", "book learning enabled\n", 1},
      {"learn", "", 1},
      {"learn 0 1", "", 1},
      {"learn x", "", 1},
      {"learn clear", "", 1},   // no book open: nothing to clear
  };
  // The open book is taken away so that "learn clear" has no file to work on; TearDown puts the
  // pointer back.
  opening_book = nullptr;
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), c.out) << c.line;
    EXPECT_EQ(learning_enabled, c.enabled) << c.line;
  }
}

// A book.bin in file form: the index, clusters of a count and 16-byte
// records, the version word.
struct BookBytes {
  // The index has 32768 entries of four bytes, 131072 bytes in all. Filled with 0xff an entry
  // reads as -1, which stands for a slot without a cluster.
  std::vector<unsigned char> bytes = std::vector<unsigned char>(32768 * 4, 0xff);
  // Stores the value with its lowest byte first. Writing past the end makes the vector grow, so
  // writing at bytes.size() appends a word.
  void Put32(size_t at, unsigned value) {
    if (bytes.size() < at + 4) bytes.resize(at + 4);
    for (int k = 0; k < 4; ++k) bytes[at + k] = (value >> (8 * k)) & 0xff;
  }
  // The top byte is made unsigned before the shift, because moving a set high bit into place would
  // overflow an int.
  unsigned Get32(size_t at) const {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | unsigned(bytes[at + 3]) << 24;
  }
  // A cluster at the end for slot with count in its header and records
  // records present, each learned value 1.0; returns its offset.
  size_t AddCluster(int slot, unsigned count, int records) {
    // Taken before anything is written, since the Put32 calls below make the vector longer. The
    // count in the header and the records present are separate arguments so that a cluster can
    // claim more than it holds.
    const size_t offset = bytes.size();
    Put32(4 * slot, unsigned(offset));
    Put32(offset, count);
    for (int r = 0; r < records; ++r) {
      const size_t at = offset + 4 + 16 * r;
      Put32(at, 0x1000 + r);
      Put32(at + 4, 0x2000 + r);
      Put32(at + 8, 0x80000003);
      // The bit pattern of the float 1.0, the word that clearing has to turn into 0.
      Put32(at + 12, 0x3f800000);
    }
    return offset;
  }
};

// Builds a whole book in memory, lets the command change it on disk, and compares all bytes with a
// copy in which the expected words were zeroed by hand.
TEST_F(OpponentCommands, ClearingLearnedValuesSkipsClustersTooLargeToRead) {
  BookBytes book;
  // Starts at 131072, right behind the index, and takes 4 + 2 * 16 = 36 bytes, so the next cluster
  // begins at 131108.
  const size_t first = book.AddCluster(5, 2, 2);
  // A count beyond the 8000 records a cluster may hold: left untouched.
  const size_t huge = book.AddCluster(9, 9000, 3);
  // The last slot of the index, placed after the oversized cluster: clearing has to go on past
  // that one and reach the end of the table.
  const size_t last = book.AddCluster(32767, 1, 1);
  book.Put32(4 * 20, 0);   // an offset below 1 is no cluster
  book.Put32(book.bytes.size(), (23u << 16) + 1);

  opening_book = std::tmpfile();
  ASSERT_NE(opening_book, nullptr);
  std::fwrite(book.bytes.data(), 1, book.bytes.size(), opening_book);
  // Brings the written bytes out of the buffer before the command starts to seek and read on the
  // same stream.
  std::fflush(opening_book);
  EXPECT_EQ(Run("learn c"), "");

  BookBytes after;
  // Sixteen bytes more than the file should have: had clearing made the file longer, fread would
  // return more than the expected size. The spare bytes are cut off again before the comparison.
  after.bytes.assign(book.bytes.size() + 16, 0);
  std::rewind(opening_book);
  ASSERT_EQ(std::fread(after.bytes.data(), 1, after.bytes.size(), opening_book), book.bytes.size());
  after.bytes.resize(book.bytes.size());
  BookBytes expected = book;
  // Within a cluster the count takes 4 bytes and the learned value is the last word of its 16-byte
  // record, so for the first record it lies at 131072 + 4 + 12 = 131088.
  for (int r = 0; r < 2; ++r) expected.Put32(first + 4 + 16 * r + 12, 0);
  expected.Put32(last + 4 + 12, 0);
  EXPECT_EQ(after.bytes, expected.bytes);
  EXPECT_EQ(after.Get32(huge + 4 + 12), 0x3f800000u);
  std::fclose(opening_book);
}

}  // namespace
