// The memory commands: the sizes of the transposition and pawn tables and
// their sizing from the time control.
#include <cstdio>

#include "commands/command.h"
#include "commands/command_handlers.h"
#include "commands/memory_settings.h"
#include "base/messages.h"
#include "search/tt.h"

// Without an argument this only reports. The figure is worked out from trans_entries after the
// resize, so it shows the table now in force, not the size that was typed.
int CommandHash(SearchBlock*) {
  if (word_count > 1) ResizeTransTable(ParseSizeWord(command_words[1], 1024));
  EmitMessage(kShowGeneral, "hash table memory = %s bytes.\n", FormatSizeUnits(u64(trans_entries) * sizeof(TransEntry), 1));
  return kCommandDone;
}

// Works like CommandHash, on the pawn table and its own entry size.
int CommandHashp(SearchBlock*) {
  if (word_count > 1) ResizePawnTable(ParseSizeWord(command_words[1], 1024));
  EmitMessage(kShowGeneral, "pawn hash table memory = %s bytes.\n",
              FormatSizeUnits(u64(pawn_entries) * sizeof(PawnTableEntry), 1));
  return kCommandDone;
}

// Takes exactly five arguments: the speed, the minimum and maximum hash size, then the minimum and
// maximum pawn hash size. It stores and echoes them but resizes no table itself.
int CommandAdaptive(SearchBlock*) {
  if (word_count != 6) {
    std::printf("usage:  adaptive NPS min max\n");
    std::fflush(stdout);
    return kCommandDone;
  }
  // The speed is parsed with 1000 and the sizes with 1024; the last argument of FormatSizeUnits
  // makes the same split below, 0 for the speed and 1 for the sizes.
  const u64 nps = u64(ParseSizeWord(command_words[1], 1000));
  const u64 bounds[4] = {u64(ParseSizeWord(command_words[2], 1024)), u64(ParseSizeWord(command_words[3], 1024)),
                         u64(ParseSizeWord(command_words[4], 1024)), u64(ParseSizeWord(command_words[5], 1024))};
  // The pawn table's share is the hash size's place between the bounds,
  // which needs a range to place it in.
  if (nps != 0 && bounds[1] <= bounds[0]) {
    EmitMessage(kAlwaysShow, "ERROR.  adaptive needs a maximum hash size above the minimum.\n");
    return kCommandDone;
  }
  // Nothing is stored before the check above has passed, so a refused command leaves the earlier
  // settings whole. A speed of 0 skips that check and is stored with whatever bounds came with it.
  adaptive_nps = nps;
  adaptive_hash_min = bounds[0];
  adaptive_hash_max = bounds[1];
  adaptive_pawn_hash_min = bounds[2];
  adaptive_pawn_hash_max = bounds[3];
  EmitMessage(kShowGeneral, "adaptive estimated NPS =  %s\n", FormatSizeUnits(adaptive_nps, 0));
  EmitMessage(kShowGeneral, "adaptive minimum hsize =  %s\n", FormatSizeUnits(adaptive_hash_min, 1));
  EmitMessage(kShowGeneral, "adaptive maximum hsize =  %s\n", FormatSizeUnits(adaptive_hash_max, 1));
  EmitMessage(kShowGeneral, "adaptive minimum psize =  %s\n", FormatSizeUnits(adaptive_pawn_hash_min, 1));
  EmitMessage(kShowGeneral, "adaptive maximum psize =  %s\n", FormatSizeUnits(adaptive_pawn_hash_max, 1));
  return kCommandDone;
}
