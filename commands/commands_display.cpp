// Commands that decide what the engine prints and show what is asked for:
// the display bits, move notation, line width, thinking-output threshold,
// the board, the book table switch, the hint, the check evasions, the
// alarm bell and spoken output.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book_select.h"
#include "interface/alerts.h"
#include "position/board_diagram.h"
#include "commands/command.h"
#include "commands/command_handlers.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "interface/ponder.h"
#include "interface/thinking_output.h"
#include "base/number_argument.h"
#include "position/attacks.h"
#include "position/move_text.h"
#include "position/movegen.h"
#include "search/search_block.h"

namespace {

// The words of "display", tested in this order: the first that the typed
// word fits wins ('no' is "notime", 'mo' "movenum").
struct DisplayWord {
  const char* word;
  int bit;
  bool set;
  const char* message;
};
constexpr DisplayWord kDisplayWords[] = {
    {"time", kShowTime, true, "display time for moves played in game.\n"},
    {"notime", kShowTime, false, "don't display time for moves played in game.\n"},
    {"changes", kShowChanges, true, "display PV each time it changes.\n"},
    {"nochanges", kShowChanges, false, "don't display PV each time it changes.\n"},
    {"variation", kShowVariation, true, "display PV at end of each iteration.\n"},
    {"novariation", kShowVariation, false, "don't display PV at end of each iteration.\n"},
    {"stats", kShowStats, true, "display statistics at end of each search.\n"},
    {"nostats", kShowStats, false, "don't display statistics at end of each search.\n"},
    {"extstats", kShowExtStats, true, "display extended statistics at end of each search.\n"},
    {"noextstats", kShowExtStats, false, "don't display extended statistics at end of each search.\n"},
    {"movenum", kShowMoveNumbers, true, "display move numbers in variations.\n"},
    {"nomovenum", kShowMoveNumbers, false, "don't display move numbers in variations.\n"},
    {"moves", kShowMoves, true, "display ply-1 moves as they are searched.\n"},
    {"nomoves", kShowMoves, false, "don't display ply-1 moves as they are searched.\n"},
    {"general", kShowGeneral, true, "display informational messages.\n"},
    {"nogeneral", kShowGeneral, false, "don't display informational messages.\n"},
    {"nodes", kShowNodes, true, "display ply-1 node counts after each iteration.\n"},
    {"nonodes", kShowNodes, false, "don't display ply-1 node counts after each iteration.\n"},
    {"ply1", kShowPly1, true, "display ply-1 moves/evaluations.\n"},
    {"noply1", kShowPly1, false, "don't display ply-1 moves/evaluations.\n"},
};

// What "display *" says of each bit that is set, lowest bit first.
constexpr const char* kDisplayBitLines[] = {
    "display time for moves",
    "display variation when it changes.",
    "display variation at end of iteration.",
    "display basic search stats.",
    "display extended search stats.",
    "display ply-1 moves as they are searched.",
    "display move numbers in variations.",
    "display general messages.",
    "display ply-1 node counts every iteration.",
    "display ply-1 moves and evaluations.",
};
constexpr int kDisplayWordMask = 0xfff;

void ShowSetDisplayBits() {
  for (int i = 0; i < int(sizeof kDisplayBitLines / sizeof kDisplayBitLines[0]); i++)
    if (verbosity_mask & (1 << i)) std::printf("%s\n", kDisplayBitLines[i]);
  std::fflush(stdout);
}

void ReportOutputForm() {
  if (output_long)
    EmitMessage(kShowGeneral, "output moves in long algebraic format\n");
  else
    EmitMessage(kShowGeneral, "output moves in short algebraic format\n");
}

void ReportSpeech() {
  EmitMessage(kAlwaysShow, speech_enabled ? "Audio output enabled\n" : "Audio output disabled\n");
}

}  // namespace

int CommandDisplay(SearchBlock* block) {
  if (word_count < 2) {
    // A running search moves pieces on the block: the copy taken at the
    // last stable point is the game's position then. When idle the block
    // is the game position, also when a command line or an rc file set it
    // up after that copy was taken.
    const bool searching = search_active || ponder_active;
    PrintBoardDiagram(stdout, searching || !block ? position_snapshot : block->position);
    std::fflush(stdout);
    return kCommandDone;
  }
  const char* typed = command_words[1];
  if (!std::strcmp(typed, "*")) {
    ShowSetDisplayBits();
    return kCommandDone;
  }
  for (const DisplayWord& entry : kDisplayWords) {
    if (!AbbreviationFits(entry.word, typed)) continue;
    if (entry.set)
      verbosity_mask |= entry.bit;
    else
      verbosity_mask &= kDisplayWordMask - entry.bit;
    // Judged by the new mask: "nogeneral" itself is not shown.
    EmitMessage(kShowGeneral, "%s", entry.message);
    break;
  }
  return kCommandDone;
}

int CommandOutput(SearchBlock*) {
  if (word_count < 2) return PrintUsage("output long|short");
  if (!std::strcmp(command_words[1], "long")) {
    output_long = 1;
  } else if (!std::strcmp(command_words[1], "short")) {
    output_long = 0;
  } else {
    PrintUsage("output long|short");
  }
  ReportOutputForm();
  return kCommandDone;
}

int CommandLinelength(SearchBlock*) {
  if (word_count > 2) return PrintUsage("linelength <n>");
  long long width;
  if (word_count == 2) {
    if (!ReadNumberInRange(command_words[1], 0, 2000000000, "line length", &width)) return kCommandDone;
    output_wrap_width = int(width);
  }
  std::printf("line length set to %d.\n", output_wrap_width);
  std::fflush(stdout);
  return kCommandDone;
}

int CommandNoise(SearchBlock*) {
  if (word_count < 2) return PrintUsage("noise <n>");
  long long nodes;
  if (!ReadNumberInRange(command_words[1], 0, 2000000000, "noise level", &nodes)) return kCommandDone;
  output_node_threshold = int(nodes);
  EmitMessage(kShowGeneral, "noise level set to %d.\n", output_node_threshold);
  return kCommandDone;
}

int CommandShow(SearchBlock*) {
  if (word_count < 2) return PrintUsage("show book");
  if (!AbbreviationFits("book", command_words[1])) return kCommandDone;
  book_table_display = !book_table_display;
  EmitMessage(kShowGeneral, book_table_display ? "show book statistics\n" : "don't show book statistics\n");
  return kCommandDone;
}

int CommandTrace(SearchBlock*) {
  std::printf("Sorry, but I can't display traces unless compiled with -DTRACE\n");
  if (word_count < 2) return PrintUsage("trace <depth>");
  trace_setting = std::atoi(command_words[1]);
  std::printf("trace=%d\n", trace_setting);
  std::fflush(stdout);
  return kCommandDone;
}

int CommandHint(SearchBlock*) {
  if (hint_text[0]) {
    std::printf("Hint: %s\n", hint_text);
    std::fflush(stdout);
  }
  return kCommandDone;
}

int CommandDebug(SearchBlock* block) {
  // The game position is ply 0; the evasions are listed one ply on.
  block->ply_status[1] = block->ply_status[0];
  const int side = side_to_move;
  // The evasion generator assumes the king is attacked: outside check it
  // would list moves that are no evasions of anything.
  const int king = block->position.king_location[side];
  if (king >= 64 || !SquareAttackedBy(block, king, side ^ 1)) return kCommandDone;
  MoveWord moves[kMaxMovesPerPosition];
  MoveWord* end = ListEscapesFromCheck(block, 1, side, moves);
  for (MoveWord* move = moves; move < end; move++) std::printf("%s\n", MoveToSAN(block, *move, 1, side));
  std::fflush(stdout);
  return kCommandDone;
}

int CommandAlarm(SearchBlock*) {
  if (word_count > 1 && !std::strcmp(command_words[1], "on"))
    alarm_bell = 7;
  else if (word_count > 1 && !std::strcmp(command_words[1], "off"))
    alarm_bell = 0;
  else
    PrintUsage("alarm on|off");
  return kCommandDone;
}

int CommandSpeech(SearchBlock*) {
  if (word_count < 2) return PrintUsage("speech on|off");
  if (!std::strcmp(command_words[1], "on"))
    speech_enabled = 1;
  else if (!std::strcmp(command_words[1], "off"))
    speech_enabled = 0;
  ReportSpeech();
  return kCommandDone;
}
