#include <gtest/gtest.h>

#include <regex>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "book/book_select.h"
#include "evaluation/king_safety.h"
#include "interface/clock.h"
#include "base/format.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/thinking_output.h"
#include "base/wall_clock.h"
#include "position/legality.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "search/root.h"
#include "search/score_text.h"
#include "search/search.h"
#include "search/search_hooks.h"
#include "search/threads.h"
#include "search/time_control.h"
#include "tests/fen_board.h"
#include "tests/search_harness.h"

using namespace testing_board;

namespace {

constexpr int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// Block 0 is a fresh block with private hash tables; the search runs as
// an untimed console search with nothing printed.
class Iterate : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_verbosity_ = verbosity_mask;
    verbosity_mask = 0;
    batch_mode = 1;
    depth_limit = node_limit = only_move = 0;
    // An hour a move, whatever earlier tests left on the clocks: these
    // searches end by their own rules, never on time.
    fixed_move_time = 360000;
    search_active = ponder_active = ponder_pick_active = analysis_loop_active = annotating = book_search_active = 0;
    previous_variation = VariationRecord{};
    prior_search_score = mate_score_seen = 0;
    prior_opponent_reply = 0;
    epd_solution_count = epd_avoid_mode = 0;
    thread_limit = 0;
    ResetTrojanCheck();
  }
  void TearDown() override {
    verbosity_mask = saved_verbosity_;
    batch_mode = 0;
    depth_limit = 0;
    fixed_move_time = 0;
    ponder_active = 0;
    previous_variation = VariationRecord{};
    root_candidate_count = 0;
    current_iteration = 0;
    standout_move = 0;
    prior_opponent_reply = 0;
  }

  int SetUp(const char* fen) {
    ResetHashTables();
    return SetUpFen(block_.get(), fen);
  }
  MoveWord BestMove() const { return MoveWord(block_->ply_path[0].line_moves[1]); }

  BlockPtr block_ = NewBlock();
  search_harness::HashTablesForTest tables_;
  GameBlockScope game_block_{block_.get()};
  int saved_verbosity_ = 0;
};

TEST_F(Iterate, FindsAMateInTwoAndStopsOnIt) {
  const int side = SetUp("r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq -");
  depth_limit = 20;
  const int score = IterativeDeepening(side, kSearchForMove, 0);
  EXPECT_EQ(score, kMateBase - 4);   // black mated at ply 4
  EXPECT_EQ(completed_score, score);
  EXPECT_STREQ(FormatScore(score, side), "Mat02");
  EXPECT_EQ(BestMove(), MakeMove(sq("d5"), sq("f6"), kKnight));
  EXPECT_EQ(block_->ply_path[0].pathl, 3);
  // A mate this close ends the search once iteration 4 has confirmed it.
  EXPECT_EQ(current_iteration, 4);
  EXPECT_EQ(stop_requested, 0);
}

TEST_F(Iterate, SingleLegalMoveEndsAfterIterationFour) {
  const char* fen = "k7/8/8/8/8/8/1q6/K6R w - -";   // only Kxb2
  const MoveWord only = MakeMove(sq("a1"), sq("b2"), kKing, kQueen);
  const int side = SetUp(fen);
  IterativeDeepening(side, kSearchForMove, 0);
  EXPECT_EQ(root_candidate_count, 1);
  EXPECT_EQ(BestMove(), only);
  EXPECT_EQ(current_iteration, 5);   // stopped before its first move
  EXPECT_EQ(block_->ply_path[0].found_at_depth, 4);

  // A ponder search keeps going on the one move.
  SetUp(fen);
  ponder_active = 1;
  depth_limit = 7;
  IterativeDeepening(side, kSearchForMove, 0);
  EXPECT_EQ(current_iteration, 7);
  EXPECT_EQ(BestMove(), only);
}

TEST_F(Iterate, DepthLimitEndsAtThatDepth) {
  const int side = SetUp("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
  depth_limit = 5;
  IterativeDeepening(side, kSearchForMove, 0);
  EXPECT_EQ(current_iteration, 5);
  EXPECT_EQ(block_->ply_path[0].found_at_depth, 5);
  EXPECT_EQ(stop_requested, 0);
  EXPECT_EQ(stopped_on_time, 0);
  EXPECT_NE(BestMove(), 0u);
  EXPECT_EQ(only_move, 0);
}

// A search run outside the program reports through the hooks a test
// installs: every completed iteration's line, and each poll for input,
// whose answer comes from inside the tree.
struct RecordedReports {
  std::vector<int> iteration_depths;
  MoveWord last_line_move = 0;
  int polls = 0;
  int answers = 0;
};
RecordedReports recorded;

TEST_F(Iterate, ReportsThroughTheInstalledHooks) {
  const SearchHooks saved = search_hooks;
  recorded = RecordedReports{};
  search_hooks.input_waits = [] { return ++recorded.polls == 1 ? 1 : 0; };
  search_hooks.answer_input = [](int ply) {
    EXPECT_GE(ply, 1);
    recorded.answers++;
  };
  search_hooks.thinking_line = [](SearchBlock*, int kind, int, int, int, VariationRecord* variation) {
    if (kind != kThinkingIteration) return;
    recorded.iteration_depths.push_back(current_iteration);
    recorded.last_line_move = MoveWord(variation->line_moves[1]);
  };
  const int saved_interval = time_check_interval;
  const int saved_threshold = output_node_threshold;
  time_check_interval = 100;
  output_node_threshold = 0;
  const int side = SetUp("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
  depth_limit = 5;
  IterativeDeepening(side, kSearchForMove, 0);
  search_hooks = saved;
  time_check_interval = saved_interval;
  output_node_threshold = saved_threshold;

  ASSERT_FALSE(recorded.iteration_depths.empty());
  EXPECT_EQ(recorded.iteration_depths.back(), 5);
  EXPECT_EQ(recorded.last_line_move, BestMove());
  EXPECT_GE(recorded.polls, 1);
  EXPECT_EQ(recorded.answers, 1);
}

TEST_F(Iterate, SameNodeCountOnEveryRun) {
  const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
  u64 nodes[3];
  MoveWord moves[3];
  int scores[3];
  for (int run = 0; run < 3; ++run) {
    block_ = NewBlock();
    game_block_.Use(block_.get());
    const int side = SetUp(fen);
    previous_variation = VariationRecord{};
    depth_limit = 5;
    scores[run] = IterativeDeepening(side, kSearchForMove, 0);
    nodes[run] = block_->node_count;
    moves[run] = BestMove();
  }
  EXPECT_GT(nodes[0], 1000u);
  for (int run = 1; run < 3; ++run) {
    EXPECT_EQ(nodes[run], nodes[0]);
    EXPECT_EQ(moves[run], moves[0]);
    EXPECT_EQ(scores[run], scores[0]);
  }
}

TEST_F(Iterate, ContinuesFromThePreviousLine) {
  const int side = SetUp("8/8/8/4k3/8/8/8/R3K3 w - -");
  previous_variation.line_moves[1] = i32(MakeMove(sq("a1"), sq("a4"), kRook));
  previous_variation.pathl = 1;
  previous_variation.found_at_depth = 7;
  prior_search_score = 500;
  depth_limit = 8;
  IterativeDeepening(side, kSearchForMove, 0);
  EXPECT_EQ(current_iteration, 8);   // the only iteration run
  EXPECT_EQ(block_->ply_path[0].found_at_depth, 8);
}

// Each match of "   <mark>   <move>?" or "!" in the fail lines, in order.
std::string FailMarks(const std::string& out) {
  std::string marks;
  for (size_t at = out.find("     "); at != std::string::npos; at = out.find("     ", at + 1)) {
    const size_t mark = at + 5;
    if (mark + 2 >= out.size() || (out[mark] != '+' && out[mark] != '-')) continue;
    const size_t end = out.find('\n', mark);
    const std::string line = out.substr(mark, end - mark);
    const size_t text_end = line.find_last_not_of(' ');
    if (line[text_end] != '?' && line[text_end] != '!') continue;
    marks += line.substr(0, 2) + line[text_end] + " ";
  }
  return marks;
}

TEST_F(Iterate, AspirationWindowsWidenInThreeSteps) {
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -";
  const int saved_threshold = output_node_threshold;
  output_node_threshold = 0;
  verbosity_mask = kShowChanges | kShowVariation;
  struct Case {
    int prior_score;   // far from the real one: each widening fails again
    const char* marks;
  } cases[] = {
      {3000, "-1? -3? -M? "},
      {-3000, "+1! +3! +M! "},
  };
  for (const Case& c : cases) {
    const int side = SetUp(fen);
    previous_variation.found_at_depth = 2;   // starts at iteration 3 inside a window
    previous_variation.pathl = 0;
    prior_search_score = c.prior_score;
    depth_limit = 3;
    testing::internal::CaptureStdout();
    const int score = IterativeDeepening(side, kSearchForMove, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(FailMarks(out), c.marks) << out;
    EXPECT_EQ(current_iteration, 3);
    EXPECT_LT(std::abs(score), 300);
    EXPECT_EQ(completed_score, score);
  }
  output_node_threshold = saved_threshold;
}

// A fail high after a fail low widens both bounds, each by its own bits:
// the lower bound drops again, so a third result between the two lower
// bounds still lands inside the window and completes the iteration.
TEST_F(Iterate, FailHighAfterAFailLowLowersTheLowerBoundAgain) {
  // Rf1+ forces Kxf1, which stalemates white; every other move loses.
  const int side = SetUp("1q6/8/8/8/8/4bp1p/4nk1P/R6K w - -");
  SearchBlock* block = block_.get();
  const MoveWord check = MakeMove(sq("a1"), sq("f1"), kRook);
  const MoveWord forced = MakeMove(sq("f2"), sq("f1"), kKing, kRook);
  // Iteration 3 inside (160, 240). Planted bounds make the first pass
  // fail low (the reply "holds" -160) and the second fail high (the
  // stalemate "gives" 240); the third finds the real score, the draw.
  previous_variation.line_moves[1] = i32(check);
  previous_variation.pathl = 1;
  previous_variation.found_at_depth = 2;
  prior_search_score = 200;
  depth_limit = 3;
  block->ply_status[1] = block->ply_status[0];
  PlayMove(block, 1, check, side);
  StoreTransTable(block, 2, 50, !side, kBoundLower, -160, 0);
  PlayMove(block, 2, forced, !side);
  StoreTransTable(block, 3, 50, side, kBoundLower, 240, 0);
  TakeBackMove(block, 2, forced, !side);
  TakeBackMove(block, 1, check, side);
  completed_score = 12345;

  const int saved_threshold = output_node_threshold;
  output_node_threshold = 0;
  verbosity_mask = kShowChanges | kShowVariation;
  testing::internal::CaptureStdout();
  const int score = IterativeDeepening(side, kSearchForMove, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  output_node_threshold = saved_threshold;

  EXPECT_EQ(FailMarks(out), "-1? +1! ") << out;
  EXPECT_EQ(current_iteration, 3);
  // The draw lies below the old lower bound 60 but above the widened -40.
  EXPECT_EQ(score, draw_result_score[side]);
  EXPECT_EQ(completed_score, draw_result_score[side]);
  EXPECT_EQ(BestMove(), check);
}

TEST_F(Iterate, RootProgressLines) {
  const int saved_threshold = output_node_threshold;
  output_node_threshold = 0;
  verbosity_mask = kShowMoves | kShowMoveNumbers;
  const int side = SetUp("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  game_move_number = 1;
  depth_limit = 2;
  testing::internal::CaptureStdout();
  IterativeDeepening(side, kSearchForMove, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  output_node_threshold = saved_threshold;
  // A line per root move handed out (a widened window hands some out
  // again), each overwriting the last.
  int lines = 0;
  for (size_t at = out.find('\r'); at != std::string::npos; at = out.find('\r', at + 1)) ++lines;
  EXPECT_GE(lines, 2 * 20);
  // The time column depends on how busy the machine is.
  EXPECT_TRUE(std::regex_search(out, std::regex("                1 +[0-9]+\\.[0-9][0-9]   1/20\\*  1\\. \\.\\.\\. ")))
      << out;
  EXPECT_NE(out.find("  20/20*  1. ... "), std::string::npos);
  EXPECT_NE(out.find("nps)             \r"), std::string::npos);
  EXPECT_STREQ(block_->move_number_text, "20/20");
  EXPECT_EQ(std::strlen(block_->current_move_text), 8u);
}

TEST_F(Iterate, NoLegalMove) {
  struct Case {
    const char* fen;
    int score;
  } cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", kMatedAtRoot},
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", 1},   // stalemate: the draw score of the side to move
  };
  verbosity_mask = kShowChanges | kShowVariation;
  for (const Case& c : cases) {
    const int side = SetUp(c.fen);
    testing::internal::CaptureStdout();
    EXPECT_EQ(IterativeDeepening(side, kSearchForMove, 0), c.score) << c.fen;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "              depth   time  score   variation\n"
              "                                    (no moves)\n");
    EXPECT_EQ(completed_score, c.score);
    EXPECT_EQ(block_->ply_path[0].pathl, 0);
    EXPECT_EQ(block_->node_count, 1u);
  }
}

TEST_F(Iterate, OnlyMoveIsTheOneSearched) {
  const int side = SetUp("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
  const MoveWord a3 = MakeMove(sq("a2"), sq("a3"), kPawn);
  only_move = int(a3);
  depth_limit = 3;
  IterativeDeepening(side, kSearchForMove, 0);
  EXPECT_EQ(BestMove(), a3);
  EXPECT_EQ(only_move, 0);   // a limit of one search
}

// A search stopped before it searched a root move still holds the line it
// started from. Whatever that line is, the search must hand back a line
// that can be played from its root: here black's Nc6, the previous
// search's move, is offered to white to move, and a limit of one node
// stops the first iteration before its first move.
TEST_F(Iterate, AStoppedSearchHandsBackOnlyMovesOfItsRoot) {
  const char* fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -";
  const MoveWord black_knight = MakeMove(sq("b8"), sq("c6"), kKnight);
  const MoveWord bishop_c4 = MakeMove(sq("f1"), sq("c4"), kBishop);
  const MoveWord knight_f6 = MakeMove(sq("g8"), sq("f6"), kKnight);
  struct Case {
    const char* name;
    std::vector<MoveWord> line;
    int kept;   // leading moves of the line that stay; 0: the root list's first move
  } cases[] = {
      {"the other side's move", {black_knight}, 0},
      {"the other side's move, then more", {black_knight, bishop_c4}, 0},
      {"a playable move, then one for the wrong side", {bishop_c4, bishop_c4}, 1},
      {"a playable line", {bishop_c4, knight_f6}, 2},
  };
  for (const Case& c : cases) {
    const int side = SetUp(fen);
    ASSERT_EQ(side, kWhite);
    previous_variation = VariationRecord{};
    for (size_t i = 0; i < c.line.size(); ++i) previous_variation.line_moves[i + 1] = i32(c.line[i]);
    previous_variation.pathl = u8(c.line.size());
    node_limit = 1;
    // The root list is built in full; the limit stops the iteration.
    time_check_interval = 1 << 20;
    IterativeDeepening(side, kSearchForMove, 0);
    node_limit = 0;
    const VariationRecord& line = block_->ply_path[0];
    ASSERT_GT(root_candidate_count, 0) << c.name;
    if (c.kept == 0) {
      EXPECT_EQ(line.pathl, 1) << c.name;
      EXPECT_EQ(BestMove(), MoveWord(root_candidates[0].move)) << c.name;
    } else {
      EXPECT_EQ(line.pathl, c.kept) << c.name;
      for (int p = 1; p <= c.kept; ++p) EXPECT_EQ(MoveWord(line.line_moves[p]), c.line[size_t(p - 1)]) << c.name;
    }
    EXPECT_TRUE(IsMoveLegal(block_.get(), 1, side, BestMove())) << c.name;
  }
}

class RootList : public Iterate {};

// The SAN without its check mark.
std::string Bare(std::string san) {
  while (!san.empty() && (san.back() == '+' || san.back() == '#')) san.pop_back();
  return san;
}

// The root list display: a header, then each move in 12 columns and its
// score in 8.
std::map<std::string, int> ListedScores(const std::string& listing) {
  std::map<std::string, int> scores;
  size_t at = listing.find("        move   score\n");
  if (at == std::string::npos) return scores;
  at = listing.find('\n', at) + 1;
  while (at + 20 <= listing.size()) {
    const std::string line = listing.substr(at, listing.find('\n', at) - at);
    std::string name = line.substr(0, 12);
    name.erase(0, name.find_first_not_of(' '));
    scores[Bare(name)] = std::atoi(line.c_str() + 12);
    at += line.size() + 1;
  }
  return scores;
}

TEST_F(RootList, PreviousBestFirstWithoutItsBonus) {
  const int side = SetUp("7k/P7/8/8/8/8/8/K7 w - -");
  draw_result_score[0] = draw_result_score[1] = 0;
  const MoveWord king_step = MakeMove(sq("a1"), sq("b1"), kKing);
  previous_variation.line_moves[1] = i32(king_step);
  verbosity_mask = kShowPly1;
  testing::internal::CaptureStdout();
  PrepareRootMoves(side);
  const std::string listing = testing::internal::GetCapturedStdout();
  const std::map<std::string, int> listed = ListedScores(listing);
  ASSERT_EQ(root_candidate_count, 7);   // four promotions, three king moves
  EXPECT_EQ(MoveWord(root_candidates[0].move), king_step);
  EXPECT_EQ(root_candidates[0].search_flags, 0u);
  for (int i = 1; i < root_candidate_count; ++i) EXPECT_EQ(root_candidates[i].search_flags, kRootReducible);
  // The queen promotion leads the rest; the under-promotions pay 50.
  EXPECT_EQ(MoveWord(root_candidates[1].move), MakeMove(sq("a7"), sq("a8"), kPawn, 0, kQueen));
  EXPECT_NE(listing.find("7 moves at root\n        move   score\n"), std::string::npos);
  ASSERT_EQ(listed.size(), 7u);
  // The bonus is gone once it has put the move first, though the queen
  // promotion scores more.
  SearchBlock* block = block_.get();
  PlayMove(block, 1, king_step, side);
  const int capture_search = -QuiescenceCaptures(block, -kMateBase, kMateBase, !side, 2);
  TakeBackMove(block, 1, king_step, side);
  EXPECT_EQ(listed.at("Kb1"), capture_search);
  EXPECT_GT(listed.at("a8=Q"), listed.at("Kb1"));
  EXPECT_EQ(standout_move, 0);
}

TEST_F(RootList, UnderPromotionPaysFifty) {
  const int side = SetUp("7k/P7/8/8/8/8/8/K7 w - -");
  draw_result_score[0] = draw_result_score[1] = 0;
  verbosity_mask = kShowPly1;
  testing::internal::CaptureStdout();
  PrepareRootMoves(side);
  const std::map<std::string, int> listed = ListedScores(testing::internal::GetCapturedStdout());
  SearchBlock* block = block_.get();
  for (int promote : {kQueen, kRook, kBishop, kKnight}) {
    const MoveWord move = MakeMove(sq("a7"), sq("a8"), kPawn, 0, promote);
    block->ply_move[1] = i32(move);
    const std::string san = Bare(MoveToSAN(block, move, 1, side));
    PlayMove(block, 1, move, side);
    const int capture_search = -QuiescenceCaptures(block, -kMateBase, kMateBase, !side, 2);
    TakeBackMove(block, 1, move, side);
    ASSERT_EQ(listed.count(san), 1u) << san;
    EXPECT_EQ(listed.at(san), capture_search - (promote == kQueen ? 0 : 50)) << san;
  }
}

TEST_F(RootList, RecaptureStandsOut) {
  const int side = SetUp("4k3/8/8/8/3q4/8/3R4/4K3 w - -");
  draw_result_score[0] = draw_result_score[1] = 0;
  PrepareRootMoves(side);
  const MoveWord recapture = MakeMove(sq("d2"), sq("d4"), kRook, kQueen);
  EXPECT_EQ(MoveWord(root_candidates[0].move), recapture);
  EXPECT_EQ(standout_move, 0);   // a big win, but not an answer to the last move

  prior_opponent_reply = MakeMove(sq("d8"), sq("d4"), kQueen, kKnight);
  PrepareRootMoves(side);
  EXPECT_EQ(standout_move, 1);

  // Held to another move, the search has no clearly best move to hurry.
  const MoveWord king_step = MakeMove(sq("e1"), sq("f1"), kKing);
  only_move = int(king_step);
  PrepareRootMoves(side);
  EXPECT_EQ(MoveWord(root_candidates[0].move), king_step);
  EXPECT_EQ(standout_move, 0);
  only_move = int(recapture);
  PrepareRootMoves(side);
  EXPECT_EQ(standout_move, 1);
  only_move = 0;
}

}  // namespace

namespace {

class RootSearch : public Iterate {
 protected:
  // Block 0 ready for one root search of an iteration at `depth`, as the
  // driver leaves it.
  int Start(const char* fen, int depth, int alpha, int beta) {
    const int side = SetUp(fen);
    draw_result_score[side] = 7;
    draw_result_score[!side] = -7;
    root_side = side;
    PrepareRootMoves(side);
    current_iteration = depth;
    root_score = window_low = alpha;
    window_high = beta;
    stop_requested = stopped_on_time = 0;
    search_started_at = WallClockCentiseconds();
    target_time = move_time_ceiling = 360000;
    return side;
  }
  static int HandedOut() {
    int n = 0;
    for (int i = 0; i < root_candidate_count; ++i) n += (root_candidates[i].search_flags & kRootHandedOut) != 0;
    return n;
  }
};

TEST_F(RootSearch, FailHighReturnsAtOnceWithTheOldAlphaAndFailLowHoldsBack) {
  // Bxd5 wins the queen.
  const char* fen = "4k3/8/8/3q4/8/8/6B1/4K3 w - -";
  const MoveWord win = MakeMove(sq("g2"), sq("d5"), kBishop, kQueen);
  int side = Start(fen, 2, -50, 50);
  ASSERT_EQ(MoveWord(root_candidates[0].move), win);
  const int high = ExploreRootMoves(block_.get(), -50, 50, side, 2);
  EXPECT_GE(high, 50);
  EXPECT_EQ(root_score, -50) << "a fail high leaves the bound it started from";
  EXPECT_EQ(HandedOut(), 1);
  EXPECT_EQ(BestMove(), win);

  side = Start(fen, 2, 5000, 5001);
  EXPECT_EQ(ExploreRootMoves(block_.get(), 5000, 5001, side, 2), 5000);
  EXPECT_EQ(root_score, 5000);
  EXPECT_EQ(HandedOut(), 1) << "no other move starts while the first fails low";
}

TEST_F(RootSearch, OnlyMoveMatchingNothingSearchesNothing) {
  struct Case {
    const char* fen;
    int alpha;
    int expected;   // the draw score of the side to move is 7
    bool line;      // the empty line is kept
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", -100, 7, true},
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", 7, 7, true},
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", 50, 7, false},
      {"4k3/8/8/8/8/8/4r3/4K3 w - -", -kInfinity, kMatedAtRoot, true},   // in check
  };
  for (const Case& c : cases) {
    const int side = Start(c.fen, 3, c.alpha, 100);
    only_move = int(MakeMove(sq("a2"), sq("a4"), kPawn));
    block_->ply_path[0].pathl = 5;
    const u64 nodes = block_->node_count;
    EXPECT_EQ(ExploreRootMoves(block_.get(), c.alpha, 100, side, 3), c.expected) << c.fen;
    EXPECT_EQ(block_->node_count, nodes);
    EXPECT_EQ(HandedOut(), root_candidate_count) << "every other move is marked handed out";
    EXPECT_EQ(block_->ply_path[0].pathl, c.line ? 0 : 5) << c.fen << " " << c.alpha;
    if (c.line) {
      EXPECT_EQ(block_->ply_path[0].found_at_depth, 3);
    }
    only_move = 0;
  }
}

}  // namespace

namespace {

// The search starts inside a window around the last search's score; a
// restricted move that fails low there is searched again, never reduced,
// and stays the move found.
TEST_F(Iterate, OnlyMoveThatFailsLowIsSearchedAgain) {
  // Qxd5 wins the queen; the restriction to a king step makes the first
  // window, set around the capture's score, fail low.
  const char* fen = "4k3/8/8/3q4/8/8/3Q4/4K3 w - -";
  const int side = SetUp(fen);
  const MoveWord capture = MakeMove(sq("d2"), sq("d5"), kQueen, kQueen);
  const MoveWord king_step = MakeMove(sq("e1"), sq("f1"), kKing);
  previous_variation.line_moves[1] = i32(capture);
  previous_variation.pathl = 1;
  previous_variation.found_at_depth = 3;
  prior_search_score = 900;
  only_move = int(king_step);
  depth_limit = 5;
  PrepareRootMoves(side);
  EXPECT_EQ(MoveWord(root_candidates[0].move), king_step);
  EXPECT_EQ(root_candidates[0].search_flags, 0u);
  const int score = IterativeDeepening(side, kSearchForMove, 0);
  EXPECT_EQ(BestMove(), king_step);
  EXPECT_GE(block_->ply_path[0].pathl, 1);
  EXPECT_LT(score, 200);
  EXPECT_EQ(completed_score, score);
  EXPECT_EQ(current_iteration, 5);
}

}  // namespace

namespace {

// A position whose side not to move is in check has no legal play: the
// search starts nothing and says so, instead of taking the king and
// widening its window for ever.
TEST_F(Iterate, SideNotToMoveInCheckIsNeverSearched) {
  const int side = SetUp("8/8/8/8/8/8/2k5/K1q5 b - -");
  verbosity_mask = kShowGeneral;
  testing::internal::CaptureStdout();
  IterativeDeepening(side, kSearchForMove, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "ERROR.  white is in check with black to move: no search.\n");
  EXPECT_EQ(block_->ply_path[0].pathl, 0);
  EXPECT_EQ(root_candidate_count, 0);
}

// The root of a ponder search is the position after the predicted reply,
// played at ply 0: the search must take ply 1's status as that reply left
// it, en passant square included, not the game position's.
TEST_F(Iterate, RootStatusIsTheOneThePlyBeforeLeft) {
  const int side = SetUp("6k1/8/8/8/5Pp1/8/6P1/4K3 w - -");
  ASSERT_EQ(side, kWhite);
  // White has just played f2f4 in the game; here the reply is searched as
  // a ponder search would: black to move, en passant on f3.
  block_->ply_status[0].ep_square = u8(sq("f3"));
  block_->ply_status[1] = block_->ply_status[0];
  const MoveWord wait = MakeMove(sq("g8"), sq("h8"), kKing);
  PlayMove(block_.get(), 0, wait, kBlack);
  // White to move after Kh8: no en passant any more.
  ASSERT_EQ(block_->ply_status[1].ep_square, 0);
  depth_limit = 4;
  IterativeDeepening(kWhite, kSearchForMove, 0);
  EXPECT_EQ(block_->ply_status[1].ep_square, 0);
  for (int i = 0; i < root_candidate_count; ++i)
    EXPECT_FALSE(MovePiece(root_candidates[i].move) == kPawn && MoveCaptured(root_candidates[i].move) == kPawn)
        << "a root pawn capture from a stale en passant square";
  TakeBackMove(block_.get(), 0, wait, kBlack);
  EXPECT_EQ(block_->ply_status[0].ep_square, sq("f3"));
}

}  // namespace
