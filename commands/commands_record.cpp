// Game record commands: the move list of the game-history file, the PGN
// tags, the game saved as PGN and the position saved as a "setboard" line.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "commands/command.h"
#include "commands/command_handlers.h"
#include "commands/fen_output.h"
#include "base/file_output.h"
#include "interface/game_history.h"
#include "interface/game_state.h"
#include "interface/pgn_tags.h"

namespace {

// The move text of a saved game is written out once a line reaches this.
constexpr size_t kPgnLineWidth = 60;
// The standard array as a set-up position, for a game that black began
// or whose moves do not start at move 1.
constexpr const char* kStandardPlacement = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// A file name keeps its '/': the interpreter's split would cut a path
// into words and write to the wrong file.
constexpr const char* kFileNameDelimiters = " \t;=";

// Half-moves played so far: every slot before the side to move's.
int PlayedHalfMoves() { return GameHistorySlotIndex(game_move_number, side_to_move); }

// Appends word and a blank to a tag, never past its buffer.
void AppendTagWord(char* tag, const char* word) {
  const size_t used = std::strlen(tag);
  if (used + 1 >= size_t(kPgnTagSize)) return;
  std::snprintf(tag + used, kPgnTagSize - used, "%s ", word);
}

void WriteTagLines(FILE* out) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::fprintf(out, "[Event \"%s\"]\n", pgn_tag_text[kTagEvent]);
  std::fprintf(out, "[Site \"%s\"]\n", pgn_tag_text[kTagSite]);
  std::fprintf(out, "[Date \"%4d.%02d.%02d\"]\n", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  std::fprintf(out, "[Round \"%s\"]\n", pgn_tag_text[kTagRound]);
  std::fprintf(out, "[White \"%s\"]\n", pgn_tag_text[kTagWhite]);
  std::fprintf(out, "[WhiteElo \"%s\"]\n", pgn_tag_text[kTagWhiteElo]);
  std::fprintf(out, "[Black \"%s\"]\n", pgn_tag_text[kTagBlack]);
  std::fprintf(out, "[BlackElo \"%s\"]\n", pgn_tag_text[kTagBlackElo]);
  std::fprintf(out, "[Result \"%s\"]\n", pgn_tag_text[kTagResult]);
}

// The set-up position as a whole FEN for the FEN tag: the stored text
// marks "no castling" with a second blank and has no move counters, which
// PGN readers refuse; the game's record starts at record_first_move.
std::string FenTagText(const char* fen) {
  std::string text;
  int fields = 0;
  for (const char* p = fen; *p;) {
    while (*p == ' ') p++;
    if (!*p) break;
    const char* end = std::strchr(p, ' ');
    if (!end) end = p + std::strlen(p);
    if (fields++) text += ' ';
    text.append(p, size_t(end - p));
    p = end;
  }
  if (fields <= 4) text += " 0 " + std::to_string(record_first_move);
  return text;
}

void WriteGame(FILE* out) {
  WriteTagLines(out);
  const int played = game_record_file ? PlayedHalfMoves() : 0;
  char word[kSlotTextWidth + 1];
  const bool black_began = played > 0 && ReadGameHistorySlot(0, word, sizeof word) && !std::strcmp(word, "pass");
  // Readers number the moves from the FEN's move number, or from 1.
  if (setup_fen[0])
    std::fprintf(out, "[FEN \"%s\"]\n[SetUp \"1\"]\n\n", FenTagText(setup_fen).c_str());
  else if (black_began || record_first_move != 1)
    std::fprintf(out, "[FEN \"%s\"]\n[SetUp \"1\"]\n\n",
                 FenTagText((std::string(kStandardPlacement) + (black_began ? " b" : " w") + " KQkq -").c_str()).c_str());
  else
    std::fprintf(out, "\n");

  std::string line = black_began ? std::to_string(record_first_move) + "... " : "";
  for (int k = black_began ? 1 : 0; k < played; k++) {
    ReadGameHistorySlot(k, word, sizeof word);
    if (k % 2 == 0) line += std::to_string(k / 2 + record_first_move) + ". ";
    line += word;
    line += ' ';
    if (line.size() >= kPgnLineWidth) {
      std::fprintf(out, "%s\n", line.c_str());
      line.clear();
    }
  }
  std::fprintf(out, "%s", line.c_str());
  std::fprintf(out, "%s\n", pgn_tag_text[kTagResult]);
}

// The file the second command word names, opened for writing, or standard
// output without one; nullptr (with the message printed) when it cannot be
// opened.
FILE* OpenOutputNamedByCommand(WholeFileWrite* write) {
  if (word_count < 2) return stdout;
  if (!BeginWholeFile(write, command_words[1], "w")) {
    std::printf("unable to open %s for write.\n", command_words[1]);
    std::fflush(stdout);
    return nullptr;
  }
  return write->file;
}

// 1 when everything written to out reached it (the failure is reported).
int CloseOutput(FILE* out, WholeFileWrite* write) {
  if (out == stdout) return std::fflush(stdout) == 0;
  return FinishWholeFile(write);
}

}  // namespace

int CommandHistory(SearchBlock*) {
  if (!game_record_file) return kCommandDone;
  std::printf("    white       black\n");
  const int played = PlayedHalfMoves();
  for (int k = 0; k < played; k++) {
    char word[kSlotTextWidth + 1];
    ReadGameHistorySlot(k, word, sizeof word);
    if (k % 2 == 0)
      std::printf("%3d  %-10s", k / 2 + record_first_move, word);
    else
      std::printf("  %-10s\n", word);
  }
  if (side_to_move == kBlack) std::printf("  ...\n");
  std::fflush(stdout);
  return kCommandDone;
}

int CommandPgn(SearchBlock*) {
  if (word_count < 3) return PrintUsage("pgn <tag> <value>");
  struct TagName {
    const char* name;
    int tag;
    bool all_words;   // the value is every word, each with a blank after it
  };
  static constexpr TagName kSettable[] = {
      {"Event", kTagEvent, true},   {"Site", kTagSite, true},          {"White", kTagWhite, true},
      {"Black", kTagBlack, true},   {"Round", kTagRound, false},       {"WhiteElo", kTagWhiteElo, false},
      {"BlackElo", kTagBlackElo, false},
  };
  int tag = -1;
  bool all_words = false;
  for (const TagName& entry : kSettable) {
    if (std::strcmp(command_words[1], entry.name)) continue;
    tag = entry.tag;
    all_words = entry.all_words;
  }
  if (tag < 0) return kCommandDone;
  char* text = pgn_tag_text[tag];
  if (all_words) {
    text[0] = 0;
    for (int i = 2; i < word_count; i++) AppendTagWord(text, command_words[i]);
  } else {
    std::snprintf(text, kPgnTagSize, "%s", command_words[2]);
  }
  return kCommandDone;
}

int CommandTags(SearchBlock*) {
  WriteTagLines(stdout);
  std::fflush(stdout);
  return kCommandDone;
}

int CommandSavegame(SearchBlock*) {
  ResplitCommandLine(kFileNameDelimiters);
  if (!FileNameWordIsWhole(1)) return kCommandDone;
  WholeFileWrite write;
  FILE* out = OpenOutputNamedByCommand(&write);
  if (!out) return kCommandDone;
  WriteGame(out);
  if (!CloseOutput(out, &write)) return kCommandDone;
  std::printf("PGN save complete.\n");
  std::fflush(stdout);
  return kCommandDone;
}

int CommandSavepos(SearchBlock* block) {
  ResplitCommandLine(kFileNameDelimiters);
  if (!FileNameWordIsWhole(1)) return kCommandDone;
  char fen[kSetupFenSize];
  FormatPositionFen(block, side_to_move, fen, sizeof fen);
  if (word_count > 1 && !std::strcmp(command_words[1], "*")) {
    std::snprintf(setup_fen, kSetupFenSize, "%s", fen);
    return kCommandDone;
  }
  WholeFileWrite write;
  FILE* out = OpenOutputNamedByCommand(&write);
  if (!out) return kCommandDone;
  std::fprintf(out, "setboard %s\n", fen);
  if (out != stdout) std::fprintf(out, "exit\n");
  if (!CloseOutput(out, &write)) return kCommandDone;
  std::printf("FEN save complete.\n");
  std::fflush(stdout);
  return kCommandDone;
}
