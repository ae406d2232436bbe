#include "interface/input.h"

#include <cerrno>
#include <cstring>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include "commands/command.h"
#include "interface/engine_state.h"
#include "interface/game_state.h"
#include "base/messages.h"
#include "search/threads.h"

FILE* command_source = stdin;
char pending_input_text[kInputBufferSize];
int batch_mode;
int input_end_was_stdin = 1;

namespace {

int pending_length;
// Lines typed ahead on standard input while a command file is read wait
// here, so that they come after the file's lines and not among them.
char saved_stdin_text[kInputBufferSize];
int saved_stdin_length;
// A source that ended with a last line lacking its newline delivers that
// line first; its end is reported by the next take.
int deferred_end;
int deferred_end_was_stdin;

bool HasNewline() { return std::memchr(pending_input_text, '\n', pending_length) != nullptr; }

FILE* CurrentSource() { return command_source ? command_source : stdin; }

// Puts console text set aside for a command file back behind what the
// buffer holds, as much as fits; the rest follows as lines are taken, and
// before anything new is read, so the console's order is kept.
void RestoreTypedAhead() {
  if (saved_stdin_length == 0 || CurrentSource() != stdin) return;
  const int room = kInputBufferSize - 1 - pending_length;
  const int moved = saved_stdin_length < room ? saved_stdin_length : room;
  std::memcpy(pending_input_text + pending_length, saved_stdin_text, size_t(moved));
  pending_length += moved;
  pending_input_text[pending_length] = 0;
  saved_stdin_length -= moved;
  std::memmove(saved_stdin_text, saved_stdin_text + moved, size_t(saved_stdin_length));
}

}  // namespace

void SetCommandSource(FILE* source) {
  if (!source) source = stdin;
  FILE* current = CurrentSource();
  if (current == stdin && source != stdin) {
    // Console text read so far comes first, then any still set aside from
    // an earlier file: together no more than one buffer's worth.
    const int kept = pending_length < kInputBufferSize - saved_stdin_length ? pending_length
                                                                             : kInputBufferSize - saved_stdin_length;
    std::memmove(saved_stdin_text + kept, saved_stdin_text, size_t(saved_stdin_length));
    std::memcpy(saved_stdin_text, pending_input_text, size_t(kept));
    saved_stdin_length += kept;
    pending_length = 0;
    pending_input_text[0] = 0;
  }
  command_source = source;
  RestoreTypedAhead();
}

void ClearInputBuffer() {
  pending_length = 0;
  pending_input_text[0] = 0;
  deferred_end = 0;
}

int FillInputBuffer() {
  FILE* source = CurrentSource();
  // Console text set aside comes before anything the console sends later.
  if (source == stdin && saved_stdin_length > 0) {
    RestoreTypedAhead();
    return 1;
  }
  const int free_space = kInputBufferSize - 1 - pending_length;
  if (free_space <= 0) return 1;  // the taker cuts an over-long line first
  ssize_t got;
  do {
    got = read(fileno(source), pending_input_text + pending_length, size_t(free_space));
  } while (got < 0 && errno == EINTR);
  if (got < 0 && source == stdin) {
    EmitMessage(kAlwaysShow, "ERROR!  input I/O stream is unreadable, exiting.\n");
    ExitAfterStoppingThreads(1);
  }
  // A command file that cannot be read is left like one that cannot be
  // opened: reading goes back to standard input, and the game goes on.
  if (got < 0) {
    EmitMessage(kAlwaysShow, "ERROR.  command file is unreadable, reading standard input again.\n");
    got = 0;
  }
  if (got == 0) {
    const bool was_stdin = source == stdin;
    bool delivered_last_line = false;
    if (pending_length > 0 && !HasNewline()) {
      // Deliver the unterminated last line rather than lose it, and keep it
      // from being glued to the next source's first line.
      pending_input_text[pending_length++] = '\n';
      pending_input_text[pending_length] = 0;
      delivered_last_line = true;
    }
    if (!was_stdin) {
      // A later file may be given the same stream address: it must not be
      // taken for the user's command file.
      if (source == user_command_file) user_command_file = nullptr;
      std::fclose(source);
      SetCommandSource(stdin);
    }
    if (delivered_last_line) {
      deferred_end = 1;
      deferred_end_was_stdin = was_stdin;
      return 1;
    }
    input_end_was_stdin = was_stdin;
    return 0;
  }
  pending_length += int(got);
  pending_input_text[pending_length] = 0;
  return 1;
}

int TakeBufferedLine(int wait, char* destination) {
  destination[0] = 0;
  if (!HasNewline()) {
    if (deferred_end) {
      deferred_end = 0;
      input_end_was_stdin = deferred_end_was_stdin;
      return -1;
    }
    if (wait) {
      while (!HasNewline() && pending_length < kInputBufferSize - 1) {
        if (FillInputBuffer() == 0) return -1;
      }
    } else {
      if (!InputAvailable()) return 0;
      const int filled = FillInputBuffer();
      if (!HasNewline() && pending_length < kInputBufferSize - 1) return filled ? 0 : -1;
    }
  }
  // A line that fills the whole buffer without a newline is cut there; the
  // rest arrives as the next line.
  char* newline = static_cast<char*>(std::memchr(pending_input_text, '\n', pending_length));
  const int line_length = newline ? int(newline - pending_input_text) : pending_length;
  const int consumed = newline ? line_length + 1 : line_length;
  std::memcpy(destination, pending_input_text, size_t(line_length));
  destination[line_length] = 0;
  if (char* cr = std::strchr(destination, '\r')) *cr = ' ';
  pending_length -= consumed;
  std::memmove(pending_input_text, pending_input_text + consumed, size_t(pending_length));
  pending_input_text[pending_length] = 0;
  RestoreTypedAhead();
  return 1;
}

int InputAvailable() {
  // Piped console input is not polled, so a scripted game runs each
  // search to its end, and batch mode holds input back from every search;
  // but an analysis search ends only on input, so in analysis mode input
  // is always polled.
  if (!protocol_mode && !analysis_loop_active && !isatty(STDIN_FILENO)) return 0;
  if (batch_mode && !analysis_loop_active) return 0;
  if (HasNewline()) return 1;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(STDIN_FILENO, &readable);
  timeval no_wait{0, 0};
  return select(16, &readable, nullptr, nullptr, &no_wait) > 0 ? 1 : 0;
}

FILE* OpenCommandFile(const char* name) {
  FILE* file = std::fopen(name, "r");
  if (!file) return nullptr;
  // A directory opens but reads nothing but an error.
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}
