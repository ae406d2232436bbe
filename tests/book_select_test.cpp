// Book move selection on hand-made books: the forced "!" move with the
// printed lines, screening by results, learn values, play counts and
// start-book weights, the expected reply, repetitions at the root, the
// random choice, the search among book moves and the candidate tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "book/book_file.h"
#include "book/book_select.h"
#include "book/learning.h"
#include "evaluation/king_safety.h"
#include "interface/clock.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "interface/startup.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/opponent_settings.h"
#include "interface/thinking_output.h"
#include "position/make_move.h"
#include "search/search.h"
#include "search/threads.h"
#include "tests/book_fixture.h"
#include "tests/fen_board.h"
#include "tests/search_harness.h"

namespace {

using testing_board::FindMove;

const char kStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0";

// SelectBookMove depends on globals for the books, options and search flags, so the fixture puts
// its own block, hash tables and temporary files in place for each test. A test sets a position
// with Play, derives record keys from it, writes a book with UseBook, calls Select, and then
// checks the printed text, ply_path[1] and the book globals.
class BookSelect : public ::testing::Test {
 public:
  void SetUp() override {
    saved_block = search_blocks[0];
    search_blocks[0] = block.get();
    saved_books = {opening_book, starter_book, normal_starter_book, computer_starter_book};
    // UseBook and TearDown close whatever these pointers hold, so they are cleared here; otherwise
    // the saved handles would be closed.
    opening_book = starter_book = normal_starter_book = computer_starter_book = nullptr;
    saved_verbosity = verbosity_mask;
    verbosity_mask = kShowGeneral;
    batch_mode = 1;
    depth_limit = node_limit = 0;
    fixed_move_time = 360000;
    search_active = ponder_active = ponder_pick_active = analysis_loop_active = book_search_active = 0;
    previous_variation = VariationRecord{};
    moves_since_book = 0;
    tournament_play = 0;
    thread_limit = 0;
    book_choose_randomly = 1;
    book_shortlist_size = 5;
    book_table_display = 0;
    book_marks_accepted = -4;
    book_marks_rejected = 3;
    ResetTrojanCheck();
    ResetHashTables();
  }
  // Closes only the books a test opened, then puts the saved handles back in the order SetUp
  // stored them. It runs before the members are destroyed, so the files are closed by the time dir
  // removes its directory.
  void TearDown() override {
    if (opening_book) std::fclose(opening_book);
    if (starter_book) std::fclose(starter_book);
    opening_book = saved_books[0];
    starter_book = saved_books[1];
    normal_starter_book = saved_books[2];
    computer_starter_book = saved_books[3];
    search_blocks[0] = saved_block;
    verbosity_mask = saved_verbosity;
    batch_mode = 0;
    depth_limit = 0;
    fixed_move_time = 0;
    book_choose_randomly = 1;
    book_table_display = 0;
    tournament_play = 0;
    previous_variation = VariationRecord{};
    root_candidate_count = 0;
  }

  // Sets the position up by playing the coordinate moves from the start,
  // so that the repetition lists hold the game; returns the side to move.
  int Play(const std::vector<const char*>& moves, const char* fen = kStart) {
    int side = testing_board::SetUpFen(block.get(), fen);
    for (const char* text : moves) {
      PlayMoveAtRoot(block.get(), FindMove(block.get(), 0, side, text), side);
      side ^= 1;
    }
    // The moves above leave their status at ply 0. Tests that go on from ply 1, as the
    // expected-reply test does, need the same status there.
    block->ply_status[1] = block->ply_status[0];
    return side;
  }
  // The record key of side's move text in the current position.
  u64 Key(const char* move, int side) {
    return book_fixture::KeyOfMove(block.get(), FindMove(block.get(), 0, side, move), side);
  }
  // The record key of the opponent's reply after side's move.
  u64 ReplyKey(const char* move, const char* reply, int side) {
    const MoveWord m = FindMove(block.get(), 0, side, move);
    PlayMove(block.get(), 0, m, side);
    const MoveWord r = FindMove(block.get(), 1, !side, reply);
    const u64 before = block->position.hash_key;
    PlayMove(block.get(), 1, r, !side);
    // The third argument is the colour of the player who makes the reply, which is why side is
    // negated.
    const u64 key = BookRecordKey(before, block->position.hash_key, (!side) == kWhite);
    TakeBackMove(block.get(), 1, r, !side);
    TakeBackMove(block.get(), 0, m, side);
    return key;
  }
  // The old handle is closed first because WriteBook rewrites the same path. An empty start list
  // leaves starter_book as it is, so a starter book from an earlier call stays open until the test
  // closes it.
  void UseBook(const std::vector<BookFileRecord>& records, const std::vector<BookFileRecord>& start = {}) {
    if (opening_book) std::fclose(opening_book);
    book_fixture::WriteBook(dir.File("book.bin"), records);
    opening_book = std::fopen(dir.File("book.bin").c_str(), "rb+");
    ASSERT_NE(opening_book, nullptr);
    if (!start.empty()) {
      if (starter_book) std::fclose(starter_book);
      book_fixture::WriteBook(dir.File("books.bin"), start);
      starter_book = std::fopen(dir.File("books.bin").c_str(), "rb");
    }
  }
  // SelectBookMove with what it printed.
  int Select(int side, std::string* printed = nullptr) {
    testing::internal::CaptureStdout();
    const int chosen = SelectBookMove(block.get(), side, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return chosen;
  }
  // Packs the status into the top byte and the count into the low 24 bits: Rec(key, 0xa0, 10)
  // stores 0xa000000a. In the screening test a move needs 0x80 to be kept for white and 0x20 to be
  // kept for black, so 0xa0 passes the results screen for either side.
  static BookFileRecord Rec(u64 key, u32 status, u32 count, float learn = 0) {
    return {key, (status << 24) | count, learn};
  }

  testing_board::BlockPtr block = testing_board::NewBlock();
  search_harness::HashTablesForTest tables;
  book_fixture::TempDir dir;
  SearchBlock* saved_block = nullptr;
  std::vector<FILE*> saved_books;
  int saved_verbosity = 0;
};

// Nf3 has 5 of the 20 games, which is 25%, and e4 has 10, yet the mark makes Nf3 the move played
// and puts it first in the announcement. The reply shown is d5 because its 3 games beat the 2 of
// Nf6.
TEST_F(BookSelect, AGoodMarkForcesTheMoveAndPrintsTheBookLines) {
  const int side = Play({});
  UseBook({Rec(Key("e2e4", side), 0xa0, 10), Rec(Key("d2d4", side), 0xa0, 5),
           Rec(Key("g1f3", side), 0xa0 | kMarkGood, 5), Rec(ReplyKey("g1f3", "d7d5", side), 0xa0, 3),
           Rec(ReplyKey("g1f3", "g8f6", side), 0xa0, 2)});
  std::string printed;
  ASSERT_EQ(Select(side, &printed), 1);
  EXPECT_EQ(printed,
            "               book moves {Nf3}\n"
            "               book   0.0s     25%    Nf3! d5\n");
  const VariationRecord& line = block->ply_path[1];
  ASSERT_EQ(line.pathl, 2);
  EXPECT_EQ(testing_board::MoveText(MoveWord(line.line_moves[1])), "g1f3");
  EXPECT_EQ(testing_board::MoveText(MoveWord(line.line_moves[2])), "d7d5");
  EXPECT_EQ(line.found_at_depth, 0);
  EXPECT_STREQ(announce_text, "book moves (Nf3 25%, e4 50%, d4 25%)\n");
  EXPECT_EQ(book_candidate_count, 3);
  EXPECT_EQ(book_move_key, Key("g1f3", side));
  // The clusters follow the index in slot order. The replies' cluster takes 4 + 2 * 16 = 36 bytes,
  // so the start position's cluster lies 36 bytes further on when its slot is the higher one, and
  // directly behind the index otherwise.
  EXPECT_EQ(book_bucket_offset, kBookIndexBytes + (BookSlot(Key("e2e4", side)) > BookSlot(ReplyKey("g1f3", "d7d5", side)) ? 36 : 0));

  // In tournament play the reply is not looked up.
  tournament_play = 1;
  book_trigger_count = 0;
  ASSERT_EQ(Select(side, &printed), 1);
  EXPECT_EQ(block->ply_path[1].pathl, 1);
  EXPECT_NE(printed.find("Nf3!\n"), std::string::npos) << printed;
}

TEST_F(BookSelect, ScreensMovesByResultsLearningCountsAndStartWeights) {
  // The records are built by functions because their keys need the position that Play sets up in
  // each round. The lambdas capture nothing, so they convert to function pointers and get the
  // fixture as an argument. A null kept means that no move may be chosen.
  struct Case {
    const char* name;
    std::vector<BookFileRecord> (*records)(BookSelect&, int side);
    std::vector<BookFileRecord> (*start)(BookSelect&, int side);
    const char* kept;
  };
  auto none = [](BookSelect&, int) { return std::vector<BookFileRecord>{}; };
  // In the first three cases one move fails one screen: 0x60 lacks the 0x80 of a white win, -0.8
  // is too low a learned value, and 9 games are too few beside 100. Later a learned 1.0 lifts e4's
  // 3 games above d4's 9, and c4 is kept although only the starter book holds it.
  const std::vector<Case> cases = {
      {"white never won with e4",
       [](BookSelect& t, int s) { return std::vector{Rec(t.Key("e2e4", s), 0x20 | 0x40, 9), Rec(t.Key("d2d4", s), 0x80, 3)}; },
       none, "{d4}"},
      {"e4 learned badly",
       [](BookSelect& t, int s) { return std::vector{Rec(t.Key("e2e4", s), 0xa0, 9, -0.8f), Rec(t.Key("d2d4", s), 0x80, 3)}; },
       none, "{d4}"},
      {"d4 played too rarely",
       [](BookSelect& t, int s) { return std::vector{Rec(t.Key("e2e4", s), 0xa0, 100), Rec(t.Key("d2d4", s), 0x80, 9)}; },
       none, "{e4}"},
      {"a marked move is protected",
       [](BookSelect& t, int s) {
         // One game against 100 and no win for white would each drop d4; the mark overrides both
         // screens and leaves d4 alone.
         return std::vector{Rec(t.Key("e2e4", s), 0xa0, 100), Rec(t.Key("d2d4", s), 0x20 | kMarkGood, 1)};
       },
       none, "{d4}"},
      {"e4 learned well",
       [](BookSelect& t, int s) { return std::vector{Rec(t.Key("e2e4", s), 0xa0, 3, 1.0f), Rec(t.Key("d2d4", s), 0xa0, 9)}; },
       none, "{e4}"},
      {"a start-book move comes first and alone",
       [](BookSelect& t, int s) { return std::vector{Rec(t.Key("e2e4", s), 0xa0, 100)}; },
       [](BookSelect& t, int s) { return std::vector{Rec(t.Key("c2c4", s), 0, 50)}; }, "{c4}"},
      {"both marked ?? and ?: nothing to play",
       [](BookSelect& t, int s) {
         return std::vector{Rec(t.Key("e2e4", s), 0xa0 | kMarkBlunder, 5), Rec(t.Key("d2d4", s), 0xa0 | kMarkMistake, 5)};
       },
       none, nullptr},
  };
  for (const Case& c : cases) {
    const int side = Play({});
    UseBook(c.records(*this, side), c.start(*this, side));
    std::string printed;
    const int chosen = Select(side, &printed);
    if (!c.kept) {
      EXPECT_EQ(chosen, 0) << c.name;
      continue;
    }
    EXPECT_EQ(chosen, 1) << c.name;
    EXPECT_NE(printed.find(std::string("               book moves ") + c.kept + "\n"), std::string::npos)
        << c.name << ":\n" << printed;
    // UseBook would keep this starter book open for the next case, and its c4 would turn the
    // expected 0 into a move. The early continue above skips this close, so a case that expects no
    // move must not bring a starter book.
    if (starter_book) {
      std::fclose(starter_book);
      starter_book = nullptr;
    }
  }
  // Black to move: the same screen looks at black's wins.
  const int black = Play({"e2e4"});
  UseBook({Rec(Key("e7e5", black), 0x80 | 0x40, 9), Rec(Key("c7c5", black), 0x20, 3)});
  std::string printed;
  ASSERT_EQ(Select(black, &printed), 1);
  EXPECT_NE(printed.find("book moves {c5}\n"), std::string::npos) << printed;
}

TEST_F(BookSelect, NoBookMoveWhenARootMoveRepeatsAPosition) {
  // After 1. Nf3 Nf6 2. Ng1 black's Ng8 brings back the start position
  // with white to move: it is in white's list, the list of the side to
  // move after the book move.
  const int side = Play({"g1f3", "g8f6", "f3g1"});
  ASSERT_EQ(side, kBlack);
  // Nothing is wrong with e5 itself: one repeating root move is enough to give up the book for the
  // whole position.
  UseBook({Rec(Key("e7e5", side), 0xa0, 5), Rec(Key("f6g8", side), 0xa0, 5)});
  EXPECT_EQ(Select(side), 0);
  // The same position set up without that history has book moves.
  const int fresh = Play({}, "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 3");
  ASSERT_EQ(fresh, kBlack);
  // The book opened above still fits, since record keys come from the position's hash and not from
  // the moves that led to it.
  EXPECT_EQ(Select(fresh), 1);
}

TEST_F(BookSelect, ExpectedReplyIsTheMostPlayedOne) {
  const int side = Play({});
  UseBook({Rec(Key("e2e4", side), 0xa0, 10), Rec(ReplyKey("e2e4", "e7e5", side), 0xa0, 7),
           Rec(ReplyKey("e2e4", "c7c5", side), 0xa0, 9), Rec(ReplyKey("e2e4", "e7e6", side), 0xa0, 9)});
  PlayMove(block.get(), 1, FindMove(block.get(), 0, side, "e2e4"), side);
  const MoveWord reply = BookExpectedReply(block.get(), !side);
  // Of equal counts the first generated wins: c5 or e6, never e5.
  const std::string text = testing_board::MoveText(reply);
  EXPECT_TRUE(text == "c7c5" || text == "e7e6") << text;
  TakeBackMove(block.get(), 1, FindMove(block.get(), 0, side, "e2e4"), side);
}

TEST_F(BookSelect, TheRandomChoiceReachesEveryShortlistedMove) {
  const int side = Play({});
  UseBook({Rec(Key("e2e4", side), 0xa0, 10), Rec(Key("d2d4", side), 0xa0, 10), Rec(Key("c2c4", side), 0xa0, 10)});
  verbosity_mask = 0;
  std::set<std::string> seen;
  // If the three moves are equally likely, the chance that 60 draws miss one is about 3 *
  // (2/3)^60, below one in a billion, so a failure is not bad luck.
  for (int i = 0; i < 60; ++i) {
    ASSERT_EQ(Select(side), 1);
    seen.insert(testing_board::MoveText(MoveWord(block->ply_path[1].line_moves[1])));
  }
  EXPECT_EQ(seen, (std::set<std::string>{"c2c4", "d2d4", "e2e4"}));
  // A width of one always plays the best sorted move.
  book_shortlist_size = 1;
  UseBook({Rec(Key("e2e4", side), 0xa0, 10), Rec(Key("d2d4", side), 0xa0, 3)});
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(Select(side), 1);
    EXPECT_EQ(testing_board::MoveText(MoveWord(block->ply_path[1].line_moves[1])), "e2e4");
  }
  book_shortlist_size = 0;
  EXPECT_EQ(Select(side), 0);
}

TEST_F(BookSelect, SearchAmongBookMovesGivesUpALosingBook) {
  // Both king moves leave the queen to the pawn.
  const char* const kQueenAttacked = "r3k3/8/8/8/8/2p5/3Q4/4K3 w - - 0";
  // Without the random choice the candidates go to a search among the book moves, and depth_limit
  // bounds it.
  book_choose_randomly = 0;
  depth_limit = 5;
  verbosity_mask = 0;
  const int side = Play({}, kQueenAttacked);
  UseBook({Rec(Key("e1f1", side), 0xa0, 5), Rec(Key("e1e2", side), 0xa0, 5)});
  // Both moves pass the screen, so the 0 comes from the search: after Kf1 or Ke2 the pawn takes
  // the queen on d2, while Qxc3, which is not in the book, saves it.
  EXPECT_EQ(Select(side), 0);
  EXPECT_EQ(book_search_active, 0);
  // With the capture in the book the search keeps the book.
  Play({}, kQueenAttacked);
  UseBook({Rec(Key("e1f1", side), 0xa0, 5), Rec(Key("d2c3", side), 0xa0, 5)});
  EXPECT_EQ(Select(side), 1);
  EXPECT_EQ(testing_board::MoveText(MoveWord(block->ply_path[1].line_moves[1])), "d2c3");
  EXPECT_EQ(book_move_key, Key("d2c3", side));
}

TEST_F(BookSelect, ShowBookPrintsTheCandidateTables) {
  const int side = Play({});
  // The 2 games of d4 count towards the total of 8 although its mark keeps it from being played,
  // so it is listed with 25% but is absent from the moves considered.
  UseBook({Rec(Key("e2e4", side), 0xa0, 6), Rec(Key("d2d4", side), 0xa0 | kMarkBlunder, 2)});
  book_table_display = 1;
  std::string printed;
  ASSERT_EQ(Select(side, &printed), 1);
  for (const char* line : {"  after screening, the following moves can be played\n",
                           "  move     played    %  score    learn    sortv   P%  P\n",
                           "               moves considered {e4}\n",
                           "  move     played    %  score     sortv  P%  P\n"})
    EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;
  // d4 "??": the mark column and an N; e4 played 6 of 8 games.
  EXPECT_NE(printed.find("    d4??        2   25"), std::string::npos) << printed;
  EXPECT_NE(printed.find("    e4          6   75"), std::string::npos) << printed;
  EXPECT_NE(printed.find("  N\n"), std::string::npos);
  EXPECT_NE(printed.find("  Y\n"), std::string::npos);
}

TEST_F(BookSelect, AFullClusterTakesNoStartBookMoves) {
  // The start position's slot holds as many records as a cluster may;
  // the start book's move finds no room and the book move comes from
  // book.bin.
  const int side = Play({});
  const u64 e4 = Key("e2e4", side);
  std::vector<BookFileRecord> records = {Rec(e4, 0xa0, 10)};
  // The fillers must land in e4's slot. WriteBook takes neighbouring keys of the sorted list as
  // one slot, so the slot goes with the high bits, which a small i shifted by 20 does not reach.
  // Starting at 1 avoids a second copy of e4's key.
  for (u64 i = 1; records.size() < size_t(kBookClusterCapacity); ++i) records.push_back(Rec(e4 ^ (i << 20), 0xa0, 1));
  UseBook(records, {Rec(Key("d2d4", side), 0, 50)});
  std::string printed;
  ASSERT_EQ(Select(side, &printed), 1);
  EXPECT_NE(printed.find("book moves {e4}\n"), std::string::npos) << printed;
}

TEST_F(BookSelect, DamagedOrMissingBooksGiveNoMove) {
  const int side = Play({});
  EXPECT_EQ(Select(side), 0);   // no book at all
  UseBook({Rec(Key("e2e4", side), 0xa0, 10)});
  // Cut the book inside the start position's cluster.
  std::fclose(opening_book);
  // The cluster holds 4 bytes of count and one record of 16. Keeping 10 bytes leaves the count and
  // 6 bytes of the key, so the index still leads to a cluster that promises more than the file
  // has.
  const std::string bytes = book_fixture::ReadBytes(dir.File("book.bin"));
  book_fixture::WriteText(dir.File("book.bin"), bytes.substr(0, size_t(kBookIndexBytes) + 10));
  opening_book = std::fopen(dir.File("book.bin").c_str(), "rb+");
  std::string printed;
  EXPECT_EQ(Select(side, &printed), 0);
  EXPECT_NE(printed.find("ERROR!  book file damaged"), std::string::npos) << printed;
  EXPECT_EQ(opening_book, nullptr);
}

}  // namespace
