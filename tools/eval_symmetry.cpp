/*
 * Scores each position of a file in four forms and prints those whose scores are not all equal.
 * The mirrored forms come from running the "flop" and "flip" commands on the first search block,
 * so each form builds on the one before and the order of the calls matters. Commands travel
 * through the shared input_line.
 */
#include "tools/eval_symmetry.h"

#include <cstdio>
#include <cstring>

#include "evaluation/evaluate.h"
#include "evaluation/king_safety.h"
#include "position/board_diagram.h"
#include "commands/command.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "position/fen.h"
#include "search/search_block.h"

namespace {

// The line's own split: the commands run in between reuse command_words.
char word_storage[kMaxCommandWords][kCommandWordSize];
// Points into word_storage; the pointers must be set before the first line is split.
char* line_words[kMaxCommandWords];

// Uses the same wide bounds for each form, so the four scores are computed on equal terms.
int Score(SearchBlock* block) {
  UpdateTrojanCheck(block);
  // A fresh pawn evaluation each time, never the copy of the last form.
  block->pawn_entry_copy.key = 0;
  return ComputeStaticScore(block, 0, side_to_move, -99999, 99999);
}

int ScoreAfter(SearchBlock* block, const char* command) {
  std::snprintf(input_line, kInputLineSize, "%s", command);
  ExecuteCommand(block);
  return Score(block);
}

}  // namespace

void CheckScoreSymmetry(const char* file_name) {
  FILE* file = std::fopen(file_name, "r");
  if (!file) {
    std::printf("file %s does not exist.\n", file_name);
    std::fflush(stdout);
    return;
  }
  for (int i = 0; i < kMaxCommandWords; i++) line_words[i] = word_storage[i];
  SearchBlock* block = search_blocks[0];
  static char line[kInputLineSize];
  static char line_copy[kInputLineSize];
  while (std::fgets(line, sizeof line, file)) {
    if (char* newline = std::strchr(line, '\n')) *newline = 0;
    // A blank is one of the separators, so a carriage return does not stick to the last word.
    if (char* carriage = std::strchr(line, '\r')) *carriage = ' ';
    // Keeps the unsplit line for the report.
    std::memcpy(line_copy, line, sizeof line);
    const int count = SplitIntoWords(line, line_words, " ;");
    if (count == 0) continue;
    if (!std::strcmp(line_words[0], "end")) break;
    // "id" as the last word has no name after it and marks nothing.
    const char* id = nullptr;
    // Starts after the placement and side words and stops at the first "id" that has a name after
    // it.
    for (int i = 2; i + 1 < count && !id; i++)
      if (!std::strcmp(line_words[i], "id")) id = line_words[i + 1];

    LoadFenPosition(block, count, line_words, 0);
    for (int ply = 0; ply < 2; ply++)
      block->ply_status[ply].castle_rights[0] = block->ply_status[ply].castle_rights[1] = 0;

    root_side = side_to_move;
    // The forms are the original, flopped, flopped and flipped, and flipped alone, as the second
    // flop undoes the first. All four must give the same number, without a change of sign for the
    // reversed colours.
    const int score = Score(block);
    const int flopped = ScoreAfter(block, "flop");
    const int flipped = ScoreAfter(block, "flip");
    const int flopped_again = ScoreAfter(block, "flop");
    if (flopped == score && flipped == score && flopped_again == score) continue;

    // Only the flip is still in effect here, so one more restores the original position for the
    // diagram and for the side to move in the report.
    std::snprintf(input_line, kInputLineSize, "flip");
    ExecuteCommand(block);
    std::printf("FEN = %s\n", line_copy);
    PrintBoardDiagram(stdout, block->position);
    if (id) EmitMessage(kAlwaysShow, "id=%s  ", id);
    EmitMessage(kAlwaysShow, "wtm=%d  score=%d  %d (flop)  %d (flip)  %d (flop)\n", side_to_move, score, flopped,
                flipped, flopped_again);
  }
  std::fclose(file);
  SetCommandSource(stdin);
}
