// Start-up: the path variables, the configuration passes over the command
// line and the rc file, the one-time initialisation, and new games.
#include "interface/startup.h"

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

#include "book/book_file.h"
#include "book/learning.h"
#include "evaluation/king_safety.h"
#include "base/aligned_alloc.h"
#include "interface/clock.h"
#include "commands/command.h"
#include "interface/engine_state.h"
#include "interface/game_history.h"
#include "interface/game_loop.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/opponent_settings.h"
#include "interface/resign_draw_settings.h"
#include "interface/thinking_output.h"
#include "position/tables.h"
#include "search/threads.h"
#include "search/tt.h"

char book_dir[kPathSize] = ".";
char log_dir[kPathSize] = ".";
char tablebase_dir[kPathSize] = "./TB";

void SetPathSetting(char* setting, const char* value) {
  std::strncpy(setting, value, kPathSize - 1);
  setting[kPathSize - 1] = 0;
}

const char* const version_text = "23.1 ZW";

namespace {

// The settings a new game restores, recorded once after configuration.
struct NewGameSettings {
  int book_shortlist_size, kibitz_level, server_channel, resign_threshold;
  int resign_moves, draw_offer_moves, learning_enabled, draw_accept_enabled;
};
NewGameSettings saved_new_game_settings;

// Runs one configuration line; reports it when it is no command.
void RunConfigurationLine(const char* line, const char* unknown_format) {
  std::snprintf(input_line, kInputLineSize, "%s", line);
  if (ExecuteCommand(search_blocks[0]) == 0) std::printf(unknown_format, line);
}

FILE* OpenRcFile() {
  if (FILE* rc = OpenCommandFile(".tamrikrc")) return rc;
  const passwd* user = getpwuid(getuid());
  if (!user || !user->pw_dir) return nullptr;
  char name[4096];
  if (std::snprintf(name, sizeof(name), "%s/.tamrikrc", user->pw_dir) >= int(sizeof(name))) return nullptr;
  return OpenCommandFile(name);
}

// One pass over the rc file: lines with "path" in pass 1, the others in
// pass 2. An "exit" line returns reading to standard input and ends it.
void RunRcPass(int path_pass) {
  FILE* rc = OpenRcFile();
  if (!rc) return;
  SetCommandSource(rc);
  static char line[kInputBufferSize];
  while (TakeBufferedLine(1, line) == 1) {
    const bool has_path = std::strstr(line, "path") != nullptr;
    if (has_path == bool(path_pass)) {
      RunConfigurationLine(line, "ERROR \"%s\" is unknown rc-file option\n");
      if (command_source == stdin) break;
    }
  }
  if (command_source != stdin) std::fclose(command_source);
  SetCommandSource(stdin);
  ClearInputBuffer();
}

// Opens the next log and game-history pair; the game-history file is
// essential, so failing to create it ends the program.
void OpenGameFilesOrExit() {
  if (!OpenGameFiles()) {
    std::printf("ERROR, unable to open game history file, exiting\n");
    ExitAfterStoppingThreads(1);
  }
}

void PrintBanner() {
  if (thread_limit > 1)
    EmitMessage(kShowGeneral, "\nTamrik v%s (%d cpus)\n\n", version_text, thread_limit);
  else
    EmitMessage(kShowGeneral, "\nTamrik v%s (%d cpu)\n\n", version_text, 1);
}

}  // namespace

void InitEngineState() {
  InstallSearchHooks();
  for (int i = 1; i < kSearchBlockCount; i++) search_blocks[i] = nullptr;
  BuildMagicAttackTables();
  PrepareThreadSync();
  BuildBasicMasks();
  BuildGeometryTables();
  BuildDerivedMasks();
  SearchBlock* root = search_blocks[0];
  SetupStartPosition(root);
  ClearKillersAndRepetitions();
  root->list_end[0] = root->list_end[1] = root->move_buffer;

  OpenBookFiles();
  // "log on" on the command line may have opened the pair already.
  if (!game_record_file) OpenGameFilesOrExit();

  AlignedMalloc(&trans_table, kTransTableAlignment, size_t(trans_entries) * sizeof(TransEntry));
  if (!trans_table) {
    EmitMessage(kShowGeneral, "AlignedMalloc() failed, not enough memory (primary trans/ref table).\n");
    trans_entries = trans_log2 = 0;
  }
  AlignedMalloc(&pawn_table, kPawnTableAlignment, size_t(pawn_entries) * sizeof(PawnTableEntry));
  if (!pawn_table) {
    EmitMessage(kShowGeneral, "AlignedMalloc() failed, not enough memory (pawn hash table).\n");
    pawn_entries = pawn_log2 = 0;
  }

  for (int group = 0; group < kThreadGroups; group++) {
    for (int i = 1; i <= kBlocksPerGroup; i++) {
      void* storage = nullptr;
      AlignedMalloc(&storage, kSearchBlockAlignment, sizeof(SearchBlock));
      if (!storage) {
        std::printf("ERROR, not enough memory for the search blocks, exiting\n");
        ExitAfterStoppingThreads(1);
      }
      // Every group starts cleared so that no block holds stale bytes.
      search_blocks[group * kBlocksPerGroup + i] = ConstructSearchBlock(storage);
    }
  }
  threads_started++;

  ResetHashTables();
  // No table means no mask: a shift by a negative count is never made.
  trans_mask = trans_log2 >= 2 ? (1u << (trans_log2 - 2)) - 1 : 0;
  pawn_table_mask = pawn_log2 > 0 ? (1u << pawn_log2) - 1 : 0;
  FillShelterTropismPenalty();
}

void StartFreshGame(int save_only) {
  new_game_pending = 0;
  if (save_only) {
    saved_new_game_settings = {book_shortlist_size, kibitz_level,  server_channel,   resign_threshold,
                               resign_moves,        draw_offer_moves, learning_enabled, draw_accept_enabled};
    return;
  }
  // The game that ends learns from the program's last search score.
  if (learning_enabled && moves_since_book != 0) {
    SetGameEndValue(final_search_score);
    WriteBookLearning();
  }
  if (protocol_mode) {
    if (thread_limit > 1)
      std::printf("tellicsnoalias set 1 Tamrik v%s (%d cpus)\n", version_text, thread_limit);
    else
      std::printf("tellicsnoalias set 1 Tamrik v%s (%d cpu)\n", version_text, 1);
    std::fflush(stdout);
  }
  ForgetProtocolClocks();
  game_over = 0;
  moves_since_book = 0;
  ClearBookLine();
  game_result_value = 0;
  ponder_move = 0;
  final_search_score = 0;
  previous_variation.found_at_depth = 0;
  previous_variation.pathl = 0;
  setup_fen[0] = 0;
  SetupStartPosition(search_blocks[0]);
  ResetHashTables();
  force_mode = 0;
  ResetTrojanCheck();
  opponent_is_engine = 0;
  draw_result_score[0] = draw_result_score[1] = 0;
  starter_book = normal_starter_book;
  side_to_move = kWhite;
  game_move_number = 1;
  record_first_move = 1;
  clock_remaining[0] = clock_remaining[1] = period_time;
  moves_until_control[0] = moves_until_control[1] = period_moves;
  if (game_has_moves && message_log) {
    CloseGameFiles();
    OpenGameFilesOrExit();
  }
  const NewGameSettings& s = saved_new_game_settings;
  book_shortlist_size = s.book_shortlist_size;
  kibitz_level = s.kibitz_level;
  server_channel = s.server_channel;
  resign_threshold = s.resign_threshold;
  resign_moves = s.resign_moves;
  draw_offer_moves = s.draw_offer_moves;
  learning_enabled = s.learning_enabled;
  draw_accept_enabled = s.draw_accept_enabled;
  game_has_moves = 0;
  resign_count = draw_count = 0;
  time_usage_pct = 0;
  predicted_count = 0;
  best_change_depth = 0;
  SearchBlock* root = search_blocks[0];
  root->node_count = 0;
  root->cutoff_count = 0;
  root->first_move_cutoff_count = 0;
  announce_text[0] = 0;
}

int RunEngine(int argc, char** argv) {
  // With standard input closed the next file opened would become
  // descriptor 0 and be read as input: give it an empty input instead.
  if (fcntl(STDIN_FILENO, F_GETFD) == -1) open("/dev/null", O_RDONLY);
  // An interface reads line by line: every line leaves when it is complete,
  // whatever printed it, even when standard output is a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (const char* value = std::getenv("TAMRIK_BOOK_PATH")) SetPathSetting(book_dir, value);
  if (const char* value = std::getenv("TAMRIK_LOG_PATH")) SetPathSetting(log_dir, value);
  if (const char* value = std::getenv("TAMRIK_TB_PATH")) SetPathSetting(tablebase_dir, value);
  if (std::getenv("TAMRIK_XBOARD") || (argc > 1 && std::strcmp(argv[1], "xboard") == 0))
    EmitMessage(kAlwaysShow, "feature done=0\n");

  void* storage = nullptr;
  AlignedMalloc(&storage, kSearchBlockAlignment, sizeof(SearchBlock));
  if (!storage) {
    std::printf("ERROR, not enough memory for the search blocks, exiting\n");
    ExitAfterStoppingThreads(1);
  }
  SearchBlock* root = ConstructSearchBlock(storage);
  search_blocks[0] = root;
  root->in_use = 1;
  root->split_ply = 1;
  root->owner_thread = 0;
  root->worker_count = 0;

  SetCommandSource(stdin);
  AllocateCommandWords();

  for (int i = 1; i < argc; i++) {
    if (std::strstr(argv[i], "path") || std::strstr(argv[i], "log"))
      RunConfigurationLine(argv[i], "ERROR \"%s\" is unknown command-line option\n");
    position_snapshot = root->position;
  }
  RunRcPass(1);
  InitEngineState();
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "c") == 0 || std::strstr(argv[i], "path")) continue;
    RunConfigurationLine(argv[i], "ERROR \"%s\" is unknown command-line option\n");
  }
  position_snapshot = root->position;
  game_has_moves = 0;
  RunRcPass(0);
  SetCommandSource(stdin);
  if (protocol_mode) std::signal(SIGINT, SIG_IGN);
  PrintBanner();
  StartFreshGame(1);
  if (FILE* personality = std::fopen("tamrik.tpf", "r")) {
    std::fclose(personality);
    EmitMessage(kAlwaysShow, "using default personality file \"tamrik.tpf\"\n");
    std::snprintf(input_line, kInputLineSize, "personality load tamrik.tpf");
    ExecuteCommand(root);
  }
  RunGameLoop(0);
  return 0;
}
