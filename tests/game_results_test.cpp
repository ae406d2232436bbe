/*
 * Checks how games end: draw claims after a move, answers to a draw offer, and mate or stalemate
 * when the side to move has no move. Each test sets up a position from FEN, adjusts the global
 * game state and settings, and compares the captured output, the return value and in places
 * game_over and the PGN result tag. Most outcomes are checked twice, as console text and in
 * protocol mode, where the wording differs. Because the state is global, the fixture resets it
 * before and after every test.
 */
#include <gtest/gtest.h>

#include <string>

#include "interface/alerts.h"
#include "interface/clock.h"
#include "interface/engine_state.h"
#include "interface/game_results.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "interface/pgn_tags.h"
#include "interface/resign_draw_settings.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "search/search_block.h"
#include "tests/fen_board.h"

namespace {

// Block 0 holds a position set up from FEN; the game state and settings
// are as a new game leaves them, and are put back afterwards.
class GameResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    block_ = testing_board::NewBlock();
    game_block_.Use(block_.get());
    Defaults();
  }
  void TearDown() override {
    Defaults();
  }
  // Serves both SetUp and TearDown, so a test that stops at a failed assertion still leaves no
  // changed setting to the next one. The table tests change some of these values again for each
  // case.
  static void Defaults() {
    protocol_mode = 0;
    verbosity_mask = kDefaultVerbosity;
    game_over = 0;
    final_search_score = 0;
    draw_result_score[0] = draw_result_score[1] = 0;
    opponent_offered_draw = 0;
    draw_accept_enabled = 1;
    draw_bias_setting = 1;
    clock_increment = 0;
    clock_remaining[0] = clock_remaining[1] = 180000;
    game_move_number = 1;
    alarm_bell = 0;
    SetResultTag("*");
  }
  // Protocol mode keeps only its own display bits.
  static void Protocol(int on) {
    protocol_mode = on;
    // Worked out from the default mask, not from the current one, so switching protocol mode on
    // and off again restores the full console output.
    verbosity_mask = on ? kDefaultVerbosity & kProtocolVerbosityBits : kDefaultVerbosity;
  }
  // Call this before changing ply_status[0] by hand. Slot 1 is given the same status, so both
  // describe the position of the FEN string.
  void Start(const char* fen) {
    side_to_move = testing_board::SetUpFen(block_.get(), fen);
    block_->ply_status[1] = block_->ply_status[0];
  }
  // Plays the moves as game moves, from side_to_move on.
  void Play(const std::string& moves) {
    // Moves are separated by single spaces. After the last one, at passes the end of the string
    // and stops the loop. Each move is parsed at ply 0, because PlayMoveAtRoot has already made
    // the earlier ones part of the game position.
    size_t at = 0;
    while (at < moves.size()) {
      size_t end = moves.find(' ', at);
      if (end == std::string::npos) end = moves.size();
      char text[kMoveTextSize];
      std::snprintf(text, sizeof text, "%s", moves.substr(at, end - at).c_str());
      const MoveWord move = ParseMoveText(block_.get(), text, 0, side_to_move, 0, 0);
      ASSERT_NE(move, 0u) << text;
      PlayMoveAtRoot(block_.get(), move, side_to_move);
      side_to_move ^= 1;
      at = end + 1;
    }
  }
  // Returns what the claim printed. 77 is the score handed in: it comes back unchanged when there
  // is nothing to claim, while a claim replaces it with the draw score, so score tells the two
  // apart.
  static std::string Claims(int own_move, int* score = nullptr) {
    testing::internal::CaptureStdout();
    const int result = ClaimDrawsAfterMove(own_move, 77);
    if (score) *score = result;
    return testing::internal::GetCapturedStdout();
  }

  testing_board::BlockPtr block_;
  testing_board::GameBlockScope game_block_;
};

constexpr const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Each shuffle is four half-moves that bring the start position back with white to move. After one
// the position has occurred twice, after two it has occurred three times and the claim is due.
// Playing no move between the claims keeps the count at two, so the same position serves for all
// three wordings.
TEST_F(GameResultsTest, RepetitionIsClaimedOnExactlyTheThirdOccurrence) {
  Start(kStart);
  const char* shuffle = "Nf3 Nf6 Ng1 Ng8";
  Play(shuffle);
  EXPECT_EQ(CountEarlierOccurrences(block_.get(), kWhite), 1);
  EXPECT_EQ(Claims(0), "");
  Play(shuffle);
  EXPECT_EQ(CountEarlierOccurrences(block_.get(), kWhite), 2);
  int score = 0;
  EXPECT_EQ(Claims(0, &score), "I claim a draw by 3-fold repetition.\n");
  EXPECT_EQ(score, draw_result_score[kWhite]);
  EXPECT_EQ(Claims(1), "I claim a draw by 3-fold repetition after my move.\n");
  Protocol(1);
  EXPECT_EQ(Claims(0), "1/2-1/2 {Drawn by 3-fold repetition}\n");  // the claim text is general output
  Protocol(0);
  Play(shuffle);  // a fourth occurrence is no new claim
  EXPECT_EQ(Claims(0, &score), "");
  // The score passes through as well, so a fourth occurrence is not scored as a draw here.
  EXPECT_EQ(score, 77);
}

TEST_F(GameResultsTest, RepetitionCountsOnlyTheSameSideToMove) {
  Start(kStart);
  // After 1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 the position after 1. Nf3 is there
  // for the second time with black to move; white's list never saw it.
  Play("Nf3 Nf6 Ng1 Ng8 Nf3");
  // Positions are counted per side to move. Black has faced this one once before, and a count over
  // the wrong list would give 0.
  EXPECT_EQ(CountEarlierOccurrences(block_.get(), kBlack), 1);
  EXPECT_EQ(CountEarlierOccurrences(block_.get(), kWhite), 0);
}

TEST_F(GameResultsTest, FiftyMoveClaim) {
  Start("4k3/4p3/8/8/8/8/4P3/4K3 w - -");
  // The count is in half-moves, so 99 is one short and 100 is fifty full moves. It is set by hand
  // because the FEN strings here carry no move counters. The pawns keep the material claim out of
  // the output.
  block_->ply_status[0].fifty_move_count = 99;
  EXPECT_EQ(Claims(0), "");
  block_->ply_status[0].fifty_move_count = 100;
  // Neither 0 nor the 77 handed in, so the score returned can only have come from the entry of the
  // side to move, white.
  draw_result_score[kWhite] = -5;
  int score = 0;
  EXPECT_EQ(Claims(0, &score), "I claim a draw by the 50 move rule.\n");
  EXPECT_EQ(score, -5);
  Protocol(1);
  EXPECT_EQ(Claims(1), "1/2-1/2 {Drawn by 50-move rule}\n");
}

// Only a bare king, or a king with one minor piece against a bare king, is claimed. The other rows
// have more material, and some mate can be set up with it even if it cannot be forced, as with two
// knights.
TEST_F(GameResultsTest, InsufficientMaterialClaimOnlyWhereNoMateExists) {
  struct Case {
    const char* fen;
    bool claim;
  } const cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - -", true},
      {"4k3/8/8/8/8/8/8/2B1K3 b - -", true},
      {"4k3/8/8/8/8/8/8/1N2K3 w - -", true},
      {"2b1k3/8/8/8/8/8/8/2B1K3 w - -", false},   // bishops on both colours
      {"1n2k3/8/8/8/8/8/8/2B1K3 w - -", false},   // bishop against knight
      {"4k3/8/8/8/8/8/8/1N2KN2 w - -", false},    // two knights
      {"4k3/8/8/8/8/8/8/R3K3 w - -", false},
  };
  for (const Case& c : cases) {
    Start(c.fen);
    EXPECT_EQ(Claims(0), c.claim ? "I claim a draw due to insufficient material.\n" : "") << c.fen;
  }
  Start("4k3/8/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(Claims(1), "I claim a draw due to insufficient material after my move.\n");
  Protocol(1);
  // The protocol text is the same for both values of own_move in form: a result and a reason,
  // without the words about whose move it was.
  EXPECT_EQ(Claims(1), "1/2-1/2 {Insufficient material}\n");
}

// Unlike the repetition claim, this one is not tied to a single count: 120 still claims. One claim
// does not suppress the other, and the fifty-move text comes first.
TEST_F(GameResultsTest, MaterialClaimFollowsAFiftyMoveClaim) {
  Start("4k3/8/8/8/8/8/8/4K3 w - -");
  block_->ply_status[0].fifty_move_count = 120;
  EXPECT_EQ(Claims(0), "I claim a draw by the 50 move rule.\nI claim a draw due to insufficient material.\n");
}

// From move 40, with acceptance enabled, an offer is taken when the score is no higher than the
// bias: 1 against 1 is accepted, 2 is not. Earlier, or with acceptance disabled, 30 is refused and
// -300 is accepted. An opponent below 1000 on the clock without an increment is refused even at
// score 0.
TEST_F(GameResultsTest, DrawOfferAnswers) {
  struct Case {
    int move_number, accept_enabled, bias, score, increment, opponent_clock;
    bool accepts;
  } const cases[] = {
      {40, 1, 1, 1, 0, 180000, true},      // late in the game the draw score decides
      {40, 1, 1, 2, 0, 180000, false},
      {40, 1, 30, 30, 0, 180000, true},
      {39, 1, 30, 30, 0, 180000, false},   // early only a lost position takes it
      {39, 1, 30, -300, 0, 180000, true},
      {40, 0, 30, 30, 0, 180000, false},
      {40, 0, 30, -300, 0, 180000, true},
      {40, 1, 1, 0, 0, 1000, true},
      {40, 1, 1, 0, 0, 999, false},        // the opponent may lose on time
      {40, 1, 1, 0, 10, 999, true},
  };
  for (const Case& c : cases) {
    // White answers, so the opponent's clock is black's.
    side_to_move = kWhite;
    game_move_number = c.move_number;
    draw_accept_enabled = c.accept_enabled;
    draw_bias_setting = c.bias;
    clock_increment = c.increment;
    clock_remaining[kBlack] = c.opponent_clock;
    game_over = 0;
    opponent_offered_draw = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(AnswerDrawOffer(c.score) == 1, c.accepts) << c.move_number << " " << c.score;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, c.accepts ? "Draw accepted.\n1/2-1/2 {Draw agreed}\n" : "Draw declined.\n") << c.score;
    EXPECT_EQ(game_over, c.accepts ? 1 : 0);
    // The offer is used up by either answer.
    EXPECT_EQ(opponent_offered_draw, 0);
  }
  // Only the accepted offers write the tag, and the last case is one of them.
  EXPECT_STREQ(pgn_tag_text[kTagResult], "1/2-1/2");
}

TEST_F(GameResultsTest, DrawOfferInProtocolMode) {
  Protocol(1);
  game_move_number = 50;
  opponent_offered_draw = 1;
  testing::internal::CaptureStdout();
  // Move 50, score 0 and the default bias of 1 meet the late-game rule. Acceptance is announced by
  // an offer in return, whereas a refusal prints nothing.
  EXPECT_EQ(AnswerDrawOffer(0), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "offer draw\n1/2-1/2 {Draw agreed}\n");
  opponent_offered_draw = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(AnswerDrawOffer(500), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Without an offer nothing is decided.
  testing::internal::CaptureStdout();
  // Relies on the refusal above having cleared the offer. With one pending, a score this low would
  // be accepted.
  EXPECT_EQ(AnswerDrawOffer(-1000), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The verdict depends on the side to move: without a legal move it is mate if that side is in
// check and stalemate if not. The last row is the first position with black to move; black has
// moves, so the game goes on.
TEST_F(GameResultsTest, MateAndStalemateComeFromThePosition) {
  struct Case {
    const char* fen;
    int protocol;
    int over;
    const char* printed;
    const char* result;
  } const cases[] = {
      {"4k3/8/8/8/8/8/5PPP/r5K1 w - -", 0, 1, "0-1 {Black mates}\n", "0-1"},
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", 1, 1, "1-0 {White mates}\n", "1-0"},
      {"7k/5Q2/8/8/8/8/8/6K1 b - -", 0, 1, "stalemate\n", "*"},
      {"7k/5Q2/8/8/8/8/8/6K1 b - -", 1, 1, "1/2-1/2 {stalemate}\n", "*"},
      // A search stopped before its first move is neither.
      {kStart, 0, 0, "", "*"},
      {"4k3/8/8/8/8/8/5PPP/r5K1 b - -", 0, 0, "", "*"},
  };
  for (const Case& c : cases) {
    Start(c.fen);
    // The tag and game_over keep their values between rows, so both are reset before each one.
    SetResultTag("*");
    game_over = 0;
    Protocol(c.protocol);
    testing::internal::CaptureStdout();
    EXPECT_EQ(AnnounceGameEndWithoutMove(), c.over) << c.fen;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.fen;
    EXPECT_EQ(game_over, c.over);
    EXPECT_STREQ(pgn_tag_text[kTagResult], c.result);
  }
}

}  // namespace
