#include "interface/game_loop.h"

#include <cstdio>
#include <cstring>

#include "book/learning.h"
#include "interface/alerts.h"
#include "position/board_diagram.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "interface/engine_state.h"
#include "base/format.h"
#include "interface/game_history.h"
#include "interface/game_results.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/opponent_settings.h"
#include "interface/ponder.h"
#include "interface/protocol.h"
#include "interface/resign_draw.h"
#include "interface/search_input.h"
#include "interface/startup.h"
#include "interface/thinking_output.h"
#include "base/wall_clock.h"
#include "position/fen.h"
#include "position/legality.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "search/search.h"
#include "search/search_block.h"
#include "search/threads.h"
#include "search/time_control.h"

namespace {

constexpr int kMateInOne = 32766;
constexpr int kShortestMateShown = 32765;
constexpr int kLongestMateShown = 32469;
// A search that ran longer than this (3 s) leaves the board in the log.
constexpr int kBoardInLogTime = 300;

const char* SideName(int side) { return side == kWhite ? "White" : "Black"; }

// Writes the move's text into its slot; a move number below 1 (set so by
// a command) has no slot, and nothing is written.
void RecordMove(const char* text) {
  if (game_move_number < 1) return;
  WriteGameHistorySlot(GameHistorySlotIndex(game_move_number, side_to_move), text);
}

void PassTurnToTheOtherSide() {
  side_to_move ^= 1;
  if (side_to_move == kWhite) game_move_number++;
  game_has_moves = 1;
}

// What the turns pass on to each other: the loop's score.
struct TurnState {
  int score = 0;
};

// Reads lines until one is the opponent's move (returned) or asks the
// program to think (0). ponder_result is updated as the lines come in.
MoveWord ReadUntilMoveOrThink(TurnState& turn, int& ponder_result) {
  SearchBlock* root = search_blocks[0];
  for (;;) {
    if (pending_ping) AnswerPendingPings();
    position_snapshot = root->position;

    // Here the loop ponders on the predicted reply, unless the last ponder
    // search already ended, and never before white's first move; the
    // result decides what comes next.
    bool line_ready = false;
    if (ponder_result != kPonderSearchEnded && !(game_move_number == 1 && side_to_move == kWhite))
      ponder_result = PonderOnPredictedMove(side_to_move);
    if (ponder_result == kPonderBecameRealSearch) {
      turn.score = completed_score;
      return ponder_move;
    }
    if (ponder_result == kPonderHitLineWaits) return ponder_move;
    if (ponder_result == kPonderLineWaits) line_ready = true;
    if (ponder_result == kPonderSearchEnded) turn.score = ponder_score;

    // A line that stopped the ponder search keeps what it was when the
    // search took it: the user's own or not.
    int line_is_users = line_ready ? pending_line_from_user : 0;
    if (!line_ready) {
      if (!protocol_mode) {
        std::printf("%s(%d): ", SideName(side_to_move), game_move_number);
        std::fflush(stdout);
      }
      const int source_was_users = CommandSourceIsUsers();
      if (TakeBufferedLine(1, input_line) < 0) {
        // Only the end of standard input ends the program; a command
        // file's end returns reading to standard input.
        if (!input_end_was_stdin) continue;
        std::strcpy(input_line, "end");
        ExecuteCommand(root);
        ExitAfterStoppingThreads(0);
      }
      line_is_users = source_was_users && CommandSourceIsUsers();
      if (message_log) {
        std::fprintf(message_log, "%s(%d): %s\n", SideName(side_to_move), game_move_number, input_line);
        std::fflush(message_log);
      }
    }

    move_entry_time = WallClockCentiseconds();
    input_line_from_user = line_is_users;
    const int result = ExecuteCommand(root);
    if (result == kNotACommand) {
      word_count = SplitIntoWords(input_line, command_words, " \t;");
      const MoveWord move = word_count > 0 ? ParseMoveText(root, command_words[0], 0, side_to_move, 0, 0) : 0;
      if (move) {
        previous_variation.line_moves[1] = 0;
        return move;
      }
      if (ponder_result != kPonderSearchEnded) ponder_result = kNoPonderSearch;
    } else if (result == kCommandDone || result == kCommandNeedsIdle) {
      pending_input_state = kNoPendingInput;
      if (ponder_result != kPonderSearchEnded) ponder_result = kNoPonderSearch;
    } else if (result == kCommandStopSearch) {
      pending_input_state = kNoPendingInput;
      ponder_result = kNoPonderSearch;
    } else {
      pending_input_state = kNoPendingInput;
      root->ply_status[1] = root->ply_status[0];
      ponder_result = kNoPonderSearch;
      return 0;
    }
  }
}

void PlayOpponentMove(MoveWord move) {
  SearchBlock* root = search_blocks[0];
  RecordMove(MoveToSAN(root, move, 0, side_to_move));
  PlayMoveAtRoot(root, move, side_to_move);
  opponent_move_time = move_entry_time - wait_started_at;
  if (!force_mode) EmitMessage(kShowTime, "              time used: %s\n", FormatTimeFixed(u32(opponent_move_time)));
  DeductMoveTime(opponent_move_time, side_to_move);
  PassTurnToTheOtherSide();
  prior_opponent_reply = move;
}

// The program's move m with the search's score; false when the program
// resigned instead.
bool PlayOwnMove(TurnState& turn, MoveWord m, bool answered_by_ponder_search) {
  SearchBlock* root = search_blocks[0];
  const int score = turn.score;
  if (score >= kLongestMateShown && score <= kShortestMateShown) {
    const int moves = (kMateBase - score) / 2;
    EmitMessage(kShowGeneral, "\nmate in %d moves.\n\n", moves);
    AnnounceSearchResult(kAnnounceMate, side_to_move, 0, 0, moves, root->node_count, 0, " ");
  } else if (score >= -kShortestMateShown - 1 && score <= -kLongestMateShown) {
    EmitMessage(kShowGeneral, "\nmated in %d moves.\n\n", (score + kMateBase) / 2);
    AnnounceSearchResult(kAnnounceMate, side_to_move, 0, 0, (-kMateBase - score) / 2, root->node_count, 0, " ");
  }

  root->ply_status[kScratchPly] = root->ply_status[0];
  if (WeighResignationAndDrawOffer(root, score) == kResigned) return false;

  char san[kMoveTextSize];
  std::snprintf(san, sizeof san, "%s", MoveToSAN(root, m, 0, side_to_move));
  Speak(san);
  if (!protocol_mode) RingAlarmBell();
  EmitMessage(kShowGeneral, "%s(%d): %s\n", SideName(side_to_move), game_move_number, san);
  if (protocol_mode) {
    std::printf("move %s\n", san);
    std::fflush(stdout);
  }
  if (score == kMateInOne) AnnounceMateResult(side_to_move);

  // With the reply predicted, only the time after it arrived is the
  // program's: a ponder search that had already ended cost nothing.
  own_move_time = answered_by_ponder_search ? WallClockCentiseconds() - move_entry_time
                                            : search_ended_at - turn_started_at;
  if (own_move_time < 0) own_move_time = 0;
  EmitMessage(kShowTime, "              time used: %s\n", FormatTimeFixed(u32(own_move_time)));
  DeductMoveTime(own_move_time, side_to_move);
  RecordMove(san);
  final_search_score = score;

  if (kibitz_level != 0) {
    if (best_change_depth != 0)
      AnnounceSearchResult(kAnnounceSummary, side_to_move, best_change_depth, pv_change_time - search_started_at,
                           score, root->node_count, root->tb_hit_count, announce_text);
    else
      AnnounceSearchResult(kAnnounceBook, side_to_move, 0, 0, 0, 0, 0, announce_text);
  }

  PlayMoveAtRoot(root, m, side_to_move);
  PassTurnToTheOtherSide();
  turn.score = ClaimDrawsAfterMove(1, turn.score);
  if (target_time > kBoardInLogTime && message_log) PrintBoardDiagram(message_log, root->position);
  ShiftVariationForPonder();
  return true;
}

// The program's search, or the ponder search that already answered the
// position. Returns false when a line that stopped the search waits.
// Runs the line that stopped a search, on an idle engine, with the rights
// of whoever sent it. True when it was "new": the new game is marked before
// the search stops, and starting that game clears the mark, so it is read
// first.
bool RunLineThatStoppedTheSearch(SearchBlock* root) {
  search_active = 0;
  pending_input_state = kNoPendingInput;
  const bool new_game = new_game_pending;
  input_line_from_user = pending_line_from_user;
  ExecuteCommand(root);
  return new_game;
}

bool SearchOwnMove(TurnState& turn, int ponder_result, MoveWord opponent_move, bool& answered_by_ponder_search) {
  SearchBlock* root = search_blocks[0];
  answered_by_ponder_search = false;
  program_colour = side_to_move;
  // The interface's clocks, given before its move, are filed now that the
  // program's colour is certain (a ponder search that answered the move
  // starts no search that would file them).
  ApplyProtocolClocks(program_colour);
  if (ponder_result == kPonderSearchEnded && opponent_move &&
      (opponent_move & kMoveBits) == (ponder_move & kMoveBits)) {
    if (!last_turn_from_book) predicted_count++;
    ponder_move = 0;
    search_active = 1;
    answered_by_ponder_search = true;
    return true;
  }
  if (ponder_result == kPonderBecameRealSearch) {
    ponder_move = 0;
    search_active = 1;
    return true;
  }
  ponder_move = 0;
  for (;;) {
    search_active = 1;
    std::snprintf(announce_text, kAnnounceTextSize, "n/a");
    previous_variation.found_at_depth = 0;
    previous_variation.pathl = 0;
    position_snapshot = root->position;
    // A reply that stopped a ponder search left its mark here; only a line
    // that stops this search may count below.
    pending_input_state = kNoPendingInput;
    root->ply_status[1] = root->ply_status[0];
    turn.score = IterativeDeepening(side_to_move, 1, 0);
    if (pending_input_state != kLineWaitsInInputLine) return true;
    // A command that needs the search stopped came during it: the search's
    // move is dropped and the command runs now, on an idle engine. Unless
    // it took the move from the program ("force", a new game, the game's
    // end), the program is still to move and searches again.
    const bool new_game = RunLineThatStoppedTheSearch(root);
    if (new_game || force_mode || game_over || side_to_move != program_colour) return false;
  }
}

void RecordBookProgress() {
  if (last_turn_from_book) {
    predicted_count++;
    moves_since_book = 0;
    if (ponder_move)
      std::snprintf(book_moves_text, sizeof book_moves_text, "%s",
                    MoveToSAN(search_blocks[0], ponder_move, 0, side_to_move));
  } else {
    moves_since_book++;
  }
}

void PlayOneTurn(TurnState& turn) {
  SearchBlock* root = search_blocks[0];
  if (new_game_pending) StartFreshGame(0);
  wait_started_at = WallClockCentiseconds();
  pending_input_state = kNoPendingInput;
  position_snapshot = root->position;
  if (protocol_mode && !features_sent) {
    EmitMessage(kShowGeneral, "feature done=1\n");
    features_sent = 1;
  }

  int ponder_result = kNoPonderSearch;
  const MoveWord opponent_move = ReadUntilMoveOrThink(turn, ponder_result);
  if (opponent_move) {
    PlayOpponentMove(opponent_move);
    turn.score = ClaimDrawsAfterMove(0, turn.score);
  }
  CheckPositionConsistency(root, 0, opponent_move, "Main(1)");
  if (ponder_result == kPonderHitLineWaits) {
    // The line came after the predicted reply and stopped the search the
    // reply had made the program's own: it runs now, after the reply, and
    // the program then searches afresh unless the line took its turn.
    ponder_result = kNoPonderSearch;
    if (RunLineThatStoppedTheSearch(root)) return;
  }
  // Once the game is over (mate, stalemate, a resignation or an agreed
  // draw) the program makes no more moves of its own.
  if (force_mode || game_over) return;

  bool answered_by_ponder_search = false;
  if (!SearchOwnMove(turn, ponder_result, opponent_move, answered_by_ponder_search)) return;
  if (AnswerDrawOffer(turn.score)) {
    search_active = 0;
    return;
  }

  previous_variation = root->ply_path[0];
  prior_search_score = turn.score;
  if (IsMateScore(turn.score)) mate_score_seen = turn.score;
  search_active = 0;

  if (previous_variation.pathl == 0) {
    if (!AnnounceGameEndWithoutMove()) {
      // The search stopped before it looked at a single move: the root
      // list's first move is still a legal move to play.
      const MoveWord first = root_candidate_count > 0 ? MoveWord(root_candidates[0].move) : 0;
      if (first && IsMoveLegal(root, 0, side_to_move, first)) {
        previous_variation.line_moves[1] = i32(first);
        previous_variation.pathl = 1;
        previous_variation.found_at_depth = 0;
      }
    }
  }
  const bool moved = previous_variation.pathl > 0;
  if (moved && !PlayOwnMove(turn, MoveWord(previous_variation.line_moves[1]), answered_by_ponder_search)) return;
  // The result line of a stalemate, once: in protocol mode a program left
  // without a move has sent it already.
  if ((moved || !protocol_mode) && GameEndStatus(side_to_move) == 1) {
    EmitMessage(kAlwaysShow, "1/2-1/2 {stalemate}\n");
    game_over = 1;
  }

  RecordBookProgress();
  CheckPositionConsistency(root, 0, MoveWord(previous_variation.line_moves[1]), "Main(2)");
  // Learning samples the first searches after the book; a book move joins
  // the game's book line.
  if (learning_enabled && moves_since_book != 0 && game_result_value == 0)
    LearnBook(prior_search_score, previous_variation.found_at_depth + 2);
  RecordBookLineEntry();
  if (tournament_play == 1) {
    std::snprintf(input_line, kInputLineSize, "clock");
    ExecuteCommand(root);
    EmitMessage(kShowGeneral, "if clocks are wrong, use 'clock' command to adjust them\n");
  }
}

}  // namespace

void ShiftVariationForPonder() {
  VariationRecord& line = previous_variation;
  if (line.pathl > 1 && IsMoveLegal(search_blocks[0], 0, side_to_move, MoveWord(line.line_moves[2]))) {
    ponder_move = MoveWord(line.line_moves[2]);
    const int pathl = line.pathl;
    for (int i = 1; i <= pathl - 2; i++) line.line_moves[i] = line.line_moves[i + 2];
    const int shifted = pathl > 2 ? pathl - 2 : 0;
    int depth = line.found_at_depth - 2;
    if (depth > shifted || depth < 2) depth = shifted;
    line.pathl = u8(shifted);
    line.found_at_depth = u8(shifted == 0 ? 0 : depth);
  } else {
    line.pathl = 0;
    line.found_at_depth = 0;
    ponder_move = 0;
  }
}

[[noreturn]] void RunGameLoop(int last_score) {
  TurnState turn;
  turn.score = last_score;
  for (;;) PlayOneTurn(turn);
}
