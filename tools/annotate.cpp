#include "tools/annotate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interface/clock.h"
#include "commands/command.h"
#include "interface/engine_state.h"
#include "base/file_output.h"
#include "base/format.h"
#include "interface/game_history.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "base/number_argument.h"
#include "interface/pgn_tags.h"
#include "interface/startup.h"
#include "position/board.h"
#include "position/make_move.h"
#include "position/move_text.h"
#include "search/root.h"
#include "search/score_text.h"
#include "search/search.h"
#include "search/search_block.h"
#include "search/time_control.h"
#include "search/tt.h"
#include "tools/annotation_text.h"
#include "tools/pgn_reader.h"

namespace {

enum OutputKind { kPgnOutput, kHtmlOutput, kLatexOutput };

constexpr int kNoValue = -999999;
constexpr int kSideWhite = 1 << kWhite;
constexpr int kSideBlack = 1 << kBlack;

// The argument ranges. A margin beyond 300 pawns exceeds every score but a
// mate; the time is that of "st" at most, and three times it in
// centiseconds (the later searches of a move) still fits an int.
constexpr double kMostMarginPawns = 300;
constexpr double kMostSeconds = 3600000;
constexpr long long kMostMoveNumber = 1000000;

struct AnnotationRun {
  FILE* pgn = nullptr;
  FILE* out = nullptr;
  WholeFileWrite output;   // out's file, which replaces an earlier one only when complete
  OutputKind kind = kPgnOutput;
  const char* suffix = "";
  char colour[kCommandWordSize] = "";
  bool player_mode = false;
  int start = 1;
  int end = 999;
  int margin = 0;
  int time = 0;
  int nmoves = 1;
  int saved_depth_limit = 0;
  int saved_swindle = 0;
  // The first line of the latest searches of all moves; its depth bounds
  // the later searches of a move and of the suggestions.
  VariationRecord first_line{};
};

// The searches of one move: the alternatives in search order, and the
// move played.
struct MoveSearches {
  int count = 0;
  int values[kMaxRootMoves];
  MoveWord moves[kMaxRootMoves];
  VariationRecord lines[kMaxRootMoves];
  int best_value = 0;
  MoveWord best_move = 0;
  int played_value = kNoValue;
  VariationRecord played_line{};
};

std::string TagText(const AnnotationRun& run, PgnTag tag) {
  const char* text = pgn_tag_text[tag];
  if (run.kind == kHtmlOutput) return EscapeHtml(text);
  if (run.kind == kLatexOutput) return EscapeLatex(text);
  return EscapePgnTag(text);
}

std::string OwnText(const AnnotationRun& run, const char* text) {
  if (run.kind == kHtmlOutput) return EscapeHtml(text);
  if (run.kind == kLatexOutput) return EscapeLatex(text);
  return text;
}

// What the run annotates, as the header and the LaTeX closing say it;
// empty for a colour word that names no colour.
std::string SelectionText(const AnnotationRun& run) {
  if (run.player_mode) return "annotating for player " + OwnText(run, run.colour);
  if (!std::strcmp(run.colour, "bw") || !std::strcmp(run.colour, "wb")) return "annotating both black and white moves.";
  if (std::strchr(run.colour, 'b')) return "annotating only black moves.";
  if (std::strchr(run.colour, 'w')) return "annotating only white moves.";
  return "";
}

// The sides to annotate in the game whose tags were read; 0 after the
// message of a selection that fits nothing.
int SidesToAnnotate(const AnnotationRun& run) {
  if (run.player_mode) {
    if (std::strstr(pgn_tag_text[kTagWhite], run.colour)) return kSideWhite;
    if (std::strstr(pgn_tag_text[kTagBlack], run.colour)) return kSideBlack;
    EmitMessage(kAlwaysShow, "Player name doesn't match any PGN name tag, retry\n");
    return 0;
  }
  if (!std::strcmp(run.colour, "w")) return kSideWhite;
  if (!std::strcmp(run.colour, "b")) return kSideBlack;
  if (!std::strcmp(run.colour, "wb") || !std::strcmp(run.colour, "bw")) return kSideWhite | kSideBlack;
  EmitMessage(kAlwaysShow, "invalid color specification, retry\n");
  return 0;
}

void PrintGameHeader(const AnnotationRun& run) {
  FILE* out = run.out;
  const char* s = run.suffix;
  if (run.kind == kLatexOutput) {
    std::fprintf(out, "\\textbf{\\sc %s %s -- %s %s}%s\n", TagText(run, kTagWhite).c_str(),
                 TagText(run, kTagWhiteElo).c_str(), TagText(run, kTagBlack).c_str(),
                 TagText(run, kTagBlackElo).c_str(), s);
    std::fprintf(out, "{\\em %s, %s}%s\n", TagText(run, kTagSite).c_str(), TagText(run, kTagDate).c_str(), s);
    std::fprintf(out, "{\\small %s, Round: %s}%s\n", TagText(run, kTagEvent).c_str(), TagText(run, kTagRound).c_str(),
                 s);
    std::fprintf(out, "\\begin{mainline}{%s}{Tamrik v%s}\n", TagText(run, kTagResult).c_str(), version_text);
    return;
  }
  static const struct {
    const char* name;
    PgnTag tag;
  } kHeaderTags[] = {{"Event", kTagEvent},   {"Site", kTagSite},         {"Date", kTagDate},
                     {"Round", kTagRound},   {"White", kTagWhite},       {"WhiteElo", kTagWhiteElo},
                     {"Black", kTagBlack},   {"BlackElo", kTagBlackElo}, {"Result", kTagResult}};
  for (const auto& header : kHeaderTags)
    std::fprintf(out, "[%s \"%s\"]%s\n", header.name, TagText(run, header.tag).c_str(), s);
  // A game from a set-up position replays only from it.
  if (const char* fen = PgnGameFen(); fen[0]) {
    const std::string text = run.kind == kHtmlOutput ? EscapeHtml(fen) : EscapePgnTag(fen);
    std::fprintf(out, "[SetUp \"1\"]%s\n[FEN \"%s\"]%s\n", s, text.c_str(), s);
  }
  std::fprintf(out, "[Annotator \"Tamrik v%s\"]%s\n", version_text, s);
  const std::string selection = SelectionText(run);
  if (!selection.empty()) std::fprintf(out, "{%s}%s\n", selection.c_str(), s);
  std::fprintf(out, "{using a scoring margin of %s pawns.}%s\n", FormatScore(run.margin, kWhite), s);
  std::fprintf(out, "{search time limit is %s}%s\n%s\n", FormatTime(u32(run.time)), s, s);
}

void PrintGameEnd(const AnnotationRun& run, SearchBlock* block, int side) {
  FILE* out = run.out;
  std::fprintf(out, "\n       %s %s\n", TagText(run, kTagResult).c_str(), run.suffix);
  if (run.kind == kHtmlOutput) std::fprintf(out, "%s\n", run.suffix);
  if (run.kind != kLatexOutput) return;
  EmitLatexDiagram(block, side, out);
  std::fprintf(out, "\\end{mainline}\n");
  std::fprintf(out, "\\begin{flushright}{\\small ");
  const std::string selection = SelectionText(run);
  if (!selection.empty()) std::fprintf(out, "%s%s\n", selection.c_str(), run.suffix);
  std::fprintf(out, "using a scoring margin of %s pawns.%s\n", FormatScore(run.margin, kWhite), run.suffix);
  std::fprintf(out, "search time limit is %s%s\n", FormatTime(u32(run.time)), run.suffix);
  std::fprintf(out, " } \\end{flushright}");
}

// One line of the annotation: "(" depth, score, the moves and the symbol.
void PrintLine(const AnnotationRun& run, SearchBlock* block, int side, int value, const VariationRecord& line) {
  FILE* out = run.out;
  const char* moves = RenderVariationText(block, side, &line);
  if (run.kind == kLatexOutput) {
    std::fprintf(out, "   \\begin{variation}\\{%d:%s\\}", line.found_at_depth, FormatScore(value, side));
    std::fprintf(out, " %s", moves);
    std::fprintf(out, " %s\n   \\end{variation}\n", AnnotationSymbol(value, side, 0, 1));
    return;
  }
  std::fprintf(out, "                ({%d:%s}", line.found_at_depth, FormatScore(value, side));
  std::fprintf(out, " %s", moves);
  std::fprintf(out, " %s)%s\n", AnnotationSymbol(value, side, run.kind == kHtmlOutput, 0), run.suffix);
}

void RemoveRootMove(MoveWord move) {
  for (int i = 0; i < root_candidate_count; i++) {
    if (root_candidates[i].move != i32(move)) continue;
    std::memmove(root_candidates + i, root_candidates + i + 1,
                 size_t(root_candidate_count - i - 1) * sizeof(RootListEntry));
    root_candidate_count--;
    return;
  }
}

int SearchRootList(SearchBlock* block, int side) {
  block->ply_status[1] = block->ply_status[0];
  ResetHashTables();
  return IterativeDeepening(side, kSearchAnnotate, 1);
}

// Searches the best moves one after the other, each search without the
// moves found before, then the played move when none of them was it.
// Returns whether the played move deserves an annotation.
bool SearchMove(AnnotationRun& run, SearchBlock* block, int side, MoveWord played, MoveSearches& result) {
  result.count = 0;
  result.played_value = kNoValue;
  result.played_line = VariationRecord{};
  previous_variation.pathl = 0;
  previous_variation.found_at_depth = 0;
  search_active = 1;
  PrepareRootMoves(side);
  fixed_move_time = run.time;
  depth_limit = run.saved_depth_limit;

  const int wanted = std::abs(run.nmoves);
  while (wanted > 0 && result.count < kMaxRootMoves) {
    EmitMessage(kAlwaysShow, "\n              Searching all legal moves.");
    EmitMessage(kAlwaysShow, "----------------------------------\n");
    const int k = result.count++;
    result.values[k] = SearchRootList(block, side);
    result.lines[k] = block->ply_path[0];
    result.moves[k] = MoveWord(block->ply_path[0].line_moves[1]);
    if (k == 0) run.first_line = result.lines[0];
    if (result.moves[k] == played) {
      result.played_value = result.values[k];
      result.played_line = result.lines[k];
    }
    const int listed = root_candidate_count;
    RemoveRootMove(result.moves[k]);
    // A search that named no move of the list would name it again.
    if (root_candidate_count == 0 || root_candidate_count == listed) break;
    if (run.margin >= 0 && run.nmoves > 0 && result.values[k] < result.played_value + run.margin) break;
    if (k + 1 == wanted) break;
    fixed_move_time = 3 * run.time;
    depth_limit = run.first_line.found_at_depth;
  }

  if (result.played_value == kNoValue) {
    EmitMessage(kAlwaysShow, "\n              Searching only the move played in game.");
    EmitMessage(kAlwaysShow, "--------------------\n");
    root_candidates[0] = RootListEntry{0, i32(played), 0};
    root_candidate_count = 1;
    only_move = int(played);
    if (result.count) {
      fixed_move_time = run.first_line.found_at_depth == run.saved_depth_limit ? run.time : 3 * run.time;
      depth_limit = run.first_line.found_at_depth;
    } else {
      fixed_move_time = run.time;
      depth_limit = run.saved_depth_limit;
    }
    result.played_value = SearchRootList(block, side);
    result.played_line = block->ply_path[0];
    only_move = 0;
  }
  fixed_move_time = run.time;
  depth_limit = run.saved_depth_limit;
  search_active = 0;

  // Without searches of the alternatives the played move is measured
  // against itself: only a negative margin annotates it.
  result.best_value = result.count ? result.values[0] : result.played_value;
  result.best_move = result.count ? result.moves[0] : played;
  return result.played_line.found_at_depth > 1 && result.played_line.pathl >= 1 &&
         result.played_value + run.margin < result.best_value &&
         (result.best_move != played || run.margin < 0 || run.nmoves != 1);
}

void PrintAnnotation(AnnotationRun& run, SearchBlock* block, int side, MoveWord played, const MoveSearches& result,
                     int& restart) {
  if (side == kWhite) {
    std::fprintf(run.out, "%s\n", run.suffix);
    restart = 1;
  }
  if (run.kind == kHtmlOutput) EmitHtmlDiagram(block, side, run.out);
  if (run.kind == kLatexOutput) EmitLatexDiagram(block, side, run.out);
  PrintLine(run, block, side, result.played_value, result.played_line);
  for (int k = 0; k < result.count; k++)
    if (result.moves[k] != played) PrintLine(run, block, side, result.values[k], result.lines[k]);
  if (run.kind == kHtmlOutput) std::fprintf(run.out, "<br>\n");
  if (run.end < 0) run.end--;
}

// A move a comment or variation of the game suggests, searched alone.
// Returns whether lines were printed.
bool SearchSuggestion(AnnotationRun& run, SearchBlock* block, int side, MoveWord suggested, int& restart) {
  EmitMessage(kAlwaysShow, "\n              Searching only the move suggested.");
  EmitMessage(kAlwaysShow, "--------------------\n");
  search_active = 1;
  block->ply_status[1] = block->ply_status[0];
  only_move = int(suggested);
  fixed_move_time = 3 * run.time;
  depth_limit = run.first_line.found_at_depth;
  ResetHashTables();
  const int value = IterativeDeepening(side, kSearchAnnotate, 0);
  only_move = 0;
  search_active = 0;
  fixed_move_time = run.time;
  depth_limit = run.saved_depth_limit;
  const VariationRecord line = block->ply_path[0];
  if (line.found_at_depth <= 1 || line.pathl < 1) return false;

  if (side == kWhite && !restart) {
    std::fprintf(run.out, "%s\n", run.suffix);
    restart = 1;
  }
  std::fprintf(run.out, "                ({suggested %d:%s}", line.found_at_depth, FormatScore(value, side));
  std::fprintf(run.out, "%s", RenderMovesText(block, side, &line, false));
  std::fprintf(run.out, " %s)%s\n", AnnotationSymbol(value, side, run.kind == kHtmlOutput, run.kind == kLatexOutput),
               run.suffix);
  return true;
}

// Annotates the moves of one game whose tags were read; item is the
// current item of the reader, a move token. Returns kPgnMoveToken when the
// game ended at a token of its own (the result, a word that is no move,
// the end of the range) and nothing after it was read yet; otherwise the
// item that followed the game.
int AnnotateGame(AnnotationRun& run, SearchBlock* block, int sides, int item, int first_move) {
  int side = side_to_move;
  // The output, the range and the variations count moves as the game
  // does; the game record counts them from its start, at move 1.
  const int record_offset = first_move - 1;
  game_move_number += record_offset;
  // A game that starts with black's move starts its line with the number.
  int restart = side == kBlack;
  static MoveSearches searches;
  for (;;) {
    std::fflush(run.out);
    const i32 token = ReadMoveToken(block, input_line, 0, side);
    // The result (or a word that is no move) ends the game.
    if (token <= 0) break;
    const MoveWord move = MoveWord(token);
    char san[kMoveTextSize];
    std::snprintf(san, sizeof san, "%s", MoveToSAN(block, move, 0, side));
    WriteGameHistorySlot(GameHistorySlotIndex(game_move_number - record_offset, side), san);
    EmitMessage(kAlwaysShow, side == kWhite ? "White(%d): %s\n" : "Black(%d): %s\n", game_move_number, san);
    if (restart)
      std::fprintf(run.out, "%3d.%s%8s\n", game_move_number, side == kWhite ? "" : "     ...", san);
    else if (side == kWhite)
      std::fprintf(run.out, "%3d.%8s", game_move_number, san);
    else
      std::fprintf(run.out, "%8s\n", san);

    bool lines_printed = false;
    if (game_move_number >= run.start && game_move_number <= run.end && (sides & (1 << side))) {
      if (SearchMove(run, block, side, move, searches)) {
        PrintAnnotation(run, block, side, move, searches, restart);
        lines_printed = true;
      }
    } else {
      restart = 0;
    }

    item = NextPgnItem(run.pgn, kPgnWithSuggestions);
    while (item == kPgnSuggestion) {
      const MoveWord suggested = ParseMoveText(block, input_line, 0, side, 1, 0);
      if (suggested && SearchSuggestion(run, block, side, suggested, restart)) lines_printed = true;
      item = NextPgnItem(run.pgn, kPgnWithSuggestions);
    }
    if (lines_printed && side == kWhite && run.kind != kLatexOutput) std::fprintf(run.out, "%s\n", run.suffix);

    PlayMoveAtRoot(block, move, side);
    side ^= 1;
    side_to_move = side;
    if (side == kWhite) game_move_number++;
    if (item != kPgnMoveToken || run.end < -1) break;
  }
  game_move_number -= record_offset;
  PrintGameEnd(run, block, side);
  return item;
}

void Finish(AnnotationRun& run) {
  if (run.kind == kHtmlOutput) EmitHtmlEpilogue(run.out);
  if (run.kind == kLatexOutput) EmitLatexEpilogue(run.out);
  std::fclose(run.pgn);
  FinishWholeFile(&run.output);
  run.out = nullptr;
  fixed_move_time = 0;
  depth_limit = run.saved_depth_limit;
  only_move = 0;
  search_active = 0;
  annotating = 0;
  draw_swindle_option = run.saved_swindle;
}

// The move range, "start-end" or "start": a number that is missing keeps
// its default. Move numbers beyond any game are refused, so that the range
// end can be counted down without limit worries.
bool ReadMoveRange(const char* range, AnnotationRun& run) {
  char* after = nullptr;
  const long long first = std::strtoll(range, &after, 10);
  if (after == range) return true;
  long long last = run.end;
  if (*after == '-') {
    char* rest = nullptr;
    const long long second = std::strtoll(after + 1, &rest, 10);
    if (rest != after + 1) last = second;
  }
  if (first < -kMostMoveNumber || first > kMostMoveNumber || last < -kMostMoveNumber || last > kMostMoveNumber) {
    EmitMessage(kAlwaysShow, "ERROR.  annotate moves must be from %lld to %lld; \"%s\" refused.\n", -kMostMoveNumber,
                kMostMoveNumber, range);
    return false;
  }
  run.start = int(first);
  run.end = int(last);
  return true;
}

}  // namespace

void RunAnnotation() {
  ResplitCommandLine(" \t;");
  if (word_count < 6) {
    std::printf("usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n");
    std::fflush(stdout);
    return;
  }
  if (!FileNameWordIsWhole(1)) return;
  AnnotationRun run;
  if (!std::strcmp(command_words[0], "annotateh")) {
    run.kind = kHtmlOutput;
    run.suffix = "<br>";
  } else if (!std::strcmp(command_words[0], "annotatet")) {
    run.kind = kLatexOutput;
    run.suffix = "\\\\";
  }
  const std::string pgn_name = command_words[1];
  std::snprintf(run.colour, sizeof run.colour, "%s", command_words[2]);
  run.player_mode = std::strlen(run.colour) > 2;
  const char* range = command_words[3];
  if (std::strchr(range, 'b')) run.end = -1;
  if (!ReadMoveRange(range, run)) return;
  double margin = 0, seconds = 0;
  long long nmoves = run.nmoves;
  if (!ReadDecimalInRange(command_words[4], -kMostMarginPawns, kMostMarginPawns, "annotate margin", &margin) ||
      !ReadDecimalInRange(command_words[5], 0, kMostSeconds, "annotate time", &seconds) ||
      (word_count > 6 &&
       !ReadNumberInRange(command_words[6], -kMaxRootMoves, kMaxRootMoves, "annotate nmoves", &nmoves)))
    return;
  run.margin = int(margin * piece_value_pairs[kPawn][kWhite]);
  run.time = int(seconds * 100);
  run.nmoves = int(nmoves);

  run.pgn = std::fopen(pgn_name.c_str(), "r");
  if (!run.pgn) {
    EmitMessage(kAlwaysShow, "unable to open %s for input\n", pgn_name.c_str());
    return;
  }
  static const char* const kExtensions[] = {".can", ".html", ".tex"};
  const std::string out_name = pgn_name + kExtensions[run.kind];
  run.out = BeginWholeFile(&run.output, out_name.c_str(), "w") ? run.output.file : nullptr;
  if (!run.out) {
    EmitMessage(kAlwaysShow, "unable to open %s for output\n", out_name.c_str());
    std::fclose(run.pgn);
    return;
  }
  if (run.kind == kHtmlOutput) EmitHtmlPrologue(run.out, out_name.c_str());
  if (run.kind == kLatexOutput) EmitLatexPrologue(run.out);

  run.saved_depth_limit = depth_limit;
  run.saved_swindle = draw_swindle_option;
  annotating = 1;
  draw_swindle_option = 0;
  ponder_allowed = 0;
  SearchBlock* block = search_blocks[0];
  // Each game starts from the default tags: a tag the game lacks must not
  // show the value of a game before it.
  ResetPgnTags();
  NextPgnItem(nullptr, kPgnMainLine);
  int item = NextPgnItem(run.pgn, kPgnMainLine);
  while (item != kPgnEndOfFile) {
    ponder_move = 0;
    previous_variation.pathl = 0;
    previous_variation.found_at_depth = 0;
    block->ply_path[0].pathl = 0;
    while (item == kPgnTagLine) item = NextPgnItem(run.pgn, kPgnMainLine);
    if (item == kPgnEndOfFile) break;
    // The game's own start: its FEN tag's position, else the initial one.
    const int first_move = SetUpPgnGameStart(block);
    block->ply_status[1] = block->ply_status[0];
    PrintGameHeader(run);
    const int sides = SidesToAnnotate(run);
    if (!sides) {
      // The header opened the game's main line: the document stays whole.
      if (run.kind == kLatexOutput) std::fprintf(run.out, "\\end{mainline}\n");
      break;
    }
    item = AnnotateGame(run, block, sides, item, first_move);
    if (item == kPgnMoveToken) {
      ResetPgnTags();
      // The moves left of a game cut short belong to no game.
      do item = NextPgnItem(run.pgn, kPgnMainLine);
      while (item == kPgnMoveToken);
    }
  }
  Finish(run);
}
