/*
 * Runs the node search, the quiescence searches and their helpers on small positions and compares
 * scores, lines, table entries and node counts with values worked out beforehand. A test sets up a
 * block from a FEN string, calls PrepareRoot, directly or through Take, and then starts a whole
 * search with SearchToDepth or enters a single node at a chosen ply. The search also reads globals
 * such as current_iteration, draw_result_score and stop_requested, so tests set those they depend
 * on, and several put them back afterwards. LegalMoves and ForcesMate confirm the mate positions
 * without the search, and Snapshot with ExpectUnchanged checks that moves were taken back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "evaluation/evaluate.h"
#include "evaluation/weights.h"
#include "interface/clock.h"
#include "base/format.h"
#include "base/wall_clock.h"
#include "position/attacks.h"
#include "position/make_move.h"
#include "position/movegen.h"
#include "search/score_text.h"
#include "search/search.h"
#include "search/time_control.h"
#include "search/tt.h"
#include "tests/fen_board.h"
#include "tests/search_harness.h"

using namespace testing_board;
using namespace search_harness;

namespace {

// Squares count from a1 = 0 along the ranks to h8 = 63: "e4" gives 3 * 8 + 4 = 28. The name is not
// checked, so it must hold a lower-case file and a rank.
constexpr int sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// Legal moves of side at ply, by generation and the king test.
std::vector<MoveWord> LegalMoves(SearchBlock* block, int ply, int side) {
  // The list starts where the list of the ply before ends, so the caller must have set
  // list_end[ply - 1], and ply must be at least 1.
  MoveWord* start = block->list_end[ply - 1];
  MoveWord* end = ListCaptureMoves(block, ply, side, start);
  end = ListNonCaptureMoves(block, ply, side, end);
  // Copied out of the move buffer, so the result stays valid when deeper calls write their own
  // lists there.
  std::vector<MoveWord> moves(start, end);
  std::vector<MoveWord> legal;
  for (MoveWord m : moves) {
    PlayMove(block, ply, m, side);
    // The generators also give moves that leave the own king attacked. The test comes after the
    // move is played, and asks about the side that moved, not the opponent.
    if (!InCheck(block, side)) legal.push_back(m);
    TakeBackMove(block, ply, m, side);
  }
  return legal;
}

// Independent check of the test positions: can side force mate within
// `moves` of its own moves?
bool ForcesMate(SearchBlock* block, int ply, int side, int moves) {
  // With no moves left there is no mate, which ends the recursion. It also makes "mate in 0" false
  // for the callers that ask for one move less.
  if (moves == 0) return false;
  // Reserves a full-size list for this ply instead of using the real end of the list, so the
  // replies, which start at list_end[ply], can't overlap it.
  block->list_end[ply] = block->list_end[ply - 1] + kMaxMovesPerPosition;
  for (MoveWord m : LegalMoves(block, ply, side)) {
    PlayMove(block, ply, m, side);
    block->list_end[ply + 1] = block->list_end[ply] + kMaxMovesPerPosition;
    const std::vector<MoveWord> replies = LegalMoves(block, ply + 1, !side);
    bool mates = true;
    if (replies.empty()) {
      // No legal reply is a mate if the king is attacked and a stalemate otherwise, and a
      // stalemate does not count as forcing mate.
      mates = InCheck(block, !side);
    } else {
      for (MoveWord r : replies) {
        PlayMove(block, ply + 1, r, !side);
        block->list_end[ply + 2] = block->list_end[ply + 1] + kMaxMovesPerPosition;
        const bool ok = ForcesMate(block, ply + 2, side, moves - 1);
        // Taken back before the result is looked at, so that the early break leaves the position
        // as it was before the reply.
        TakeBackMove(block, ply + 1, r, !side);
        if (!ok) {
          mates = false;
          break;
        }
      }
    }
    TakeBackMove(block, ply, m, side);
    // One move that mates against every reply is enough. The move has been taken back by now, so
    // the caller gets its position unchanged.
    if (mates) return true;
  }
  return false;
}

// What a search changes while it plays moves and must have put back when it returns: the board,
// the status records of the first two plies and the fill counts of both sides' repetition lists.
struct Snapshot {
  BoardState position;
  PlyStatus status0, status1;
  int fills[2];
};

// Taken after PrepareRoot, which the search driver repeats harmlessly.
Snapshot Take(SearchBlock* block, int side) {
  PrepareRoot(block, side);
  return {block->position, block->ply_status[0], block->ply_status[1],
          {block->repetition_fill[0], block->repetition_fill[1]}};
}

// The fill counts matter as much as the board: a key left behind in a repetition list would make a
// later search see a draw that never happened.
void ExpectUnchanged(const SearchBlock* block, const Snapshot& before) {
  EXPECT_TRUE(SamePosition(block->position, before.position)) << "the search must leave the position as it found it";
  EXPECT_EQ(std::memcmp(&block->ply_status[1], &before.status1, sizeof(PlyStatus)), 0);
  EXPECT_EQ(block->repetition_fill[0], before.fills[0]);
  EXPECT_EQ(block->repetition_fill[1], before.fills[1]);
}

// The position is first proved to be a mate in exactly mate_in moves, forced in that many and not
// in one less. A failure after that point lies in the search and not in the test position.
TEST(NodeSearch, FindsMatesWithTheirDistance) {
  struct Case {
    const char* fen;
    int mate_in;   // moves of the side to move
    int depth;
    u32 first_move;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 1, 2, MakeMove(sq("a1"), sq("a8"), kRook)},
      {"r5k1/8/8/8/8/8/5PPP/6K1 b - -", 1, 2, MakeMove(sq("a8"), sq("a1"), kRook)},
      {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq -", 2, 4, MakeMove(sq("d5"), sq("f6"), kKnight)},
      {"7k/8/8/8/8/8/1R6/R5K1 w - -", 2, 4, 0},
      {"8/8/8/8/7k/8/R7/1R4K1 w - -", 3, 8, 0},
  };
  HashTablesForTest tables;
  for (const Case& c : cases) {
    BlockPtr block = NewBlock();
    const int side = SetUpFen(block.get(), c.fen);
    // ForcesMate runs before PrepareRoot here, so the start of the first move list has to be set
    // by hand.
    block->list_end[0] = block->move_buffer;
    ASSERT_TRUE(ForcesMate(block.get(), 1, side, c.mate_in)) << c.fen;
    ASSERT_FALSE(ForcesMate(block.get(), 1, side, c.mate_in - 1)) << c.fen;
    // Entries left by the case before could otherwise answer for this one.
    ResetHashTables();
    const Snapshot before = Take(block.get(), side);
    const int score = SearchToDepth(block.get(), side, c.depth);
    // The score counts plies up to the node that is mated. A mate in 2 is played at plies 1 to 3
    // and found at ply 4, so the score is kMateBase - 4.
    EXPECT_EQ(score, kMateBase - 2 * c.mate_in) << c.fen;
    EXPECT_TRUE(IsMateScore(score));
    // A first_move of 0 leaves the move unchecked and tests only the distance.
    if (c.first_move) {
      EXPECT_EQ(u32(block->ply_path[0].line_moves[1]), c.first_move) << c.fen;
    }
    // The line ends with the mating move, which is the winner's last: 3 plies for a mate in 2, 5
    // for a mate in 3.
    EXPECT_EQ(block->ply_path[0].pathl, 2 * c.mate_in - 1) << c.fen;
    ExpectUnchanged(block.get(), before);
  }
}

TEST(NodeSearch, MatedAndStalematedNodes) {
  HashTablesForTest tables;
  struct Case { const char* fen; int draw_score; int expected; };
  const Case cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", 0, 1 - kMateBase},   // mated at ply 1: -32767
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", 17, 17},                 // stalemate: the draw score
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", -40, -40},
  };
  for (const Case& c : cases) {
    BlockPtr block = NewBlock();
    const int side = SetUpFen(block.get(), c.fen);
    draw_result_score[side] = c.draw_score;
    // The draw score is kept for each side from its own point of view, so the two are set with
    // opposite signs.
    draw_result_score[!side] = -c.draw_score;
    const Snapshot before = Take(block.get(), side);
    EXPECT_EQ(SearchToDepth(block.get(), side, 3), c.expected) << c.fen;
    ExpectUnchanged(block.get(), before);
  }
  // Ties the root constant to the general rule that a side mated at some ply scores ply -
  // kMateBase, here with ply 1.
  EXPECT_EQ(1 - kMateBase, kMatedAtRoot);
}

TEST(NodeSearch, FiftyMoveCountOf100IsADrawBeforeTheTableIsProbed) {
  HashTablesForTest tables;
  BlockPtr block = NewBlock();
  // White is a queen up; only the fifty-move rule saves black.
  const int side = SetUpFen(block.get(), "4k3/8/8/8/8/8/8/3QK3 w - -");
  draw_result_score[kWhite] = -5;
  draw_result_score[kBlack] = 5;
  // Set at ply 0 before PrepareRoot, which has to carry the count on to ply 1, where the node
  // reads it.
  block->ply_status[0].fifty_move_count = 100;
  PrepareRoot(block.get(), side);
  current_iteration = 1;
  // A draft of 10 is more than enough for the depth 3 asked below, so the entry would end the node
  // with 777. The returned value therefore tells which test came first, the draw or the table.
  StoreTransTable(block.get(), 1, 10, side, kBoundExact, 777, 0);
  EXPECT_EQ(SearchNode(block.get(), -kInfinity, kInfinity, side, 3, 1, 1), -5);
  // Only the count changes. The same entry now answers, which proves that it was usable in the
  // call before.
  block->ply_status[1].fifty_move_count = 99;
  EXPECT_EQ(SearchNode(block.get(), -kInfinity, kInfinity, side, 3, 1, 1), 777) << "99 is no draw yet";
}

TEST(NodeSearch, RepetitionScanSkipsTheNewestEntryAndShortFiftyCounts) {
  HashTablesForTest tables;
  BlockPtr block = NewBlock();
  const int side = SetUpFen(block.get(), "4k1n1/8/8/8/8/8/8/4K1N1 w - -");
  draw_result_score[kWhite] = 33;
  draw_result_score[kBlack] = -33;
  PrepareRoot(block.get(), side);
  current_iteration = 1;
  const u64 key = block->position.hash_key;
  // A fill of 2 means that slots 0 and 1 are in use. Slot 1 is the newest and is skipped, so a
  // match in slot 0 is a draw and one in slot 1 is not. With a fill of 1 nothing is left to
  // compare.
  struct Case { int fill; int repeated_at; int fifty; bool draw; };
  const Case cases[] = {
      {2, 0, 4, true},
      {2, 1, 4, false},   // the newest entry is never compared
      {2, 0, 3, false},   // three plies since the last irreversible move: no scan
      {3, 1, 8, true},
      {1, 0, 8, false},
      {0, 0, 8, false},
  };
  for (const Case& c : cases) {
    // The cases share one position, so a stored result of one case would end the node of the next.
    ResetHashTables();
    block->repetition_fill[side] = c.fill;
    // Exactly one slot holds the key of the position. The others differ from it by a nonzero
    // pattern, so they can't match by chance.
    for (int i = 0; i < 4; ++i) block->repetition_keys[side][i] = i == c.repeated_at ? key : key ^ (0x1000 + i);
    block->ply_status[1].fifty_move_count = u8(c.fifty);
    const int v = SearchNode(block.get(), -kInfinity, kInfinity, side, 1, 1, 1);
    // The draw score of 33 serves as the mark of a draw, and any other value means that the node
    // was searched or scored in the usual way.
    EXPECT_EQ(v == 33, c.draw) << c.fill << " " << c.repeated_at << " " << c.fifty;
  }
}

TEST(NodeSearch, RepetitionInsideTheTreeScoresAsADraw) {
  HashTablesForTest tables;
  BlockPtr block = NewBlock();
  int side = SetUpFen(block.get(), "4k1n1/8/8/8/8/8/8/4K1N1 b - -");
  // The game so far: ...Ke7 Nf3 Kd7 Ng1; black to move, playing for a
  // draw, can bring back the position after its first move with Ke7.
  const u32 game[] = {MakeMove(sq("e8"), sq("e7"), kKing), MakeMove(sq("g1"), sq("f3"), kKnight),
                      MakeMove(sq("e7"), sq("d7"), kKing), MakeMove(sq("f3"), sq("g1"), kKnight)};
  // Played through the root function, so that the repetition lists hold the positions of the game
  // when the search starts. Four moves bring the turn back to black.
  for (u32 m : game) {
    PlayMoveAtRoot(block.get(), m, side);
    side = !side;
  }
  ASSERT_EQ(side, kBlack);
  draw_result_score[kBlack] = 250;
  draw_result_score[kWhite] = -250;
  const Snapshot before = Take(block.get(), side);
  // Material is level, so 250 for a draw is more than black can expect from playing on, and the
  // search should pick the repeating king move.
  EXPECT_EQ(SearchToDepth(block.get(), side, 3), 250);
  EXPECT_EQ(u32(block->ply_path[0].line_moves[1]), MakeMove(sq("d7"), sq("e7"), kKing));
  ExpectUnchanged(block.get(), before);

  // Four plies of the searched line bring the root position back.
  const u32 shuffle[] = {MakeMove(sq("g1"), sq("f3"), kKnight), MakeMove(sq("g8"), sq("f6"), kKnight),
                         MakeMove(sq("f3"), sq("g1"), kKnight), MakeMove(sq("f6"), sq("g8"), kKnight)};
  BlockPtr fresh = NewBlock();
  side = SetUpFen(fresh.get(), "4k1n1/8/8/8/8/8/8/4K1N1 w - -");
  // Starts above the short counts for which the repetition scan is skipped.
  fresh->ply_status[0].fifty_move_count = 10;
  PrepareRoot(fresh.get(), side);
  current_iteration = 4;
  draw_result_score[kWhite] = 70;
  draw_result_score[kBlack] = -70;
  for (int ply = 1; ply <= 4; ++ply) {
    // These moves are not generated, so each ply gets an empty list and the node at ply 5 still
    // finds a valid start for its own.
    fresh->list_end[ply] = fresh->list_end[ply - 1];
    // The line is built from ply_move when it is backed up. PlayMove alone would not be enough for
    // the checks on line_moves below.
    fresh->ply_move[ply] = i32(shuffle[ply - 1]);
    PlayMove(fresh.get(), ply, shuffle[ply - 1], side);
    side = !side;
  }
  // Entered at ply 5, after four plies, with white to move as at the root, so the result is
  // white's draw score.
  EXPECT_EQ(SearchNode(fresh.get(), -kInfinity, kInfinity, side, 3, 5, 1), 70);
  // A draw at ply 5 adds no move of its own, so the line in the record of ply 4 ends with the move
  // that brought the repetition about.
  EXPECT_EQ(fresh->ply_path[4].pathl, 4);
  EXPECT_EQ(u32(fresh->ply_path[4].line_moves[4]), shuffle[3]);
}

TEST(NodeSearch, PlyLimitReturnsBetaAtOnce) {
  HashTablesForTest tables;
  BlockPtr block = NewBlock();
  const int side = SetUpFen(block.get(), "4k3/8/8/8/8/8/8/3QK3 w - -");
  PrepareRoot(block.get(), side);
  block->ply_status[64].fifty_move_count = 100;   // would be a draw, but the limit comes first
  // Each call gets a different beta, so that a value left over from another call can't pass for
  // the right one.
  EXPECT_EQ(SearchNode(block.get(), -50, 123, side, 4, 64, 1), 123);
  EXPECT_EQ(QuiescenceFrontier(block.get(), -50, 124, side, 64), 124);
  EXPECT_EQ(QuiescenceCaptures(block.get(), -50, 125, side, 64), 125);
  EXPECT_EQ(QuiescenceInCheck(block.get(), -50, 126, side, 64), 126);
}

TEST(NodeSearch, HashMoveInCheckIsTestedForLegality) {
  // White is in check from the rook on e8; Bxa7 does not answer it but is
  // pseudo-legal, so a colliding key could bring it as the hash move.
  const char* fen = "r3r1k1/q7/8/8/8/8/5B2/4K3 w - -";
  HashTablesForTest tables;
  BlockPtr block = NewBlock();
  const int side = SetUpFen(block.get(), fen);
  ASSERT_TRUE(InCheck(block.get(), side));
  // A search with empty tables supplies the score and the move to compare with, so the test needs
  // no fixed numbers.
  const int clean = SearchToDepth(block.get(), side, 4);
  const u32 clean_move = u32(block->ply_path[0].line_moves[1]);

  ResetHashTables();
  // The bishop takes the queen on a7. If it were played without the legality test it would look
  // like a large gain and change the result.
  const u32 bogus = MakeMove(sq("f2"), sq("a7"), kBishop, kQueen);
  PrepareRoot(block.get(), side);
  const Snapshot before = Take(block.get(), side);
  int score = 0;
  for (int d = 1; d <= 4; ++d) {
    current_iteration = d;
    // Planted again before each depth, because the search of the depth before may have replaced
    // the entry with its own best move.
    StorePathMoveInHash(block.get(), side, bogus);
    score = SearchNode(block.get(), -kInfinity, kInfinity, side, d, 1, 1);
  }
  EXPECT_EQ(score, clean);
  EXPECT_EQ(u32(block->ply_path[0].line_moves[1]), clean_move);
  EXPECT_NE(u32(block->ply_path[0].line_moves[1]), bogus);
  ExpectUnchanged(block.get(), before);
}

// The table entry a node far above its window leaves: a null-move cut-off
// stores no move, a cut-off by a real move stores that move.
TEST(NodeSearch, NullMoveIsTriedOnlyWhereItMayBe) {
  HashTablesForTest tables;
  // Read from the engine's setting, so the two veto cases follow the reduction in use. If R were
  // 2, their drafts at depth 5 would be 2 and 1.
  const int R = null_move_reduction;
  struct Case {
    const char* fen;
    int alpha, beta, depth, do_null;
    int veto_draft;   // >= 0: an upper bound of this draft is in the table first
    bool null_tried;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/Q3K2R w - -", -5000, -4999, 3, 1, -1, true},
      {"4k3/8/8/8/8/8/8/Q3K2R w - -", -5000, -4000, 3, 1, -1, false},   // full window
      {"4k3/8/8/8/8/8/8/Q3K2R w - -", -5000, -4999, 1, 1, -1, false},   // depth 1
      {"4k3/8/8/8/8/8/8/Q3K2R w - -", -5000, -4999, 3, 0, -1, false},   // forbidden by the caller
      {"4k3/8/8/8/8/8/8/Q3K2R w - -", -5000, -4999, 7, 1, -1, true},    // 14 units: any depth
      {"4k3/8/8/8/8/8/8/Q3K3 w - -", -5000, -4999, 6, 1, -1, true},     // 9 units: below depth 7
      {"4k3/8/8/8/8/8/8/Q3K3 w - -", -5000, -4999, 7, 1, -1, false},
      {"4k3/8/8/8/8/8/PPPPPPPP/4K3 w - -", -5000, -4999, 3, 1, -1, false},   // pawns only
      {"4k3/8/8/8/8/8/4r3/Q3K2R w - -", -5000, -4999, 3, 1, -1, false},      // in check
      // An upper bound below beta with draft depth - R - 1 forbids it, one
      // ply shallower does not; neither is deep enough to end the node.
      {"4k3/8/8/8/8/8/8/Q3K2R w - -", -5000, -4999, 5, 1, 5 - R - 1, false},
      {"4k3/8/8/8/8/8/8/Q3K2R w - -", -5000, -4999, 5, 1, 5 - R - 2, true},
  };
  for (const Case& c : cases) {
    ResetHashTables();
    BlockPtr block = NewBlock();
    const int side = SetUpFen(block.get(), c.fen);
    PrepareRoot(block.get(), side);
    current_iteration = c.depth;
    // The value -6000 is below every beta in the table of cases, so the entry says that this side
    // can't reach beta. That is the reason for not trying a null move.
    if (c.veto_draft >= 0) StoreTransTable(block.get(), 1, c.veto_draft, side, kBoundUpper, -6000, 0);
    // The window lies so far below the true score that the first move tried cuts off, whether it
    // is the null move or a real one.
    const int v = SearchNode(block.get(), c.alpha, c.beta, side, c.depth, 1, c.do_null);
    EXPECT_GE(v, c.beta) << c.fen << " depth " << c.depth;
    const TransEntry* entry = FindTransEntry(block.get(), side);
    ASSERT_NE(entry, nullptr) << c.fen;
    const u64 data = entry->data_word.load();
    EXPECT_EQ(TransBound(data), kBoundLower) << c.fen;
    EXPECT_EQ(TransDraft(data), c.depth) << c.fen;
    // A stored move of 0 shows that the cut-off came from the null move. This is how the test sees
    // which one was tried, as the score alone doesn't tell.
    EXPECT_EQ(TransMove(data) == 0, c.null_tried) << c.fen << " depth " << c.depth << " veto " << c.veto_draft;
  }
}

// A table hit deep enough ends the node: a lower bound with beta, an upper
// bound with alpha, an exact entry with its value and the line ended there.
TEST(NodeSearch, TableHitsEndTheNodeWithTheBoundOrTheValue) {
  // The draft of 4 in most cases equals the depth asked for, which is just deep enough. The window
  // is 0 to 100, so bounds of 300 and -300 lie outside it.
  HashTablesForTest tables;
  struct Case {
    int bound, draft, value;
    int expected;
    int source;   // of the line at ply 0, -1: no line recorded
  };
  const Case cases[] = {
      {kBoundLower, 4, 300, 100, -1},   // beta, not the stored value
      {kBoundUpper, 4, -300, 0, -1},    // alpha, not the stored value
      {kBoundExact, 4, 42, 42, 1},
      {kBoundExact, kTablebaseDraft, 55, 55, 2},
      {kBoundExact, 4, 500, 500, -1},   // at or above beta: no line
  };
  for (const Case& c : cases) {
    ResetHashTables();
    BlockPtr block = NewBlock();
    const int side = SetUpFen(block.get(), "4k3/8/8/8/8/8/4P3/4K3 w - -");
    PrepareRoot(block.get(), side);
    current_iteration = 6;
    // Marker values that a recorded line would overwrite. A source that is still 9 afterwards
    // proves that no line was written.
    block->ply_path[0].source = 9;
    block->ply_path[0].pathl = 7;
    StoreTransTable(block.get(), 1, c.draft, side, c.bound, c.value, 0);
    const u64 nodes = block->node_count;
    EXPECT_EQ(SearchNode(block.get(), 0, 100, side, 4, 1, 1), c.expected) << c.bound << " " << c.value;
    EXPECT_EQ(block->node_count, nodes) << "nothing is searched";
    if (c.source < 0) {
      EXPECT_EQ(block->ply_path[0].source, 9);
      continue;
    }
    EXPECT_EQ(block->ply_path[0].source, c.source);
    // The node is at ply 1 and adds no move, so the line ends at ply 0.
    EXPECT_EQ(block->ply_path[0].pathl, 0);
    EXPECT_EQ(block->ply_path[0].found_at_depth, 6);
  }
}

TEST(NodeSearch, FailLowStoresTheFirstMoveSearched) {
  HashTablesForTest tables;
  BlockPtr block = NewBlock();
  const int side = SetUpFen(block.get(), "4k3/8/8/8/8/8/8/3QK3 b - -");
  PrepareRoot(block.get(), side);
  current_iteration = 2;
  // No position here reaches 5000 for black, so every move fails low and the node returns alpha.
  const int v = SearchNode(block.get(), 5000, 5001, side, 2, 1, 1);
  EXPECT_EQ(v, 5000);
  int alpha = 5000;
  // The probe passes alpha by pointer and leaves the stored move in probe_move[1], so it has to
  // run before that move is read.
  EXPECT_EQ(ProbeTransTable(block.get(), 1, 2, side, &alpha, 5001), kProbeUpperCut);
  const u32 stored = u32(block->probe_move[1]);
  EXPECT_NE(stored, 0u);
  // Black has nothing but its king, so any real move stored must be a king move.
  EXPECT_EQ(MovePiece(stored), kKing);
}

TEST(NodeSearch, PruneDepthBeyondTheMarginTableIsSafe) {
  HashTablesForTest tables;
  const int saved = prune_depth;
  // Set directly in the variable, past the limit the personality command puts on it, so the search
  // itself has to cope with depths for which no margin exists.
  prune_depth = 40;
  BlockPtr block = NewBlock();
  const int side = SetUpFen(block.get(), "4k3/8/8/8/8/8/4P3/3RK3 w - -");
  const Snapshot before = Take(block.get(), side);
  const int v = SearchToDepth(block.get(), side, 10);
  EXPECT_GT(v, 300);
  ExpectUnchanged(block.get(), before);
  // The checks above are EXPECT and not ASSERT, so a failure doesn't leave the test before the
  // global is put back.
  prune_depth = saved;
}

TEST(NodeSearch, CancelledBlockUnwindsWithZero) {
  HashTablesForTest tables;
  BlockPtr block = NewBlock();
  const int side = SetUpFen(block.get(), "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -");
  PrepareRoot(block.get(), side);
  const Snapshot before = Take(block.get(), side);
  current_iteration = 3;
  // Set before the call, so the search is stopped from the start. The 0 it returns is no score;
  // what counts is that all moves are taken back on the way out.
  stop_requested = 1;
  EXPECT_EQ(SearchNode(block.get(), -kInfinity, kInfinity, side, 3, 1, 1), 0);
  ExpectUnchanged(block.get(), before);
  stop_requested = 0;
}

// --- Quiescence ------------------------------------------------------------

TEST(Quiescence, StandPatAtOrAboveBetaReturnsTheStandPat) {
  HashTablesForTest tables;
  BlockPtr block = NewBlock();
  const int side = SetUpFen(block.get(), "4k3/8/8/8/8/8/8/3QK3 w - -");
  PrepareRoot(block.get(), side);
  const int sp = ComputeStaticScore(block.get(), 1, side, -10, 10);
  // The case only means something if the static score reaches beta. The checks below then expect
  // that score itself and not the beta of 10.
  ASSERT_GE(sp, 10);
  EXPECT_EQ(QuiescenceCaptures(block.get(), -10, 10, side, 1), sp);
  EXPECT_EQ(QuiescenceFrontier(block.get(), -10, 10, side, 1), sp);
}

TEST(Quiescence, KingCaptureReturnsBeta) {
  HashTablesForTest tables;
  BlockPtr block = NewBlock();
  // Black has left its king en prise to the rook.
  const int side = SetUpFen(block.get(), "4k3/8/8/8/8/8/8/R3R1K1 w - -");
  PrepareRoot(block.get(), side);
  const u64 nodes = block->node_count;
  // The enemy king can be taken, so the position before it was illegal. Beta makes the side that
  // left its king there reject its move.
  EXPECT_EQ(QuiescenceCaptures(block.get(), -kInfinity, 30000, side, 1), 30000);
  EXPECT_EQ(QuiescenceFrontier(block.get(), -kInfinity, 30001, side, 1), 30001);
  EXPECT_EQ(block->node_count, nodes) << "nothing is searched";
}

TEST(Quiescence, LosingCaptureIsSearchedOnlyWhenItTakesTheLastPiece) {
  HashTablesForTest tables;
  struct Case { const char* fen; bool searched; };
  // Qxe6 is the only capture, and the pawn on d7 takes back, so a queen is lost for a pawn. Only
  // the knight on a8 differs between the two cases.
  const Case cases[] = {
      {"4k3/3p4/4p3/8/8/8/4Q3/4K3 w - -", true},    // black has pawns only
      {"n3k3/3p4/4p3/8/8/8/4Q3/4K3 w - -", false},  // a knight remains
  };
  for (const Case& c : cases) {
    BlockPtr block = NewBlock();
    const int side = SetUpFen(block.get(), c.fen);
    PrepareRoot(block.get(), side);
    QuiescenceCaptures(block.get(), -kInfinity, kInfinity, side, 1);
    // A fresh block has counted no nodes, so a nonzero count means that the capture was searched.
    EXPECT_EQ(block->node_count != 0, c.searched) << c.fen;
  }
}

TEST(Quiescence, InCheckWithoutEvasionsIsMateOrTheDrawScore) {
  HashTablesForTest tables;
  BlockPtr block = NewBlock();
  int side = SetUpFen(block.get(), "R5k1/5ppp/8/8/8/8/8/6K1 b - -");
  PrepareRoot(block.get(), side);
  current_iteration = 1;
  // Mated at ply 3 instead of ply 1, so the score is two points nearer to zero and shorter mates
  // are preferred.
  EXPECT_EQ(QuiescenceInCheck(block.get(), -kInfinity, kInfinity, side, 3), 3 - kMateBase);
  EXPECT_EQ(block->ply_path[2].pathl, 2);

  // The block is used again for a stalemate, so PrepareRoot must run once more for the new
  // position.
  side = SetUpFen(block.get(), "7k/5Q2/6K1/8/8/8/8/8 b - -");
  PrepareRoot(block.get(), side);
  draw_result_score[side] = 12;
  EXPECT_EQ(QuiescenceInCheck(block.get(), -kInfinity, kInfinity, side, 3), 12);
}

TEST(Quiescence, FrontierFindsAQuietCheckmate) {
  HashTablesForTest tables;
  BlockPtr block = NewBlock();
  const int side = SetUpFen(block.get(), "6k1/5ppp/8/8/8/8/8/R5K1 w - -");
  PrepareRoot(block.get(), side);
  current_iteration = 1;
  const Snapshot before = Take(block.get(), side);
  // Ra8 takes nothing, so it is found only because the frontier also tries checks. Black is mated
  // at ply 2, which scores 2 - kMateBase for black and kMateBase - 2 for white.
  EXPECT_EQ(QuiescenceFrontier(block.get(), -kInfinity, kInfinity, side, 1), kMateBase - 2);
  EXPECT_GT(block->qcheck_count, 0u);
  EXPECT_EQ(u32(block->ply_path[0].line_moves[1]), MakeMove(sq("a1"), sq("a8"), kRook));
  ExpectUnchanged(block.get(), before);
}

}  // namespace

namespace {

TEST(SearchTrace, PrintsTheWindowOrTheMoveLine) {
  BlockPtr block = NewBlock();
  const int side = SetUpFen(block.get(), "4k3/8/8/8/8/8/4P3/4K3 w - -");
  PrepareRoot(block.get(), side);
  // Made with the engine's own formatter, so the test fixes the layout of the line and not the
  // width or style of the numbers.
  const std::string low = FormatScoreColumn(-20, 1), high = FormatScoreColumn(50, 1), three = FormatScoreColumn(3, 1);
  testing::internal::CaptureStdout();
  // A last argument of -1 selects the window form, where the third argument is printed as the
  // value between the bounds.
  PrintTraceLine(block.get(), 3, 3, side, -20, 50, "qs", -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "    3 window/eval(qs) = {" + low + ", " + three + ", " + high + "}\n");

  block->ply_move[1] = i32(MakeMove(sq("e2"), sq("e4"), kPawn));
  block->node_count = 42;
  testing::internal::CaptureStdout();
  // With 8 as the last argument the third one is printed as the depth, and the move comes from
  // ply_move[1].
  PrintTraceLine(block.get(), 1, 3, side, -20, 50, "search", 8);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1  e4 d: 3 [" + low + "," + high + "] n:42 search(8)\n");
}

}  // namespace

namespace {

TEST(VariationRecords, BackUpCopiesTheLineAndAnEmptyLineCopiesNoMove) {
  BlockPtr block = NewBlock();
  current_iteration = 9;
  block->ply_move[2] = 111;
  VariationRecord& deeper = block->ply_path[3];
  deeper.line_moves[3] = 333;
  deeper.line_moves[4] = 444;
  deeper.pathl = 4;
  deeper.source = 1;
  deeper.found_at_depth = 7;
  // The record of ply 2 gets its own move from ply_move[2] in slot 2 and then slots 3 to pathl
  // from the record below: 111, 333, 444.
  BackUpLine(block.get(), 3);
  const VariationRecord& line = block->ply_path[2];
  EXPECT_EQ(line.line_moves[2], 111);
  EXPECT_EQ(line.line_moves[3], 333);
  EXPECT_EQ(line.line_moves[4], 444);
  EXPECT_EQ(line.pathl, 4);
  EXPECT_EQ(line.source, 1);
  // Taken from the deeper record, not from the current iteration, which is 9.
  EXPECT_EQ(line.found_at_depth, 7);

  block->ply_move[4] = 555;
  block->ply_path[4].line_moves[5] = 99;
  // At ply 5 an empty line has length 4, one less than the ply, so the copy that starts at slot 5
  // has nothing to do. The 99 there would show a copy of one move too many.
  RecordEmptyLine(block.get(), 5);
  EXPECT_EQ(block->ply_path[5].pathl, 4);
  BackUpLine(block.get(), 5);
  EXPECT_EQ(block->ply_path[4].pathl, 4);
  EXPECT_EQ(block->ply_path[4].line_moves[4], 555);
  EXPECT_EQ(block->ply_path[4].line_moves[5], 99) << "an empty line copies no move";
  EXPECT_EQ(block->ply_path[4].found_at_depth, 9);
}

}  // namespace

namespace {

TEST(TimeCountdown, MainThreadNodesCountDownAndTheNodeSearchReloadsIt) {
  HashTablesForTest tables;
  BlockPtr block = NewBlock();
  const int side = SetUpFen(block.get(), "4k3/8/8/8/8/8/8/3QK3 b - -");
  PrepareRoot(block.get(), side);
  const int saved_interval = time_check_interval;

  time_check_countdown = 100;
  QuiescenceCaptures(block.get(), -kInfinity, kInfinity, side, 1);   // black has no capture
  EXPECT_EQ(time_check_countdown.load(), 99);
  // A block owned by another thread must leave the countdown alone, so it stays at 99 after two
  // more nodes.
  block->owner_thread = 1;
  QuiescenceCaptures(block.get(), -kInfinity, kInfinity, side, 1);
  QuiescenceFrontier(block.get(), -kInfinity, kInfinity, side, 1);
  EXPECT_EQ(time_check_countdown.load(), 99) << "only the main thread's quiescence nodes count";
  block->owner_thread = 0;

  // Run out at a node: the countdown is reloaded and the search goes on
  // (the stop test stops the first two iterations only past the ceiling).
  current_iteration = 1;
  search_started_at = WallClockCentiseconds();
  const int saved_ceiling = move_time_ceiling;
  // A ceiling that can't be reached keeps the stop test from ending the search when the countdown
  // runs out.
  move_time_ceiling = 1 << 30;
  time_check_interval = 500;
  time_check_countdown = 1;
  // At ply 64 the node returns beta without searching, yet the countdown is reloaded, so it is
  // dealt with before the ply limit.
  EXPECT_EQ(SearchNode(block.get(), -50, 77, side, 3, 64, 1), 77);
  EXPECT_EQ(time_check_countdown.load(), 500);
  EXPECT_EQ(stop_requested.load(), 0);
  time_check_interval = saved_interval;
  // Left very high, so that later tests don't reach a time check in the middle of a search.
  time_check_countdown = 1 << 30;
  move_time_ceiling = saved_ceiling;
}

}  // namespace
