/*
 * Checks how typed lines are treated while the program thinks, without running a search. A test
 * sets the global flags that say which kind of search is on, queues lines with Pending and calls
 * Handle once or more. It then looks at the printed text, at stop_requested and
 * pending_input_state, and at the line NextWaiting still finds. The flags and the input buffer are
 * global, so SetUp and TearDown reset them around each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "interface/engine_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/search_input.h"
#include "position/move_text.h"
#include "tests/fen_fixture.h"

namespace {

// Lines waiting in the input buffer while a search runs, fed through a pipe
// standing in for the command source.
class SearchInputTest : public FenFixture {
 protected:
  void SetUp() override {
    FenFixture::SetUp();
    Load(kStartFen);
    // With no mode set, a test turns on just the flags of the mode it checks.
    search_active = ponder_active = ponder_pick_active = analysis_loop_active = 0;
    protocol_mode = 0;
    stop_requested = 0;
    stopped_on_time = 0;
    pending_input_state = kNoPendingInput;
    game_move_number = 1;
    verbosity_mask = kDefaultVerbosity;
  }
  void TearDown() override {
    // Lines a test left unread, and its pipe as their source, must not reach the next test.
    ClearInputBuffer();
    SetCommandSource(stdin);
    search_active = ponder_active = ponder_pick_active = analysis_loop_active = 0;
    stop_requested = 0;
    stopped_on_time = 0;
    FenFixture::TearDown();
  }

  // Puts the lines into the input buffer as if they had been typed.
  void Pending(const std::string& lines) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Taking the primer line makes the input code read the pipe, which brings the lines behind it
    // into the buffer before the handler runs.
    const std::string bytes = "primer\n" + lines;
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
    // With the writing end closed, the reader meets the end of input after the last line instead
    // of waiting for more.
    close(fds[1]);
    SetCommandSource(fdopen(fds[0], "r"));
    char primer[kInputBufferSize];
    ASSERT_EQ(TakeBufferedLine(1, primer), 1);
    ASSERT_STREQ(primer, "primer");
  }

  // Runs the handler and returns what it printed.
  std::string Handle() {
    testing::internal::CaptureStdout();
    HandleInputWhileSearching(3);
    return testing::internal::GetCapturedStdout();
  }

  // The next line still waiting, "" when none.
  static std::string NextWaiting() {
    char line[kInputBufferSize];
    // A waiting blank line gives "" as well, so this cannot tell one from an empty buffer.
    return TakeBufferedLine(0, line) == 1 ? line : "";
  }
};

TEST_F(SearchInputTest, OwnSearchRefusesIdleCommandsAndGoesOn) {
  search_active = 1;
  // One call works through all three lines: a refused or unknown command neither stops the search
  // nor ends the reading.
  Pending("undo\nxyzzy\nperft 2\n");
  const std::string out = Handle();
  EXPECT_NE(out.find("White(1): undo\ncommand not legal now.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("unrecognized/illegal command: xyzzy\n"), std::string::npos) << out;
  EXPECT_NE(out.find("White(1): perft 2\ncommand not legal now.\n"), std::string::npos) << out;
  EXPECT_EQ(stop_requested.load(), 0);
  EXPECT_EQ(pending_input_state, kNoPendingInput);
  EXPECT_EQ(NextWaiting(), "");
}

TEST_F(SearchInputTest, PonderingStopsForAnIdleCommandAndKeepsTheRest) {
  ponder_active = 1;
  Pending("perft 2\nmn 7\n");
  Handle();
  EXPECT_EQ(stop_requested.load(), 1);
  EXPECT_EQ(pending_input_state, kLineWaitsInInputLine);
  EXPECT_STREQ(input_line, "perft 2");
  // The number is still 1 because "mn 7" was not carried out; it stays in the buffer behind the
  // line that stopped the pondering.
  EXPECT_EQ(game_move_number, 1);
  EXPECT_EQ(NextWaiting(), "mn 7");
}

TEST_F(SearchInputTest, LineThatStoppedTheSearchIsNotOverwritten) {
  // The search may poll again on its way out; what came after the
  // stopping line waits for the game loop.
  search_active = 1;
  Pending("new\nsd 5\n");
  Handle();
  EXPECT_EQ(pending_input_state, kLineWaitsInInputLine);
  // The second call prints nothing and takes no line, since "new" still occupies input_line.
  EXPECT_EQ(Handle(), "");
  EXPECT_STREQ(input_line, "new");
  EXPECT_EQ(NextWaiting(), "sd 5");
  // SetUp does not clear this flag itself, so it is cleared here.
  new_game_pending = 0;
}

TEST_F(SearchInputTest, MoveNowStopsOnlyTheProgramsOwnSearch) {
  ponder_active = 1;
  Pending("?\n");
  Handle();
  EXPECT_EQ(stop_requested.load(), 0);
  ponder_active = 0;

  search_active = 1;
  Pending("?\n");
  Handle();
  EXPECT_EQ(stop_requested.load(), 1);
  // The stop is marked like one caused by the clock, besides the request to stop.
  EXPECT_EQ(stopped_on_time.load(), 1);
}

TEST_F(SearchInputTest, MoveNumberBlankLineAndEcho) {
  search_active = 1;
  side_to_move = kBlack;
  // With black to move the echo shows one less than this number, so 5 appears as "Black(4)". The
  // "ok." in the output answers the blank line.
  game_move_number = 5;
  Pending("mn 12\n\nmn 3\n");
  const std::string out = Handle();
  EXPECT_EQ(out, "Black(4): mn 12\nmove number set to 12\nok.\n");
  EXPECT_EQ(game_move_number, 12);
  EXPECT_EQ(NextWaiting(), "mn 3");  // the blank line ended the handling
}

TEST_F(SearchInputTest, MoveNumberBelowOneIsRefused) {
  search_active = 1;
  game_move_number = 5;
  // The three refused lines leave the number at 5, as the later echoes show, and reading goes on
  // to "mn 1", the lowest number accepted.
  Pending("mn 0\nmn -3\nmn x\nmn 1\n");
  const std::string out = Handle();
  EXPECT_EQ(out, "White(5): mn 0\nusage:  mn <number>\nWhite(5): mn -3\nusage:  mn <number>\n"
                 "White(5): mn x\nusage:  mn <number>\nWhite(5): mn 1\nmove number set to 1\n");
  EXPECT_EQ(game_move_number, 1);
}

TEST_F(SearchInputTest, ProtocolStatusAnswersOnceAndStopsReading) {
  search_active = 1;
  protocol_mode = 1;
  // These values reappear at the end of the status line: 9 is the iteration, 4242 the node count
  // and the final 3 the number of root candidates.
  current_iteration = 9;
  block->node_count = 4242;
  root_candidate_count = 3;
  root_candidates[0].search_flags = 0;
  root_candidates[1].search_flags = kRootReducible;
  root_candidates[2].search_flags = kRootFailHigh1;
  Pending(".\nmn 9\n");
  const std::string out = Handle();
  protocol_mode = 0;
  root_candidate_count = 0;
  EXPECT_NE(out.find(" 4242 9 2 3\n"), std::string::npos) << out;
  // The output begins with the status itself, so the "." was not echoed with a side and move
  // number as other commands are.
  EXPECT_EQ(out.rfind("stat01: ", 0), 0u) << out;
  EXPECT_EQ(NextWaiting(), "mn 9");
}

TEST_F(SearchInputTest, AnalysisStopsForAMoveOrAThinkCommand) {
  analysis_loop_active = 1;
  // Analysis has the ponder flag set too, yet a move typed here is kept for the game loop and not
  // compared with a prediction.
  ponder_active = 1;
  Pending("e4\n");
  Handle();
  EXPECT_EQ(stop_requested.load(), 1);
  EXPECT_EQ(pending_input_state, kLineWaitsInInputLine);
  EXPECT_STREQ(input_line, "e4");
}

TEST_F(SearchInputTest, PonderReplyMatchesThePredictionOrStops) {
  // Pondering with white as the program: black's replies are the list.
  root_side = kWhite;
  ponder_active = 1;
  char e5[] = "e5", c5[] = "c5";
  const MoveWord move_e5 = ParseMoveText(block, e5, 0, kBlack, 1, 0);
  const MoveWord move_c5 = ParseMoveText(block, c5, 0, kBlack, 1, 0);
  ASSERT_NE(move_e5, 0u);
  ASSERT_NE(move_c5, 0u);
  // Both replies count as legal, but only e5 equals ponder_move. That gives three cases below: the
  // predicted move, another legal move, and a move outside the list.
  move_text_scratch[0] = move_e5;
  move_text_scratch[1] = move_c5;
  ponder_reply_count = 2;
  ponder_move = move_e5;
  predicted_count = 0;

  // The match turns pondering into the program's own search within this one call, so "Qh5" is
  // already judged under the new mode.
  Pending("e5\nQh5\n");
  std::string out = Handle();
  EXPECT_NE(out.find("predicted move made.\n"), std::string::npos) << out;
  EXPECT_EQ(pending_input_state, kPredictedMovePlayed);
  EXPECT_EQ(predicted_count, 1);
  EXPECT_EQ(search_active, 1);
  EXPECT_EQ(ponder_active, 0);
  // Now the real search: a word that is no command is reported.
  EXPECT_NE(out.find("unrecognized/illegal command: Qh5\n"), std::string::npos) << out;

  // Back to pondering by hand, because the match switched both flags. The legal but unpredicted c5
  // then stops the search and waits in input_line.
  search_active = 0;
  ponder_active = 1;
  pending_input_state = kNoPendingInput;
  Pending("c5\n");
  Handle();
  EXPECT_EQ(stop_requested.load(), 1);
  EXPECT_EQ(pending_input_state, kLineWaitsInInputLine);

  // Both must be cleared: a line still marked as waiting would keep the handler from reading, and
  // an old stop request would hide whether "go" made one.
  stop_requested = 0;
  pending_input_state = kNoPendingInput;
  Pending("Ke7\ngo\n");
  out = Handle();
  EXPECT_NE(out.find("Illegal move: Ke7\n"), std::string::npos) << out;
  EXPECT_EQ(stop_requested.load(), 1);  // "go" ends pondering
  ponder_reply_count = 0;
  ponder_move = 0;
}

TEST_F(SearchInputTest, PickingAPonderMoveStopsWithoutReading) {
  ponder_pick_active = 1;
  Pending("mn 4\n");
  Handle();
  EXPECT_EQ(stop_requested.load(), 1);
  EXPECT_EQ(NextWaiting(), "mn 4");
}

TEST_F(SearchInputTest, ShellEscapeFromAFileTheProgramOpenedIsRefused) {
  char path[] = "/tmp/tamrik_search_escape_XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  search_active = 1;
  Pending("!rm -f " + std::string(path) + "\n");  // the pipe is not the user's
  const std::string out = Handle();
  EXPECT_NE(out.find("ERROR.  \"!\""), std::string::npos) << out;
  // The file still being there shows that the command was not run, which the message alone would
  // not prove.
  EXPECT_EQ(access(path, F_OK), 0);
  std::remove(path);
}

}  // namespace
