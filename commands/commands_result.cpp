// Result commands: the result an interface reports, the opponent's
// resignation and draw offer, and the program's own resignation and draw
// settings.
#include <cstdio>
#include <cstring>

#include "book/learning.h"
#include "commands/command.h"
#include "commands/command_handlers.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "base/number_argument.h"
#include "interface/pgn_tags.h"
#include "interface/resign_draw_settings.h"

namespace {

// Results handed to book learning, from the program's point of view.
constexpr int kWonResult = 300;
constexpr int kLostResult = -300;
constexpr int kDrawnResult = 1;

// A resign threshold in pawns: from 325 pawns on only a mate score is low
// enough, so larger thresholds add nothing; the bound keeps 100 times the
// threshold within an int. The moves are counted searches, never many.
constexpr long long kHighestResignThreshold = 1000;
constexpr long long kMostResignMoves = 1000;

}  // namespace

int CommandResult(SearchBlock*) {
  // "1/2-1/2" is one word: split again without '/' as a separator.
  ResplitCommandLine(" \t;=");
  if (word_count < 2) return kCommandDone;
  const char* text = command_words[1];
  int value;
  if (!std::strcmp(text, "1-0"))
    value = program_colour == kWhite ? kWonResult : kLostResult;
  else if (!std::strcmp(text, "0-1"))
    value = program_colour == kBlack ? kWonResult : kLostResult;
  else if (!std::strcmp(text, "1/2-1/2"))
    value = kDrawnResult;
  else
    return kCommandDone;   // "*" or an unknown word: nothing to learn from
  SetResultTag(text);
  SetGameEndValue(value);
  WriteBookLearning();
  return kCommandDone;
}

int CommandResign(SearchBlock*) {
  if (word_count < 2) {
    if (program_colour == kWhite) {
      EmitMessage(kAlwaysShow, "result 1-0\n");
      SetResultTag("1-0");
    } else {
      EmitMessage(kAlwaysShow, "result 0-1\n");
      SetResultTag("0-1");
    }
    SetGameEndValue(kWonResult);
    WriteBookLearning();
    return kCommandDone;
  }
  long long threshold = 0, moves = resign_moves;
  if (!ReadNumberInRange(command_words[1], 0, kHighestResignThreshold, "resign threshold", &threshold))
    return kCommandDone;
  if (word_count > 2 && !ReadNumberInRange(command_words[2], 0, kMostResignMoves, "resign moves", &moves))
    return kCommandDone;
  resign_threshold = int(threshold);
  resign_moves = int(moves);
  if (resign_threshold)
    EmitMessage(kShowGeneral, "resign after %d consecutive moves with score < %d.\n", resign_moves, -resign_threshold);
  else
    EmitMessage(kShowGeneral, "disabled resignations.\n");
  return kCommandDone;
}

int CommandDraw(SearchBlock*) {
  if (word_count < 2) {
    opponent_offered_draw = 1;
    if (program_offered_draw) {
      EmitMessage(kAlwaysShow, "1/2-1/2 {Draw agreed}\n");
      SetResultTag("1/2-1/2");
    }
    return kCommandDone;
  }
  const char* word = command_words[1];
  if (!std::strcmp(word, "accept")) {
    draw_accept_enabled = 1;
    EmitMessage(kShowGeneral, "accept draw offers\n");
  } else if (!std::strcmp(word, "decline")) {
    draw_accept_enabled = 0;
    EmitMessage(kShowGeneral, "decline draw offers\n");
  } else if (!std::strcmp(word, "offer")) {
    draw_offer_enabled = 1;
    EmitMessage(kShowGeneral, "offer draws\n");
  } else if (!std::strcmp(word, "nooffer")) {
    draw_offer_enabled = 0;
    EmitMessage(kShowGeneral, "do not offer draws\n");
  } else {
    EmitMessage(kShowGeneral, "usage: draw accept|decline|offer|nooffer\n");
  }
  return kCommandDone;
}
