#include "interface/search_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/command.h"
#include "interface/engine_state.h"
#include "base/format.h"
#include "interface/game_history.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/thinking_output.h"
#include "base/wall_clock.h"
#include "base/number_argument.h"
#include "position/move_text.h"
#include "search/search_block.h"

int pending_input_state;
int pending_line_from_user;
int predicted_reply_arrived;

namespace {

// The protocol's "." answer: elapsed time, nodes, depth, and how many root
// moves are still to be searched out of how many.
void PrintProtocolStatus(SearchBlock* root, int now) {
  int moves_left = 0;
  for (int i = 0; i < root_candidate_count; i++)
    if (!(root_candidates[i].search_flags & kRootReducible)) moves_left++;
  std::printf("stat01: %d ", now - search_started_at);
  std::printf("%llu ", (unsigned long long)root->node_count);
  std::printf("%d ", current_iteration);
  std::printf("%d %d\n", moves_left, root_candidate_count);
  std::fflush(stdout);
}

void StopForPendingLine(int line_is_users) {
  stop_requested = 1;
  pending_input_state = kLineWaitsInInputLine;
  pending_line_from_user = line_is_users;
}

}  // namespace

void HandleInputWhileSearching(int ply) {
  // The short search that picks a ponder move yields to any input at once.
  if (ponder_pick_active) {
    stop_requested = 1;
    return;
  }
  // The line that stopped the search must reach its caller: the nodes the
  // search still visits on its way out take no further line over it.
  if (pending_input_state == kLineWaitsInInputLine) return;
  SearchBlock* root = search_blocks[0];
  for (;;) {
    // A command file's last line may arrive after its end has already put
    // standard input back as the source: the line is the user's own only
    // when the source was the user's both before and after the take.
    const int source_was_users = CommandSourceIsUsers();
    const int got = TakeBufferedLine(0, input_line);
    if (got < 0 && input_end_was_stdin && ponder_active) {
      // No line will ever stop a ponder or analysis search now: stop it, so
      // that its caller meets the end of input and the program ends.
      stop_requested = 1;
      break;
    }
    if (got != 1) break;
    const int line_is_users = source_was_users && CommandSourceIsUsers();
    word_count = SplitIntoWords(input_line, command_words, " \t;");
    if (word_count == 0) {
      EmitMessage(kShowGeneral, "ok.\n");
      break;
    }
    if (!std::strcmp(command_words[0], ".")) {
      const int now = WallClockCentiseconds();
      pv_change_time = now;
      if (protocol_mode) {
        PrintProtocolStatus(root, now);
        break;
      }
      std::printf("time:%s ", FormatTimeFixed(u32(now - search_started_at)));
      std::printf("nodes:%llu\n", (unsigned long long)root->node_count);
      std::fflush(stdout);
      DisplaySearchProgress(root, 1, 0, ply);
      continue;
    }

    if (side_to_move == kWhite)
      EmitMessage(kShowGeneral, "White(%d): %s\n", game_move_number, input_line);
    else
      EmitMessage(kShowGeneral, "Black(%d): %s\n", game_move_number - 1, input_line);

    if (!std::strcmp(command_words[0], "mn")) {
      if (word_count == 2) {
        // Move numbers start at 1; a lower one would give no game-history
        // slot to the moves that follow.
        const long long number = ReadNumber(command_words[1]);
        if (number >= 1 && number <= 1000000000) {
          RenumberGame(int(number));
          EmitMessage(kShowGeneral, "move number set to %d\n", game_move_number);
        } else {
          std::printf("usage:  mn <number>\n");
        }
      }
      continue;
    }
    if (!std::strcmp(command_words[0], "?")) {
      // Move now: only the program's own search has a move to play.
      if (search_active) {
        stopped_on_time = 1;
        stop_requested = 1;
      }
      continue;
    }

    // With black to move, commands see the move number one lower, the
    // number the echo above shows.
    const bool shift_move_number = !analysis_loop_active && side_to_move == kBlack;
    if (shift_move_number) game_move_number--;
    input_line_from_user = line_is_users;
    const int result = ExecuteCommand(root);
    if (shift_move_number) game_move_number++;

    if (result == kCommandNeedsIdle && search_active) {
      EmitMessage(kShowGeneral, "command not legal now.\n");
      continue;
    }
    if (result == kCommandStopSearch || result == kCommandNeedsIdle) {
      StopForPendingLine(line_is_users);
      break;
    }
    if (result == kCommandDone) continue;
    if (analysis_loop_active) {
      // The analysis loop plays the move or runs the line itself.
      StopForPendingLine(line_is_users);
      break;
    }
    if (result == kCommandThink) continue;
    if (!ponder_active) {
      EmitMessage(kAlwaysShow, "unrecognized/illegal command: %s\n", command_words[0]);
      continue;
    }

    // Pondering: the line may be the opponent's reply.
    word_count = SplitIntoWords(input_line, command_words, " \t;");
    const MoveWord reply = ParseMoveText(root, command_words[0], 0, root_side ^ 1, 1, 1);
    if (reply) {
      if ((reply & kMoveBits) == (ponder_move & kMoveBits)) {
        predicted_count++;
        pending_input_state = kPredictedMovePlayed;
        predicted_reply_arrived = 1;
        ponder_active = 0;
        search_active = 1;
        move_entry_time = turn_started_at = WallClockCentiseconds();
        EmitMessage(kShowGeneral, "predicted move made.\n");
        continue;
      }
      StopForPendingLine(line_is_users);
      break;
    }
    if (!std::strcmp(command_words[0], "go") || !std::strcmp(command_words[0], "move") ||
        !std::strcmp(command_words[0], "SP")) {
      stop_requested = 1;
      break;
    }
    EmitMessage(kAlwaysShow, "Illegal move: %s\n", command_words[0]);
  }
  if (message_log) std::fflush(message_log);
}
