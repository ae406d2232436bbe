// The xboard/winboard protocol commands and the command-file commands.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands/command.h"
#include "commands/command_handlers.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "interface/input.h"
#include "base/messages.h"
#include "interface/protocol.h"
#include "base/number_argument.h"
#include "interface/startup.h"
#include "search/threads.h"

int post_thinking;
int scale_setting;
char book_moves_text[128];

namespace {

constexpr int kPingQueueSize = 64;
constexpr int kPingTextSize = 32;
char ping_queue[kPingQueueSize][kPingTextSize];
int ping_count;

}  // namespace

void QueuePing(const char* text) {
  // A full queue answers its oldest ping now rather than drop one.
  if (ping_count == kPingQueueSize) {
    std::printf("pong %s\n", ping_queue[0]);
    std::fflush(stdout);
    std::memmove(ping_queue[0], ping_queue[1], sizeof(ping_queue[0]) * (kPingQueueSize - 1));
    ping_count--;
  }
  std::snprintf(ping_queue[ping_count++], kPingTextSize, "%s", text);
  pending_ping = ping_count;
}

void AnswerPendingPings() {
  for (int i = 0; i < ping_count; i++) EmitMessage(kAlwaysShow, "pong %s\n", ping_queue[i]);
  ping_count = 0;
  pending_ping = 0;
}

int CommandXboard(SearchBlock*) {
  if (protocol_mode) return kCommandDone;
  std::signal(SIGINT, SIG_IGN);
  verbosity_mask &= kProtocolVerbosityBits;
  protocol_mode = 1;
  if (thread_limit > 1)
    std::printf("\ntellicsnoalias kibitz Hello from Tamrik v%s! (%d cpus)\n", version_text, thread_limit);
  else
    std::printf("\ntellicsnoalias kibitz Hello from Tamrik v%s! (%d cpu)\n", version_text, 1);
  std::fflush(stdout);
  return kCommandDone;
}

int CommandProtover(SearchBlock*) {
  const long long version = word_count > 1 ? ReadNumber(command_words[1]) : 0;
  if (version < 1 || version > 3) {
    EmitMessage(kAlwaysShow, "ERROR, bogus xboard protocol version received.\n");
    return kCommandDone;
  }
  if (version == 1) return kCommandDone;
  EmitMessage(kAlwaysShow, "feature ping=1 setboard=1 san=1 time=1 draw=1\n");
  EmitMessage(kAlwaysShow, "feature sigint=0 sigterm=0 reuse=1 analyze=1\n");
  EmitMessage(kAlwaysShow, "feature myname=\"Tamrik-%s\" name=1\n", version_text);
  EmitMessage(kAlwaysShow, "feature playother=1 colors=0\n");
  EmitMessage(kAlwaysShow, "feature variants=\"normal,nocastle\"\n");
  EmitMessage(kAlwaysShow, "feature done=1\n");
  features_sent = 1;
  return kCommandDone;
}

int CommandPing(SearchBlock*) {
  const char* text = word_count > 1 ? command_words[1] : "";
  if (ponder_active)
    EmitMessage(kAlwaysShow, "pong %s\n", text);
  else
    QueuePing(text);
  return kCommandDone;
}

int CommandPost(SearchBlock*) {
  post_thinking = 1;
  return kCommandDone;
}

int CommandNopost(SearchBlock*) {
  post_thinking = 0;
  return kCommandDone;
}

int CommandPlayother(SearchBlock*) {
  force_mode = 0;
  return kCommandDone;
}

int CommandAccepted(SearchBlock*) { return kCommandDone; }

int CommandRejected(SearchBlock*) {
  EmitMessage(kAlwaysShow, "ERROR.  feature %s rejected by xboard\n", word_count > 1 ? command_words[1] : "");
  return kCommandDone;
}

int CommandStatus(SearchBlock*) {
  if (!protocol_mode) return kNotACommand;
  std::printf("stat01: 0 0 0 0 0\n");
  std::fflush(stdout);
  return kCommandDone;
}

// "beep", "bogus", "random": protocol words with no effect; outside the
// protocol the line is tried as a move.
int CommandIgnoredInProtocol(SearchBlock*) { return protocol_mode; }

int CommandBk(SearchBlock*) {
  std::printf("\t%s\n\n", book_moves_text);
  std::fflush(stdout);
  return protocol_mode;
}

// The features announce only "normal" and "nocastle"; both are played as
// normal chess, and any other name is refused in the protocol's error form.
// No variant command starts a search: the interface sends "go" for that.
int CommandVariant(SearchBlock*) {
  std::printf("command=[%s]\n", input_line);
  const char* name = word_count > 1 ? command_words[1] : "";
  if (std::strcmp(name, "normal") != 0 && std::strcmp(name, "nocastle") != 0)
    std::printf("Error (unsupported variant): %s\n", name);
  std::fflush(stdout);
  return kCommandDone;
}

int CommandIgnored(SearchBlock*) { return kCommandDone; }

int CommandScale(SearchBlock*) {
  if (word_count > 1) {
    const long long scale = ReadNumber(command_words[1]);
    scale_setting = int(scale < -2000000000 ? -2000000000 : scale > 2000000000 ? 2000000000 : scale);
  }
  return kCommandDone;
}

int CommandBatch(SearchBlock*) {
  if (word_count > 1 && std::strcmp(command_words[1], "on") == 0)
    batch_mode = 1;
  else if (word_count > 1 && std::strcmp(command_words[1], "off") == 0)
    batch_mode = 0;
  else
    return PrintUsage("batch on|off");
  return kCommandDone;
}

int CommandInput(SearchBlock*) {
  ResplitCommandLine(" \t=");
  if (word_count < 2) return PrintUsage("input <filename>");
  if (!FileNameWordIsWhole(1)) return kCommandDone;
  // One command file at a time: a nested file would leave the outer one
  // open with its rest unread.
  if (command_source != stdin) {
    EmitMessage(kAlwaysShow, "ERROR.  \"input\" cannot be nested; \"%s\" ignored.\n", command_words[1]);
    return kCommandDone;
  }
  FILE* file = OpenCommandFile(command_words[1]);
  if (!file) {
    std::printf("file does not exist.\n");
    std::fflush(stdout);
    return kCommandDone;
  }
  SetCommandSource(file);
  // The file is the user's own only when the user named it: a file that a
  // personality or other file named by "input" gets that file's rights,
  // none, and its "!" lines stay refused.
  user_command_file = command_line_from_user ? file : nullptr;
  return kCommandDone;
}
