// The "info" command: the program's version, table sizes, time control
// and book weights.
#include "interface/clock.h"
#include "commands/command.h"
#include "commands/command_handlers.h"
#include "commands/memory_settings.h"
#include "base/messages.h"
#include "interface/opponent_settings.h"
#include "interface/startup.h"
#include "commands/tablebase_settings.h"
#include "search/hash_storage.h"

namespace {

constexpr int kCentisecondsPerMinute = 6000;

int Minutes(int centiseconds) { return centiseconds / kCentisecondsPerMinute; }
// Whole seconds left after the full minutes: 15050 centiseconds are 150 seconds, Minutes gives 2,
// and 150 - 120 leaves 30.
int Seconds(int centiseconds) { return centiseconds / 100 - Minutes(centiseconds) * 60; }

}  // namespace

int CommandInfo(SearchBlock*) {
  EmitMessage(kShowGeneral, "Tamrik version %s\n", version_text);
  // The entry counts are widened before the multiplication, so that the product is formed in the
  // wider type. The 16 and 32 are bytes per entry; CommandHash and CommandHashp use sizeof
  // instead, so the reports agree only while the entries have these sizes.
  EmitMessage(kShowGeneral, "hash table memory =      %s bytes.\n", FormatSizeUnits(u64(trans_entries) * 16, 1));
  EmitMessage(kShowGeneral, "pawn hash table memory = %s bytes.\n", FormatSizeUnits(u64(pawn_entries) * 32, 1));
  EmitMessage(kShowGeneral, "EGTB cache memory =      %s bytes.\n", FormatSizeUnits(u64(tb_block_cache_bytes), 1));
  // Kind 0 has a move count in both periods, kind 1 gives one time for the whole game, and kind 2
  // has a move count first and then the rest of the game. Another value prints no time control
  // line.
  switch (control_kind) {
    case 0:
      EmitMessage(kShowGeneral, "%d moves/%d minutes %d seconds primary time control\n", period_moves,
                  Minutes(period_time), Seconds(period_time));
      EmitMessage(kShowGeneral, "%d moves/%d minutes %d seconds secondary time control\n", later_period_moves,
                  Minutes(later_period_time), Seconds(later_period_time));
      break;
    case 1:
      EmitMessage(kShowGeneral, " game/%d minutes primary time control\n", Minutes(period_time));
      break;
    case 2:
      EmitMessage(kShowGeneral, "%d moves/%d minutes primary time control\n", period_moves, Minutes(period_time));
      EmitMessage(kShowGeneral, "game/%d minutes secondary time control\n", Minutes(later_period_time));
      break;
  }
  // Also kept in centiseconds: 250 prints as 2 seconds, and a zero increment prints nothing.
  if (clock_increment) EmitMessage(kShowGeneral, "increment %d seconds.\n", clock_increment / 100);
  // These are the weights CommandMode changes: after "mode match" they read 0.20, 0.10 and 1.00.
  EmitMessage(kShowGeneral, "frequency (freq)..............%4.2f\n", double(book_frequency_factor));
  EmitMessage(kShowGeneral, "static evaluation (eval)......%4.2f\n", double(book_score_factor));
  EmitMessage(kShowGeneral, "learning (learn)..............%4.2f\n", double(book_learn_factor));
  return kCommandDone;
}
