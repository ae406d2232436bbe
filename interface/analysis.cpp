#include "interface/analysis.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/learning.h"
#include "interface/alerts.h"
#include "position/board_diagram.h"
#include "commands/command.h"
#include "interface/engine_state.h"
#include "interface/game_history.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/search_input.h"
#include "base/number_argument.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "search/search.h"
#include "search/search_block.h"
#include "search/time_control.h"

namespace {

const char* SideName(int side) { return side == kWhite ? "White" : "Black"; }

void Prompt() {
  if (protocol_mode) return;
  std::printf("analyze.%s(%d): ", SideName(side_to_move), game_move_number);
  std::fflush(stdout);
}

// Takes the next line to act on into input_line and command_words: the
// one that stopped the search, else a new one ("timeleft" lines are
// skipped). 0 at the end of input. line_is_users tells whether the user
// sent it (typed, or from a file the user named by "input").
int NextAnalysisLine(int& line_is_users) {
  if (pending_input_state != kNoPendingInput) {
    word_count = SplitIntoWords(input_line, command_words, " \t;");
    line_is_users = pending_line_from_user;
    return 1;
  }
  for (;;) {
    const int source_was_users = CommandSourceIsUsers();
    if (TakeBufferedLine(1, input_line) < 0) return 0;
    line_is_users = source_was_users && CommandSourceIsUsers();
    word_count = SplitIntoWords(input_line, command_words, " \t;");
    EmitMessage(kShowGeneral, "%s\n", input_line);
    if (!std::strstr(command_words[0], "timeleft")) return 1;
    Prompt();
  }
}

// Steps back count half-moves, never before the record's first move, and
// rebuilds the position from the game record.
void StepBack(SearchBlock* block, int count) {
  for (int i = 0; i < count; i++) {
    side_to_move ^= 1;
    if (side_to_move == kBlack) game_move_number--;
    if (game_move_number < record_first_move) {
      game_move_number = record_first_move;
      side_to_move = kWhite;
      break;
    }
  }
  std::snprintf(input_line, kInputLineSize, "reset %d", game_move_number);
  ExecuteCommand(block);
}

void PlayAnalysisMove(SearchBlock* block, MoveWord move) {
  char san[kMoveTextSize];
  std::snprintf(san, sizeof san, "%s", MoveToSAN(block, move, 0, side_to_move));
  WriteGameHistorySlot(GameHistorySlotIndex(game_move_number, side_to_move), san);
  EmitMessage(kShowGeneral, "%s(%d): ", SideName(side_to_move), game_move_number);
  EmitMessage(kShowGeneral, "%s\n", san);
  Speak(san);
  PlayMoveAtRoot(block, move, side_to_move);
  position_snapshot = block->position;
  mate_score_seen = 0;
  if (message_log) PrintBoardDiagram(message_log, block->position);
  side_to_move ^= 1;
  if (side_to_move == kWhite) game_move_number++;
}

}  // namespace

void RunAnalysisLoop() {
  SearchBlock* block = search_blocks[0];
  const int saved_swindle = draw_swindle_option;
  draw_swindle_option = 0;
  ponder_move = 0;
  analysis_loop_active = 1;
  if (!protocol_mode) verbosity_mask |= kShowTime | kShowChanges | kShowVariation;
  std::printf("Analyze Mode: type \"exit\" to terminate.\n");
  std::fflush(stdout);
  for (;;) {
    previous_variation.pathl = 0;
    previous_variation.found_at_depth = 0;
    pending_input_state = kNoPendingInput;
    ponder_active = 1;
    block->ply_status[1] = block->ply_status[0];
    IterativeDeepening(side_to_move, kSearchForMove, 0);
    ponder_active = 0;
    if (last_turn_from_book) moves_since_book = 0;
    Prompt();
    int line_is_users = 0;
    if (!NextAnalysisLine(line_is_users)) break;
    if (!std::strcmp(command_words[0], "exit")) break;
    // An empty line abbreviates every word; it must not take a move back.
    if (word_count > 0 && AbbreviationFits("back", command_words[0])) {
      // More half-moves than any game has simply go back to its start.
      const long long typed = word_count > 1 ? ReadNumber(command_words[1]) : 1;
      const int count = typed > 1000000 ? 1000000 : int(typed < 0 ? 0 : typed);
      if (count >= 1) StepBack(block, count);
      position_snapshot = block->position;
      continue;
    }
    input_line_from_user = line_is_users;
    if (ExecuteCommand(block) != kNotACommand) {
      position_snapshot = block->position;
      continue;
    }
    const MoveWord move = ParseMoveText(block, input_line, 0, side_to_move, 1, 0);
    if (move) {
      PlayAnalysisMove(block, move);
    } else {
      std::printf("illegal move: %s\n", input_line);
      std::fflush(stdout);
    }
  }
  std::printf("analyze complete.\n");
  std::fflush(stdout);
  analysis_loop_active = 0;
  ponder_active = 0;
  draw_swindle_option = saved_swindle;
}
