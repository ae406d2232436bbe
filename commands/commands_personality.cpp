// The "personality" command: list, set, save and load the tunable terms of
// the term table.
#include <sys/stat.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "evaluation/king_safety.h"
#include "evaluation/term_display.h"
#include "evaluation/terms.h"
#include "commands/command.h"
#include "commands/command_handlers.h"
#include "base/command_words.h"
#include "base/file_output.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "commands/personality.h"
#include "interface/startup.h"
#include "position/board.h"
#include "search/search_block.h"

int personality_load_depth;
int personality_file_exit;

namespace {

// A file that loads a file that loads it again would never end.
constexpr int kMaxLoadDepth = 8;
struct FileIdentity {
  dev_t device;
  ino_t inode;
};
FileIdentity files_being_loaded[kMaxLoadDepth];

constexpr int kFileNameSize = kCommandWordSize + 4;

// The name with ".tpf" appended unless it holds ".tpf" already, or names
// a device, a FIFO or another file that is not a regular one, which gets
// no extension: "/dev/null.tpf" would be a new file in /dev.
void PersonalityFileName(char* name, const char* typed) {
  struct stat status;
  const bool special = stat(typed, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
  std::snprintf(name, kFileNameSize, "%s%s", typed, std::strstr(typed, ".tpf") || special ? "" : ".tpf");
}

// The game position counts its material incrementally with the piece
// values; after a change of them it is counted again.
void RecountMaterial(SearchBlock* block) {
  if (!block) return;
  BoardState& position = block->position;
  int material = 0;
  for (int side = kBlack; side <= kWhite; ++side)
    for (int kind = kPawn; kind <= kKing; ++kind)
      material += std::popcount(position.bitboards[side][kind]) * piece_value_pairs[kind][side];
  position.material_balance = material;
}

void ListTerms() {
  std::printf("\n");
  for (int slot = 0; slot < kEvalTermSlots; ++slot) {
    const EvalTerm& term = eval_term_table[slot];
    if (!term.label) continue;
    if (!term.storage) {
      std::printf("==================================================\n");
      std::printf("=         %s  =\n", term.label);
      std::printf("==================================================\n");
      continue;
    }
    const int* values = term.storage;
    switch (term.kind) {
      case 1:
        std::printf("%3d  %s %7d\n", slot, term.label, values[0]);
        break;
      case 2:
        std::printf("%3d  %s %7d (mg) %7d (eg)\n", slot, term.label, values[0], values[1]);
        break;
      case 9:
        std::printf("%3d  %s %7d (btm) %7d (wtm)\n", slot, term.label, values[0], values[1]);
        break;
      case 3:
      case 4:
      case 5:
      case 6:
      case 7:
      case 8:
        std::printf("%3d  %s\n", slot, term.label);
        if (term.kind == 3) ShowBoardTermPair2(values, values + 128);
        if (term.kind == 4) ShowBoardTermPair(values, values + 64);
        if (term.kind == 5) ShowTermRows(values, values + term.value_count / 2, term.value_count / 16);
        if (term.kind == 6) ShowTermPair8(values, values + 16);
        if (term.kind == 7) ShowTermPair5(values, values + 5);
        if (term.kind == 8) PrintIntRow(values, term.value_count);
        break;
      default:
        break;
    }
  }
  std::printf("\n");
  std::fflush(stdout);
}

void SetTerm(SearchBlock* block) {
  const int slot = std::atoi(command_words[1]);
  if (slot < 0 || slot >= kEvalTermSlots || !eval_term_table[slot].storage) {
    EmitMessage(kAlwaysShow, "ERROR.  evaluation term %d is not defined\n", slot);
    return;
  }
  const EvalTerm& term = eval_term_table[slot];
  const int given = word_count - 2 > 0 ? word_count - 2 : 0;
  if (term.value_count != 0 && given != term.value_count) {
    std::printf("this eval term (%s [%d]) requires exactly %d values, found %d.\n", term.label, slot,
                term.value_count, given);
    std::fflush(stdout);
    return;
  }
  if (term.value_count == 0 && given > 1) {
    std::printf("this eval term requires exactly 1 value.\n");
    std::fflush(stdout);
    return;
  }
  // A single value that is not given is 0.
  const int count = term.value_count != 0 ? term.value_count : 1;
  for (int i = 0; i < count; ++i) term.storage[i] = std::atoi(command_words[2 + i]);
  ClampTermValues();
  FillShelterTropismPenalty();
  RecountMaterial(block);
}

void SaveTerms(const char* typed) {
  char name[kFileNameSize];
  PersonalityFileName(name, typed);
  WholeFileWrite write;
  if (!BeginWholeFile(&write, name, "w")) {
    EmitMessage(kAlwaysShow, "ERROR.  Unable to open %s for writing\n", typed);
    return;
  }
  FILE* file = write.file;
  std::printf("saving to file \"%s\"\n", name);
  std::fflush(stdout);
  std::fprintf(file, "# Tamrik v%s personality file\n", version_text);
  for (int slot = 0; slot < kEvalTermSlots; ++slot) {
    const EvalTerm& term = eval_term_table[slot];
    if (!term.label || !term.storage) continue;
    if (term.value_count <= 1) {
      std::fprintf(file, "personality %3d %7d\n", slot, term.storage[0]);
      continue;
    }
    std::fprintf(file, "personality %3d ", slot);
    for (int i = 0; i < term.value_count; ++i) std::fprintf(file, "%d ", term.storage[i]);
    std::fprintf(file, "\n");
  }
  std::fprintf(file, "exit\n");
  FinishWholeFile(&write);
}

// Runs the lines of a personality file. Whatever buffered input and
// command source its caller has stay as they are: "exit" in the file
// only ends the file.
void LoadTerms(SearchBlock* block, const char* typed) {
  char name[kFileNameSize];
  PersonalityFileName(name, typed);
  EmitMessage(kShowGeneral, "Loading personality file %s\n", name);
  FILE* file = std::fopen(name, "r");
  if (!file) return;
  struct stat status = {};
  if (fstat(fileno(file), &status) == 0) {
    for (int i = 0; i < personality_load_depth; ++i) {
      if (files_being_loaded[i].device == status.st_dev && files_being_loaded[i].inode == status.st_ino) {
        EmitMessage(kAlwaysShow, "ERROR.  personality file %s is already being loaded; not loaded again.\n", name);
        std::fclose(file);
        return;
      }
    }
  }
  if (personality_load_depth >= kMaxLoadDepth) {
    EmitMessage(kAlwaysShow, "ERROR.  personality files nested too deep; %s not loaded.\n", name);
    std::fclose(file);
    return;
  }
  files_being_loaded[personality_load_depth++] = {status.st_dev, status.st_ino};
  char line[kInputLineSize];
  while (!personality_file_exit && std::fgets(line, sizeof line, file)) {
    char* newline = std::strchr(line, '\n');
    if (newline) {
      *newline = 0;
    } else if (!std::feof(file)) {
      // The rest of an over-long line is no line of its own.
      int c;
      while ((c = std::fgetc(file)) != EOF && c != '\n') {
      }
    }
    if (char* note = std::strstr(line, "->")) *note = 0;
    if (char* cr = std::strchr(line, '\r')) *cr = ' ';
    std::snprintf(input_line, kInputLineSize, "%s", line);
    ExecuteCommand(block);
  }
  personality_file_exit = 0;
  personality_load_depth--;
  std::fclose(file);
}

}  // namespace

int CommandPersonality(SearchBlock* block) {
  // A file name keeps its '/': the interpreter's split would cut a path
  // into words and save or load another file.
  if (word_count >= 2 && (!std::strcmp(command_words[1], "save") || !std::strcmp(command_words[1], "load")))
    ResplitCommandLine(" \t;=");
  if (word_count >= 3 && (!std::strcmp(command_words[1], "save") || !std::strcmp(command_words[1], "load")) &&
      !FileNameWordIsWhole(2))
    return kCommandDone;
  if (word_count == 2 && std::strcmp(command_words[1], "list") == 0) {
    ListTerms();
    return kCommandDone;
  }
  if (word_count == 3 && std::strcmp(command_words[1], "save") == 0) {
    SaveTerms(command_words[2]);
    return kCommandDone;
  }
  // The search threads read the terms without locks: they change only
  // while no search runs (a ponder search stops for them first).
  if (search_active || ponder_active) return kCommandNeedsIdle;
  if (word_count >= 2 && std::strcmp(command_words[1], "load") == 0) {
    // The lines of the file reuse command_words.
    char typed[kCommandWordSize];
    std::snprintf(typed, sizeof typed, "%s", command_words[2]);
    LoadTerms(block, typed);
    return kCommandDone;
  }
  SetTerm(block);
  return kCommandDone;
}
