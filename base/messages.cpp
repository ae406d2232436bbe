#include "base/messages.h"

#include <cstdarg>

int verbosity_mask = kDefaultVerbosity;
int trace_setting;
int output_wrap_width = 80;
FILE* message_log = nullptr;
char log_file_name[kLogNameSize];
int log_number = 0;

void EmitMessage(int mask, const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (mask & verbosity_mask) {
    va_list console;
    va_copy(console, args);
    vprintf(format, console);
    va_end(console);
  }
  // Flushed even when filtered out: an interface waiting on a pipe must
  // see whatever was printed before this point.
  fflush(stdout);
  if (message_log) {
    vfprintf(message_log, format, args);
    fflush(message_log);
  }
  va_end(args);
}
