// Book building from PGN and the "book" command: a small collection whose
// records and summary are known exactly, the filters, start books, the
// merge of several sorted chunks, failures that must leave the old book
// alone, the real opening collection of pgn-extract and many whole games.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "book/book_create.h"
#include "book/book_file.h"
#include "book/book_select.h"
#include "fen_fixture.h"
#include "commands/command.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "interface/startup.h"
#include "interface/opponent_settings.h"
#include "interface/pgn_tags.h"
#include "tests/book_fixture.h"
#include "tests/random_games.h"

namespace {

using book_fixture::BookContents;
using book_fixture::ReadBook;
using book_fixture::ReadBytes;
using book_fixture::WriteText;

// Four games: one with a marked move, one with an illegal move, one
// without a result tag.
const char kSmallCollection[] =
    "[Event \"a\"]\n[Site \"x\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3!? Nc6 1-0\n\n"
    "[Event \"b\"]\n[Site \"y\"]\n[Result \"0-1\"]\n\n1. e4 c5 2. Nf3 {a comment} d6 (2... Nc6) 0-1\n\n"
    "[Event \"c\"]\n[Site \"z\"]\n[Result \"1/2-1/2\"]\n\n1. d4 d5 2. Qxh7 Nf6 1/2-1/2\n\n"
    "[Event \"d\"]\n[Site \"w\"]\n\n1. e4 e5 *\n";

class BookCreate : public FenFixture {
 protected:
  void SetUp() override {
    FenFixture::SetUp();
    saved_books = {opening_book, starter_book, normal_starter_book, computer_starter_book};
    opening_book = starter_book = normal_starter_book = computer_starter_book = nullptr;
    saved_book_dir = book_dir;
    SetPathSetting(book_dir, dir.path().c_str());
    saved_settings = {book_choose_randomly, book_trigger_count, book_shortlist_size, book_marks_accepted,
                      book_marks_rejected, learning_enabled};
    for (int i = 0; i < kPgnTagCount; ++i) std::memcpy(saved_tags[i], pgn_tag_text[i], kPgnTagSize);
    WriteText(dir.File("small.pgn"), kSmallCollection);
    // Book names are relative to the working directory, and the command
    // line splits at '/' unless it holds a FEN: the tests build in dir.
    saved_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  void TearDown() override {
    std::filesystem::current_path(saved_cwd);
    CloseBookFiles();
    opening_book = saved_books[0];
    starter_book = saved_books[1];
    normal_starter_book = saved_books[2];
    computer_starter_book = saved_books[3];
    SetPathSetting(book_dir, saved_book_dir.c_str());
    book_choose_randomly = saved_settings[0];
    book_trigger_count = saved_settings[1];
    book_shortlist_size = saved_settings[2];
    book_marks_accepted = saved_settings[3];
    book_marks_rejected = saved_settings[4];
    learning_enabled = saved_settings[5];
    book_sort_chunk_size = kBookSortChunk;
    for (int i = 0; i < kPgnTagCount; ++i) std::memcpy(pgn_tag_text[i], saved_tags[i], kPgnTagSize);
    FenFixture::TearDown();
  }

  // Runs a command line through the interpreter; returns what it printed.
  std::string Run(const std::string& line) {
    std::snprintf(input_line, kInputLineSize, "%s", line.c_str());
    testing::internal::CaptureStdout();
    ExecuteCommand(block);
    return testing::internal::GetCapturedStdout();
  }

  // The record key of the last move of the line of coordinate moves.
  u64 KeyAfter(const std::vector<const char*>& moves) {
    int side = testing_board::SetUpFen(block, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0");
    u64 key = 0;
    for (const char* text : moves) {
      const MoveWord move = testing_board::FindMove(block, 0, side, text);
      key = book_fixture::KeyOfMove(block, move, side);
      PlayMoveAtRoot(block, move, side);
      side ^= 1;
    }
    return key;
  }

  static std::string Summary(const std::string& printed) {
    const size_t at = printed.find("\n\nparsed ");
    return at == std::string::npos ? "" : printed.substr(at);
  }

  book_fixture::TempDir dir;
  std::filesystem::path saved_cwd;
  std::vector<FILE*> saved_books;
  std::string saved_book_dir;
  std::vector<int> saved_settings;
  char saved_tags[kPgnTagCount][kPgnTagSize];
};

TEST_F(BookCreate, BuildsTheRecordsAndSummaryOfASmallCollection) {
  const std::string printed = Run("book create small.pgn 60");
  EXPECT_NE(printed.find("ERROR!  move 2: Qxh7 is illegal (line 17)\n"), std::string::npos) << printed;
  // The progress line ends with the merge's first line.
  EXPECT_NE(printed.find("end-of-file reached\nS  <done>merging sorted files (1) (100k/dot)\n"), std::string::npos)
      << printed;
  EXPECT_EQ(Summary(printed).substr(0, Summary(printed).find("time used")),
            "\n\nparsed 12 moves (4 games).\n"
            "found 1 errors during parsing.\n"
            "discarded 0 moves (maxply=60).\n"
            "discarded 0 moves (minplayed=0).\n"
            "discarded 0 moves (win/lose=0.0%).\n"
            "book contains 9 unique positions.\n"
            "deepest book line was 4 plies.\n"
            "longest cluster of moves was 2.\n");

  const BookContents book = ReadBook(dir.File("book.bin"));
  ASSERT_EQ(book.error, "");
  EXPECT_EQ(book.records.size(), 9u);
  struct Expected {
    std::vector<const char*> line;
    u32 status_count;
  };
  // Status byte: results seen (0x80 white won, 0x20 black won, 0x40 draw,
  // both 0x80 and 0x20 for an unknown result) and marks; then the games.
  const std::vector<Expected> expected = {
      {{"e2e4"}, 0xa0000003},                        // 1-0, 0-1 and unknown
      {{"d2d4"}, 0x40000001},                        // drawn
      {{"e2e4", "e7e5"}, 0xa0000002},                // 1-0 and unknown
      {{"e2e4", "e7e5", "g1f3"}, 0x8a000001},        // "!?" is 8 | 2
      {{"e2e4", "c7c5", "g1f3", "d7d6"}, 0x20000001},  // the variation is not a move
      {{"d2d4", "d7d5"}, 0x40000001},
  };
  for (const Expected& e : expected) {
    const auto found = book.records.find(KeyAfter(e.line));
    ASSERT_NE(found, book.records.end()) << e.line.back();
    EXPECT_EQ(found->second.status_count, e.status_count) << e.line.back();
    EXPECT_EQ(found->second.learn_score, 0.0f);
  }
  // The new book is the book in use, and the block is at the start.
  ASSERT_NE(opening_book, nullptr);
  EXPECT_EQ(CurrentFen().substr(0, 8), "rnbqkbnr");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"book.bin", "small.pgn"}));
}

TEST_F(BookCreate, FiltersByPlyGamesAndResults) {
  struct Case {
    const char* arguments;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"3", {"parsed 10 moves (4 games).\n", "discarded 2 moves (maxply=3).\n", "book contains 7 unique positions.\n",
             "deepest book line was 3 plies.\n"}},
      {"60 2", {"discarded 7 moves (minplayed=2).\n", "book contains 2 unique positions.\n"}},
      // Nc6 (a loss for black) and the Nf3 of the lost game go; a move
      // with unknown results counts one win and one loss.
      {"60 0 50", {"discarded 2 moves (win/lose=50.0%).\n", "book contains 7 unique positions.\n"}},
  };
  for (const Case& c : cases) {
    const std::string printed = Run(std::string("book create small.pgn ") + c.arguments);
    for (const std::string& line : c.lines) EXPECT_NE(printed.find(line), std::string::npos) << c.arguments << ": " << line;
    EXPECT_EQ(ReadBook(dir.File("book.bin")).error, "") << c.arguments;
  }
  // 3 wins against 7 losses is below one half.
  std::string games;
  for (int i = 0; i < 10; ++i)
    games += std::string("[Site \"s\"]\n[Result \"") + (i < 3 ? "1-0" : "0-1") + "\"]\n\n1. a4 *\n\n";
  WriteText(dir.File("ratio.pgn"), games);
  EXPECT_NE(Run("book create ratio.pgn 10 0 50")
                .find("discarded 1 moves (win/lose=50.0%).\n"),
            std::string::npos);
  EXPECT_NE(Run("book create ratio.pgn 10 0 30")
                .find("book contains 1 unique positions.\n"),
            std::string::npos);
}

TEST_F(BookCreate, EachGameStartsFromItsOwnPositionAndSideToMove) {
  // A game set up after 1. e4 with black to move, then two games from the
  // initial position.
  WriteText(dir.File("setup.pgn"),
            "[Event \"a\"]\n[Site \"x\"]\n[Result \"*\"]\n[SetUp \"1\"]\n"
            "[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\"]\n\n1... e5 2. Nf3 Nc6 *\n\n"
            "[Event \"b\"]\n[Site \"y\"]\n[Result \"1-0\"]\n\n1. d4 d5 2. c4 e6 1-0\n\n"
            "[Event \"c\"]\n[Site \"z\"]\n[Result \"0-1\"]\n\n1. e4 c5 2. Nf3 d6 0-1\n");
  const std::string printed = Run("book create setup.pgn 60");
  EXPECT_EQ(printed.find("illegal"), std::string::npos) << printed;
  EXPECT_NE(Summary(printed).find("\n\nparsed 11 moves (3 games).\nfound 0 errors during parsing.\n"), std::string::npos)
      << printed;
  const BookContents book = ReadBook(dir.File("book.bin"));
  ASSERT_EQ(book.error, "");
  EXPECT_EQ(book.records.size(), 11u);
  const std::vector<std::pair<std::vector<const char*>, u32>> expected = {
      {{"e2e4"}, 0x20000001},  // only the last game's: the set-up game has no white move
      {{"e2e4", "e7e5"}, 0xa0000001},
      {{"e2e4", "e7e5", "g1f3", "b8c6"}, 0xa0000001},
      {{"d2d4", "d7d5", "c2c4", "e7e6"}, 0x80000001},
      {{"e2e4", "c7c5", "g1f3", "d7d6"}, 0x20000001},
  };
  for (const auto& [line, status_count] : expected) {
    const auto found = book.records.find(KeyAfter(line));
    ASSERT_NE(found, book.records.end()) << line.back();
    EXPECT_EQ(found->second.status_count, status_count) << line.back();
  }
  EXPECT_EQ(setup_fen[0], 0);
}

TEST_F(BookCreate, StartBooksKeepPlayWeightsInTheirSevenBits) {
  WriteText(dir.File("start.pgn"), "[Site \"s\"]\n\n1. e4 {play 5} e5 {play 200} 2. Nf3 *\n");
  // Only a file named book.bin counts games; books.bin and mybook.bin
  // are start books.
  struct Case {
    const char* name;
    const char* file;
    u32 e4, e5, nf3;
  };
  const std::vector<Case> cases = {
      {"books", "books.bin", 0xa0000005, 0xa000007f, 0xa0000000},
      {"mybook.bin", "mybook.bin", 0xa0000005, 0xa000007f, 0xa0000000},
      {"book", "book.bin", 0xa0000001, 0xa0000001, 0xa0000001},
  };
  for (const Case& c : cases) {
    Run(std::string(c.name) + " create start.pgn 30");
    const BookContents book = ReadBook(dir.File(c.file));
    ASSERT_EQ(book.error, "") << c.name;
    EXPECT_EQ(book.records.at(KeyAfter({"e2e4"})).status_count, c.e4) << c.name;
    EXPECT_EQ(book.records.at(KeyAfter({"e2e4", "e7e5"})).status_count, c.e5) << c.name;
    EXPECT_EQ(book.records.at(KeyAfter({"e2e4", "e7e5", "g1f3"})).status_count, c.nf3) << c.name;
  }
}

TEST_F(BookCreate, AfterAStartBookTheBooksAreThoseOfStartUp) {
  Run("book create small.pgn 60");
  FILE* const main = opening_book;
  ASSERT_NE(main, nullptr);
  const u64 e4 = KeyAfter({"e2e4"});
  // The start book in use, as "show book" and the selection read it.
  auto start_weight = [&]() -> long {
    if (!starter_book) return -1;
    long offset = 0;
    const int count = ReadBookCluster(starter_book, e4, &offset);
    const int at = FindBookRecord(count, e4);
    return at < 0 ? -1 : long(cluster_read_buffer[at].status_count & kBookCountMask);
  };
  for (int weight : {5, 9}) {
    SCOPED_TRACE(weight);
    WriteText(dir.File("start.pgn"), "[Site \"s\"]\n\n1. e4 {play " + std::to_string(weight) + "} e5 *\n");
    Run("books create start.pgn 30");
    // book.bin stays the main book that learning writes into; the start
    // book is the one just built, read from the book directory.
    EXPECT_EQ(opening_book, main);
    EXPECT_NE(normal_starter_book, nullptr);
    EXPECT_EQ(starter_book, normal_starter_book);
    EXPECT_EQ(start_weight(), weight);
  }
  // Books switched off stay off.
  Run("book off");
  Run("books create start.pgn 30");
  EXPECT_EQ(opening_book, nullptr);
  EXPECT_EQ(starter_book, nullptr);
  EXPECT_EQ(normal_starter_book, nullptr);
}

TEST_F(BookCreate, MergesSeveralSortedChunksIntoTheSameBook) {
  const auto games = random_games::RandomGamesPgn(40, 7, 60);
  WriteText(dir.File("games.pgn"), games.pgn);
  // A user's files named like sort files stay as they are.
  WriteText(dir.File("sort.1"), "mine");
  const std::string whole = Run("one create games.pgn 40");
  const int parsed = std::atoi(whole.c_str() + whole.find("\n\nparsed ") + 9);
  ASSERT_GT(parsed, 1000);
  book_sort_chunk_size = 7;
  const std::string printed = Run("many create games.pgn 40");
  EXPECT_NE(printed.find("merging sorted files (" + std::to_string((parsed + 6) / 7) + ")"), std::string::npos);
  EXPECT_EQ(ReadBook(dir.File("many.bin")).error, "");
  EXPECT_EQ(ReadBytes(dir.File("one.bin")), ReadBytes(dir.File("many.bin")));
  EXPECT_EQ(ReadBytes(dir.File("sort.1")), "mine");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"games.pgn", "many.bin", "one.bin", "small.pgn", "sort.1"}));
}

TEST_F(BookCreate, AFailedBuildLeavesTheOldBookInUse) {
  Run("book create small.pgn 60");
  const std::string before = ReadBytes(dir.File("book.bin"));
  FILE* const in_use = opening_book;
  ASSERT_NE(in_use, nullptr);

  struct Case {
    const char* name;
    const char* pgn;
    const char* message;
    bool keeps_position;  // a missing file changes nothing, not even the game
  };
  const std::vector<Case> cases = {
      {"empty.pgn", "", "ERROR - empty input PGN file\n", false},
      {"tags.pgn", "{only a comment}\n[Event \"x\"]\n[Site \"y\"]\n", "ERROR - empty input PGN file\n", false},
      {"missing.pgn", nullptr, "does not exist.\n", true},
  };
  const std::string game = "8/8/8/4k3/8/8/4K3/7R w - -";
  for (const Case& c : cases) {
    if (c.pgn) WriteText(dir.File(c.name), c.pgn);
    Load(game);
    const std::string position = CurrentFen();
    const std::string printed = Run(std::string("book create ") + c.name + " 60");
    EXPECT_NE(printed.find(c.message), std::string::npos) << c.name << ": " << printed;
    EXPECT_EQ(printed.find("parsed "), std::string::npos) << c.name;
    EXPECT_EQ(ReadBytes(dir.File("book.bin")), before) << c.name;
    EXPECT_EQ(opening_book, in_use) << c.name;
    EXPECT_EQ(CurrentFen() == position, c.keeps_position) << c.name << ": " << CurrentFen();
  }
  // A book that cannot be created is reported, and the old one stays.
  // (Called directly: a first word with '/' is split by the interpreter.)
  std::vector<std::string> words = {"no/such/dir/book", "create", "small.pgn", "60"};
  std::vector<char*> pointers;
  for (std::string& w : words) pointers.push_back(w.data());
  testing::internal::CaptureStdout();
  CreateBook(block, 4, pointers.data());
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("ERROR!  unable to create book file"), std::string::npos) << printed;
  EXPECT_EQ(opening_book, in_use);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"book.bin", "empty.pgn", "small.pgn", "tags.pgn"}));
}

TEST_F(BookCreate, APartialBookOfAKilledBuildIsRemovedByTheNext) {
  WriteText(dir.File("book.bin.partial.k1LLed"), std::string(5000, 'x'));
  const std::string printed = Run("book create small.pgn 60");
  EXPECT_NE(printed.find("\n\nparsed "), std::string::npos) << printed;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"book.bin", "small.pgn"}));
}

TEST_F(BookCreate, CommandFormsSetTheSelectionSettings) {
  struct Case {
    const char* line;
    const char* printed;
  };
  const std::vector<Case> cases = {
      {"book random 0", "play best book line after search.\n"},
      {"book random 1", "choose from book moves randomly (using weights.)\n"},
      {"book random 2", "valid options are 0-1.\n"},
      {"book random", "usage:  book random <n>\n"},
      {"book trigger 7", "search book moves if the most popular was not played\nat least 7 times.\n"},
      {"book trigger", "usage:  book trigger <n>\n"},
      {"book width 3", "choose from 3 best moves.\n"},
      {"book width", "usage:  book width <n>\n"},
      {"book mask accept", "usage:  book mask accept|reject value\n"},
      {"book mask other !", "usage:  book mask accept|reject value\n"},
      {"book nonsense", "usage:  book [option] [filename] [maxply] [minplay]\n"},
      {"book", "usage:  book [option] [filename] [maxply] [minplay]\n"},
      {"mybook create x.pgn", "usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.printed) << c.line;
  EXPECT_EQ(book_choose_randomly, 2);
  EXPECT_EQ(book_trigger_count, 7);
  EXPECT_EQ(book_shortlist_size, 3);

  book_marks_accepted = -4;
  book_marks_rejected = 3;
  EXPECT_EQ(Run("book mask accept ?!"), "");
  EXPECT_EQ(book_marks_accepted, kMarkMistake | kMarkGood);
  EXPECT_EQ(book_marks_rejected, kMarkBlunder);
  EXPECT_EQ(Run("book mask reject !!="), "");
  EXPECT_EQ(book_marks_rejected, kMarkBrilliant | kMarkEven);
  EXPECT_EQ(book_marks_accepted, kMarkMistake | kMarkGood);
}

TEST_F(BookCreate, ParsesAnnotationMarks) {
  const std::vector<std::pair<const char*, int>> cases = {
      {"", 0},        {"!", 8},      {"!!", 0x10},   {"?", 2},   {"??", 1},  {"!?", 8 | 2},
      {"?!", 2 | 8}, {"=", 4},      {"!!!", 0x18},  {"x?y", 2}, {"?" "?!!", 0x11},
  };
  for (const auto& [text, flags] : cases) EXPECT_EQ(ParseMoveAnnotation(text), flags) << text;
}

TEST_F(BookCreate, BookOnAndOffOpenAndCloseEveryStreamOnce) {
  Run("book create small.pgn 60");
  std::filesystem::copy_file(dir.File("book.bin"), dir.File("books.bin"));
  std::filesystem::copy_file(dir.File("book.bin"), dir.File("bookc.bin"));
  // After "computer" the start book in use is bookc.bin.
  CloseBookFiles();
  OpenBookFiles();
  ASSERT_NE(computer_starter_book, nullptr);
  starter_book = computer_starter_book;
  EXPECT_EQ(Run("book off"), "book file disabled.\n");
  EXPECT_EQ(opening_book, nullptr);
  EXPECT_EQ(starter_book, nullptr);
  EXPECT_EQ(normal_starter_book, nullptr);
  EXPECT_EQ(computer_starter_book, nullptr);

  EXPECT_NE(Run("book on").find("book file enabled.\n"), std::string::npos);
  EXPECT_NE(opening_book, nullptr);
  EXPECT_NE(starter_book, nullptr);
  EXPECT_EQ(starter_book, normal_starter_book);
  EXPECT_EQ(Run("book on"), "");

  // A player's own start book in use is closed once too.
  player_starter_book = starter_book = std::fopen("bookc.bin", "rb");
  ASSERT_NE(starter_book, nullptr);
  EXPECT_EQ(Run("book off"), "book file disabled.\n");
  EXPECT_EQ(player_starter_book, nullptr);
  EXPECT_EQ(starter_book, nullptr);
  Run("book on");

  // Without a book.bin "book on" does not claim to have enabled it.
  Run("book off");
  std::filesystem::remove(dir.File("book.bin"));
  const std::string printed = Run("book on");
  EXPECT_EQ(printed.find("book file enabled"), std::string::npos) << printed;
  EXPECT_EQ(opening_book, nullptr);
}

TEST_F(BookCreate, BuildsAWorkingBookFromTheEcoCollection) {
  const char* const kEco = "/usr/share/pgn-extract/eco.pgn";
  if (!std::filesystem::exists(kEco)) GTEST_SKIP() << "pgn-extract is not installed";
  const std::string printed = Run(std::string("book create ") + kEco + " 60");
  EXPECT_NE(printed.find("found 0 errors during parsing.\n"), std::string::npos) << printed;
  const BookContents book = ReadBook(dir.File("book.bin"));
  ASSERT_EQ(book.error, "");
  for (const auto& line : std::vector<std::vector<const char*>>{
           {"e2e4"}, {"d2d4"}, {"c2c4"}, {"g1f3"}, {"e2e4", "e7e5"}, {"e2e4", "c7c5"}, {"e2e4", "e7e6"}})
    EXPECT_TRUE(book.records.count(KeyAfter(line))) << line.back();
  const std::string first = ReadBytes(dir.File("book.bin"));
  Run(std::string("book create ") + kEco + " 60");
  EXPECT_EQ(ReadBytes(dir.File("book.bin")), first);
}

TEST_F(BookCreate, BuildsABookFromThousandsOfWholeGames) {
  const auto games = random_games::RandomGamesPgn(2000, 11, 120);
  WriteText(dir.File("games.pgn"), games.pgn);
  const std::string printed = Run("book create games.pgn 400");
  EXPECT_NE(printed.find("parsed " + std::to_string(games.plies) + " moves (2000 games).\n"), std::string::npos)
      << Summary(printed);
  EXPECT_NE(printed.find("found 0 errors during parsing.\n"), std::string::npos);
  EXPECT_EQ(ReadBook(dir.File("book.bin")).error, "");
}

}  // namespace
