// The chess-server commands: what the program announces (kibitz and
// whisper level, channel) and whether it plays on for a swindle in a
// tablebase draw.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/command.h"
#include "commands/command_handlers.h"
#include "interface/game_state.h"
#include "base/number_argument.h"
#include "interface/opponent_settings.h"

namespace {

// Whisper levels are kibitz levels with this bit. The announcements know
// the levels 0 to 15; a kibitz level may carry the whisper bit itself.
constexpr int kWhisperLevelBit = 16;
constexpr long long kHighestLevel = 15;

}  // namespace

int CommandKibitz(SearchBlock*) {
  if (word_count < 2) return PrintUsage("kibitz <level>");
  long long level = 0;
  if (ReadNumberInRange(command_words[1], 0, kHighestLevel | kWhisperLevelBit, "kibitz level", &level))
    kibitz_level = int(level);
  return kCommandDone;
}

int CommandWhisper(SearchBlock*) {
  if (word_count < 2) return PrintUsage("whisper <level>");
  long long level = 0;
  if (ReadNumberInRange(command_words[1], 0, kHighestLevel, "whisper level", &level))
    kibitz_level = int(level) + kWhisperLevelBit;
  return kCommandDone;
}

int CommandChannel(SearchBlock*) {
  ResplitCommandLine(" \t;");
  if (word_count < 2) return PrintUsage("channel <n> [title]");
  const int channel = std::atoi(command_words[1]);
  if (channel != 0) server_channel = channel;
  int length = 0;
  for (const char* c = command_words[2]; *c && length < kChannelNameLength; ++c)
    if (*c != '*') server_channel_name[length++] = *c;
  server_channel_name[length] = 0;
  return kCommandDone;
}

int CommandSwindle(SearchBlock*) {
  if (std::strcmp(command_words[1], "on") == 0) {
    draw_swindle_option = 1;
  } else if (std::strcmp(command_words[1], "off") == 0) {
    draw_swindle_option = 0;
  } else {
    return PrintUsage("swindle on|off");
  }
  return kCommandDone;
}
