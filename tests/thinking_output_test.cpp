/*
 * Runs the printers of search results, search progress and thinking lines, and the command that
 * sets when thinking output starts, and compares what reaches standard output with exact strings.
 * The printers take much of their input from program-wide settings such as kibitz_level,
 * thread_limit and verbosity_mask, so the fixtures set these before a test and put them back after
 * it. Each fixture has a helper that captures standard output around one call and returns the
 * text. Thinking-line tests first turn SAN text into a variation record by playing it on a real
 * board, then emit that record. They also read announce_text, the copy of the moves that is filled
 * even when nothing is printed.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "commands/command.h"
#include "interface/game_state.h"
#include "interface/opponent_settings.h"
#include "interface/protocol.h"
#include "interface/thinking_output.h"
#include "base/messages.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "search/search_block.h"
#include "search/threads.h"
#include "search/tt.h"
#include "tests/fen_board.h"
#include "tests/search_harness.h"

namespace {

// The settings are program-wide, so they are reset on both sides of a test: before, against what
// another suite left behind, and after, so that no later search announces anything.
class AnnounceTest : public ::testing::Test {
 protected:
  void SetUp() override { Defaults(); }
  void TearDown() override { Defaults(); }
  static void Defaults() {
    kibitz_level = 0;
    server_channel = 0;
    server_channel_name[0] = 0;
    post_thinking = 0;
    ponder_pick_active = 0;
  }
  // Time is in hundredths of a second and value in hundredths of a pawn, seen from the given side;
  // for kind 1 the value is a number of moves to mate, negative when that side is mated.
  static std::string Announce(int kind, int side, int depth, int time, int value, u64 nodes, u32 hits,
                              const char* text) {
    testing::internal::CaptureStdout();
    AnnounceSearchResult(kind, side, depth, time, value, nodes, hits, text);
    return testing::internal::GetCapturedStdout();
  }
};

// A kind appears once the level reaches its number. Scores are turned to White's view, so value 50
// with side 0 prints -0.50. Speed is nodes over time: 200000 nodes in 100 hundredths give 200K. At
// level 3, kind 2 also sends the move line, even with 100 nodes, while kinds 3 and 5 stay silent
// at 5000. Adding 16 to the level turns kibitz into whisper.
TEST_F(AnnounceTest, LevelDecidesWhichServerLinesAppear) {
  struct Case {
    int level, kind, side, value;
    u64 nodes;
    u32 hits;
    const char* expected;
  } const cases[] = {
      {0, 1, 1, 3, 0, 0, ""},
      {1, 1, 1, 3, 0, 0, "kibitz mate in 3 moves.\n\n"},
      {1, 1, 0, -2, 0, 0, "kibitz mated in 2 moves.\n\n"},
      {1, 2, 1, 50, 200000, 0, ""},
      {2, 2, 1, 50, 200000, 3, "kibitz ply=7; eval=+0.50; nps=200K; time=1.00; egtb=3\n"},
      {3, 2, 0, 50, 100, 0, "kibitz ply=7; eval=-0.50; nps=100; time=1.00; egtb=0\nkibitz e4 e5\n"},
      {2, 3, 1, 50, 200000, 0, ""},
      {3, 3, 1, 50, 5000, 0, ""},  // small searches are not sent
      {3, 3, 1, 50, 5001, 0, "kibitz e4 e5\n"},
      {3, 4, 1, 0, 0, 0, ""},
      {4, 4, 1, 0, 0, 0, "kibitz e4 e5\n"},
      {4, 5, 1, 50, 200000, 0, ""},
      {5, 5, 1, 50, 200000, 0, "kibitz d7-> 200K/s 1.00 +0.50 e4 e5 \n"},
      {5, 5, 1, 50, 200000, 2, "kibitz d7-> 200K/s 1.00 +0.50 e4 e5 egtb=2\n"},
      {5, 5, 1, 50, 5000, 0, ""},
      {5, 6, 1, 50, 200000, 0, ""},
      {6, 6, 1, 50, 200000, 0, "kibitz d7+ 200K/s 1.00 >(+0.50) e4 e5 <re-searching>\n"},
      {6, 6, 0, 50, 200000, 0, "kibitz d7+ 200K/s 1.00 <(-0.50) e4 e5 <re-searching>\n"},
      {16 + 1, 1, 1, 3, 0, 0, "whisper mate in 3 moves.\n\n"},
  };
  for (const Case& c : cases) {
    kibitz_level = c.level;
    EXPECT_EQ(Announce(c.kind, c.side, 7, 100, c.value, c.nodes, c.hits, "e4 e5"), c.expected)
        << "level " << c.level << " kind " << c.kind;
  }
}

// With a channel number set, the level still has to allow the announcement; only the leading word
// changes. A non-empty channel name is added in brackets and followed by two blanks.
TEST_F(AnnounceTest, ChannelTurnsAnnouncementsIntoTells) {
  kibitz_level = 1;
  server_channel = 182;
  EXPECT_EQ(Announce(1, 1, 0, 0, 4, 0, 0, ""), "tell 182 mate in 4 moves.\n\n");
  std::strcpy(server_channel_name, "duel");
  EXPECT_EQ(Announce(1, 1, 0, 0, 4, 0, 0, ""), "tell 182 (duel)  mate in 4 moves.\n\n");
}

// The level stays 0 here, so the output is the protocol line alone. Its score and time are plain
// integers, without a decimal point, and the score is negated for side 0: 31 becomes -31.
TEST_F(AnnounceTest, ProtocolPostLineShowsWhitesView) {
  post_thinking = 1;
  EXPECT_EQ(Announce(5, 1, 9, 1234, 31, 987654, 0, "Nf3 d5"), "\t 9     31    1234 987654 Nf3 d5\n");
  EXPECT_EQ(Announce(6, 0, 12, 5, 31, 7, 0, "Nf3"), "\t12    -31       5      7 Nf3\n");
  // The mate announcement has no protocol line.
  EXPECT_EQ(Announce(1, 1, 0, 0, 3, 0, 0, "x"), "");
  // A book text loses its ten-character label.
  EXPECT_EQ(Announce(4, 1, 0, 0, 0, 0, 0, "book move e4 d4"), "\t 0      0       0      0 e4 d4\n");
}

// Both outputs are switched on and the node count is large, so the empty result can only come from
// ponder_pick_active.
TEST_F(AnnounceTest, SilentWhilePickingAPonderMove) {
  kibitz_level = 6;
  post_thinking = 1;
  ponder_pick_active = 1;
  EXPECT_EQ(Announce(5, 1, 9, 100, 31, 987654, 0, "Nf3 d5"), "");
}

// A root block whose move lists are laid out by hand.
class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The block is built in place in plain bytes, and the unique_ptr later frees only those bytes.
    // The buffer must therefore outlive each use of block_.
    storage_ = std::make_unique<unsigned char[]>(sizeof(SearchBlock));
    block_ = ConstructSearchBlock(storage_.get());
    saved_count_ = root_candidate_count;
  }
  void TearDown() override {
    // Root entries and the thread limit are shared with the search itself, so flags set by hand
    // must not reach a later test.
    root_candidate_count = saved_count_;
    for (auto& entry : root_candidates) entry = {};
    thread_limit = 0;
  }
  // Lays out consecutive lists for plies 1.. with the given entries (0 = taken).
  static void Lists(SearchBlock* block, int first_ply, std::initializer_list<std::initializer_list<MoveWord>> plies) {
    MoveWord* at = block->move_buffer;
    // The list of ply p runs from list_end[p - 1] up to, but not including, list_end[p]. Lists of
    // one and three entries from ply 1 thus set list_end[0], [1] and [2] to offsets 0, 1 and 4.
    block->list_end[first_ply - 1] = at;
    int ply = first_ply;
    for (const auto& list : plies) {
      for (MoveWord m : list) *at++ = m;
      block->list_end[ply++] = at;
    }
  }
  static std::string Show(SearchBlock* block, int first_ply, int indent, int last_ply) {
    testing::internal::CaptureStdout();
    DisplaySearchProgress(block, first_ply, indent, last_ply);
    return testing::internal::GetCapturedStdout();
  }
  std::unique_ptr<unsigned char[]> storage_;
  SearchBlock* block_ = nullptr;
  int saved_count_ = 0;
};

// Ply 1 is counted from the root candidates, not from its move list: three entries with one handed
// out leave 2/3. Deeper plies count the non-zero words, so {11, 0, 12} gives 2/3 and {0, 0, 0, 13}
// gives 1/4.
TEST_F(ProgressTest, RootLineCountsMovesLeftPerPly) {
  root_candidate_count = 3;
  root_candidates[0].search_flags = kRootHandedOut;
  Lists(block_, 1, {{0}, {11, 0, 12}, {0, 0, 0, 13}});
  EXPECT_EQ(Show(block_, 1, 0, 3), "1:2/3  2:2/3  3:1/4  \n");
}

// Nine plies are one more than fits on a line. The two blanks after the eighth entry stay in front
// of the line break.
TEST_F(ProgressTest, EveryEighthPlyBreaksTheLine) {
  root_candidate_count = 1;
  Lists(block_, 1, {{1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}});
  EXPECT_EQ(Show(block_, 1, 0, 9), "1:1/1  2:1/1  3:1/1  4:1/1  5:1/1  6:1/1  7:1/1  8:1/1  \n9:1/1  \n");
}

TEST_F(ProgressTest, PliesNoSearchReachedShowEmptyLists) {
  root_candidate_count = 0;
  Lists(block_, 1, {{}, {5}});
  // Ply 3 would now start at offset 1 and end at offset 0, a length of -1, which has to show as
  // 0/0.
  block_->list_end[3] = block_->list_end[1];  // behind the list before it
  EXPECT_EQ(Show(block_, 1, 0, 4), "1:0/0  2:1/1  3:0/0  4:0/0  \n");
}

TEST_F(ProgressTest, WorkersFollowTheRootLineUnderTheSplitPly) {
  thread_limit = 2;
  root_candidate_count = 2;
  auto worker_storage = std::make_unique<unsigned char[]>(sizeof(SearchBlock));
  SearchBlock* worker = ConstructSearchBlock(worker_storage.get());
  worker->owner_thread = 1;
  Lists(worker, 3, {{7, 0}});
  // The ply 3 list given to the root block is a decoy: it lies beyond split ply 2 and must not be
  // printed.
  Lists(block_, 1, {{1, 1}, {2, 2, 0}, {3}});
  block_->worker_count = 2;
  block_->split_ply = 2;
  block_->child_block[1] = worker;
  // The root line stops at the split ply; the worker shows only its ply,
  // indented by the root line's length less six.
  EXPECT_EQ(Show(block_, 1, 0, 5), "1:2/2  2:2/3  \n        [p 1] 3:1/2  \n");
}

// Thinking lines from a set-up position; the variation is given in SAN.
class ThinkingLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block_ = testing_board::NewBlock();
    Start("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
    // Marking the threshold as passed lets lines print although the block has searched no nodes.
    output_threshold_passed = 1;
    output_node_threshold = 200000;
    output_wrap_width = 80;
    verbosity_mask = kDefaultVerbosity;
    current_iteration = 7;
    game_move_number = 1;
    kibitz_level = 0;
    post_thinking = 0;
    thread_limit = 0;
    root_candidate_count = 0;
  }
  void TearDown() override {
    output_threshold_passed = 0;
    output_node_threshold = 200000;
    output_wrap_width = 80;
    verbosity_mask = kDefaultVerbosity;
    thread_limit = 0;
    root_candidate_count = 0;
    for (auto& entry : root_candidates) entry = {};
    game_move_number = 1;
  }
  void Start(const char* fen) {
    side_ = testing_board::SetUpFen(block_.get(), fen);
    // Variations start at ply 1 while the board is set up at ply 0, so the status words are copied
    // up before a move is parsed or played there.
    block_->ply_status[1] = block_->ply_status[0];
  }
  // The moves of text as a variation from ply 1, parsed in turn.
  VariationRecord Line(const std::string& text, int source = 0) {
    VariationRecord line{};
    std::istringstream words(text);
    std::string word;
    int ply = 1, mover = side_;
    while (words >> word) {
      char move_text[kMoveTextSize];
      std::snprintf(move_text, sizeof move_text, "%s", word.c_str());
      // A SAN word has meaning only in its own position, so each move is played before the next is
      // parsed. A word that does not parse fails the test but does not end the loop.
      const MoveWord move = ParseMoveText(block_.get(), move_text, ply, mover, 0, 0);
      EXPECT_NE(move, 0u) << word;
      PlayMove(block_.get(), ply, move, mover);
      line.line_moves[ply] = i32(move);
      line.pathl = u8(ply);
      ply++;
      mover ^= 1;
    }
    // Moves come back in reverse order. Odd plies belong to the side to move at the root, even
    // plies to the other side.
    for (int p = ply - 1; p >= 1; p--) TakeBackMove(block_.get(), p, line.line_moves[p], (p & 1) ? side_ : !side_);
    line.source = u8(source);
    return line;
  }
  // The record is passed by address because emitting may lengthen it; tests look at pathl
  // afterwards.
  std::string Emit(int kind, int time, int value, VariationRecord& line) {
    testing::internal::CaptureStdout();
    EmitThinkingLine(block_.get(), kind, side_, time, value, &line);
    return testing::internal::GetCapturedStdout();
  }
  static std::string Prefix(const char* head) { return std::string(15, ' ') + head; }

  testing_board::BlockPtr block_;
  int side_ = kWhite;
};

// Time 123 prints as 1.23 and value 31 as 0.31. Emitting must leave the board as it was, and the
// record too, since source 0 asks for no continuation.
TEST_F(ThinkingLineTest, IterationLineWithMoveNumbers) {
  VariationRecord line = Line("e4 e5 Nf3 Nc6");
  const BoardState before = block_->position;
  EXPECT_EQ(Emit(5, 123, 31, line), Prefix(" 7->   1.23   0.31   1. e4 e5 2. Nf3 Nc6\n"));
  EXPECT_STREQ(announce_text, " 1. e4 e5 2. Nf3 Nc6");
  EXPECT_TRUE(testing_board::SamePosition(block_->position, before));
  EXPECT_EQ(line.pathl, 4);
}

TEST_F(ThinkingLineTest, FailHighLineAndBareMoveList) {
  verbosity_mask &= ~kShowMoveNumbers;
  VariationRecord line = Line("d4 Nf6");
  EXPECT_EQ(Emit(6, 5, -40, line), Prefix(" 7     0.05  -0.40   d4 Nf6\n"));
  // The display bits choose which kind is shown.
  verbosity_mask &= ~kShowChanges;
  // Clearing the display bit silences the printed line, but announce_text is still rebuilt with
  // the moves.
  EXPECT_EQ(Emit(6, 5, -40, line), "");
  EXPECT_STREQ(announce_text, " d4 Nf6");
}

// Value 20 is good for Black, so it prints as -0.20. The numbering opens with dots in White's
// place, and White's reply takes number 2.
TEST_F(ThinkingLineTest, BlackToMoveAtTheRoot) {
  Start("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  game_move_number = 1;
  VariationRecord line = Line("c5 Nf3 d6");
  EXPECT_EQ(Emit(5, 100, 20, line), Prefix(" 7->   1.00  -0.20   1. ... c5 2. Nf3 d6\n"));
}

// The node count has to exceed the threshold: 200000 prints nothing, 200001 prints and sets the
// passed flag.
TEST_F(ThinkingLineTest, NothingPrintedBeforeTheNodeThreshold) {
  output_threshold_passed = 0;
  block_->node_count = 200000;
  VariationRecord line = Line("e4");
  EXPECT_EQ(Emit(5, 100, 0, line), "");
  EXPECT_STREQ(announce_text, " 1. e4");
  EXPECT_EQ(output_threshold_passed, 0);
  block_->node_count = 200001;
  EXPECT_NE(Emit(5, 100, 0, line), "");
  EXPECT_EQ(output_threshold_passed, 1);
  // Once passed it stays passed for the rest of the search.
  block_->node_count = 0;
  EXPECT_NE(Emit(5, 100, 0, line), "");
}

TEST_F(ThinkingLineTest, LongLinesWrapUnderTheMoves) {
  VariationRecord line = Line("e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O");
  // The moves start in column 36: 15 blanks of prefix plus 21 characters for depth, time and
  // score.
  const std::string indent(36, ' ');
  EXPECT_EQ(Emit(5, 100, 0, line), Prefix(" 7->   1.00   0.00   1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4\n") + indent +
                                       "Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6\n" + indent + "8. c3 O-O\n");
  // A width too small for the first line breaks at every blank, and never
  // reads before the text.
  output_wrap_width = 30;
  const std::string narrow = Emit(5, 100, 0, line);
  const std::string first = Prefix(" 7->   1.00   0.00   1.\n");
  EXPECT_EQ(narrow.substr(0, first.size()), first);
  EXPECT_NE(narrow.find("\n" + indent + "e4\n" + indent + "e5\n"), std::string::npos);
  output_wrap_width = 0;
  EXPECT_EQ(Emit(5, 100, 0, line), narrow);
}

// Source 2 marks a line that ended in a tablebase and source 1 one that ended in the hash table.
// With nothing found to append, pathl stays 1.
TEST_F(ThinkingLineTest, TablebaseAndHashEndings) {
  VariationRecord tb = Line("e4", 2);
  EXPECT_EQ(Emit(5, 100, 0, tb), Prefix(" 7->   1.00   0.00   1. e4 <EGTB>         \n"));
  // No table: the line still ends as having come from it.
  VariationRecord ht = Line("e4", 1);
  EXPECT_EQ(Emit(5, 100, 0, ht), Prefix(" 7->   1.00   0.00   1. e4 <HT>\n"));
  EXPECT_EQ(ht.pathl, 1);
}

TEST_F(ThinkingLineTest, HashEndingContinuesFromTheTable) {
  search_harness::HashTablesForTest tables;
  VariationRecord line = Line("Nf3 Nf6", 1);
  const VariationRecord more = Line("Nf3 Nf6 Ng1 Ng8");
  // The table holds Ng1 after Nf3 Nf6, Ng8 after that, and then Nf3 again,
  // which the line already has: the continuation stops there.
  for (int ply = 1; ply <= 4; ply++) {
    const int mover = (ply & 1) ? kWhite : kBlack;
    // An entry belongs to the position before its move, so it is stored first and the move played
    // afterwards. Plies 1 and 2 are not stored because the line already holds them.
    if (ply >= 3) StoreTransTable(block_.get(), ply, 3, mover, kBoundExact, 0, u32(more.line_moves[ply]));
    PlayMove(block_.get(), ply, more.line_moves[ply], mover);
  }
  // After four knight moves the pieces are back on their first squares, so Nf3 is playable again
  // and only the repetition can end the continuation.
  StoreTransTable(block_.get(), 5, 3, kWhite, kBoundExact, 0, u32(more.line_moves[1]));
  for (int ply = 4; ply >= 1; ply--) TakeBackMove(block_.get(), ply, more.line_moves[ply], (ply & 1) ? kWhite : kBlack);

  const BoardState before = block_->position;
  EXPECT_EQ(Emit(5, 100, 0, line), Prefix(" 7->   1.00   0.00   1. Nf3 Nf6 2. Ng1 Ng8 <HT>\n"));
  // The continuation is written back into the caller's record, which grows from two moves to four.
  EXPECT_EQ(line.pathl, 4);
  EXPECT_EQ(line.line_moves[4], more.line_moves[4]);
  EXPECT_TRUE(testing_board::SamePosition(block_->position, before));
}

// Three entries carry the large-subtree bit, but one is already handed out, leaving s=2. The note
// goes to the printed line only, not to announce_text.
TEST_F(ThinkingLineTest, LargeSubtreeCountShownOnlyWithThreads) {
  root_candidate_count = 3;
  root_candidates[0].search_flags = kRootLargeSubtree;
  root_candidates[1].search_flags = kRootLargeSubtree;
  root_candidates[2].search_flags = kRootLargeSubtree | kRootHandedOut;
  VariationRecord line = Line("e4");
  EXPECT_EQ(Emit(5, 100, 0, line), Prefix(" 7->   1.00   0.00   1. e4\n"));
  thread_limit = 2;
  EXPECT_EQ(Emit(5, 100, 0, line), Prefix(" 7->   1.00   0.00   1. e4 (s=2)\n"));
  EXPECT_STREQ(announce_text, " 1. e4");
}

TEST_F(ThinkingLineTest, AnnouncesThePrintedLine) {
  kibitz_level = 5;
  block_->node_count = 300000;
  // The announcement takes its time from the clock words, not from the time argument: 200
  // hundredths print as 2.00, and 300000 nodes over 2 seconds give 150K.
  pv_change_time = search_started_at + 200;
  VariationRecord line = Line("e4");
  EXPECT_EQ(Emit(5, 100, 0, line),
            Prefix(" 7->   1.00   0.00   1. e4\n") + "kibitz d7-> 150K/s 2.00 +0.00  1. e4 \n");
}

class NoiseTest : public ::testing::Test {
 protected:
  void SetUp() override { AllocateCommandWords(); }
  void TearDown() override { output_node_threshold = 200000; }
  // ExecuteCommand reads its text from the shared input_line, so the command is copied there
  // first. A null block is enough here because noise only changes a program-wide setting.
  static std::string Run(const char* line) {
    std::snprintf(input_line, sizeof input_line, "%s", line);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ExecuteCommand(nullptr), 1);
    return testing::internal::GetCapturedStdout();
  }
};

// The short form noi is accepted as well. Without a number the command prints its usage and keeps
// the earlier value.
TEST_F(NoiseTest, SetsTheNodeCountBeforeThinkingOutput) {
  EXPECT_EQ(Run("noise 0"), "noise level set to 0.\n");
  EXPECT_EQ(output_node_threshold, 0);
  EXPECT_EQ(Run("noi 5000"), "noise level set to 5000.\n");
  EXPECT_EQ(output_node_threshold, 5000);
  EXPECT_EQ(Run("noise"), "usage:  noise <n>\n");
  EXPECT_EQ(output_node_threshold, 5000);
}

}  // namespace
