#include "interface/messages.h"

#include <sys/stat.h>

#include <cstdarg>
#include <climits>

#include "interface/startup.h"


int verbosity_mask = kDefaultVerbosity;
int trace_setting;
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

namespace {

constexpr int kHighestScannedLog = 299;
// A log this short is what an aborted run leaves behind; it is reused.
constexpr long kReusableLogSize = 1300;

bool LogExists(int number) {
  char name[kLogNameSize];
  snprintf(name, sizeof name, "%s/log.%03d", log_dir, number);
  FILE* file = fopen(name, "r");
  if (!file) return false;
  fclose(file);
  return true;
}

bool LogIsReusable(int number) {
  char name[kLogNameSize];
  snprintf(name, sizeof name, "%s/log.%03d", log_dir, number);
  FILE* file = fopen(name, "r+");
  if (!file) return false;
  struct stat info;
  const bool short_log = fstat(fileno(file), &info) == 0 && info.st_size < kReusableLogSize;
  fclose(file);
  return short_log;
}

}  // namespace

void SkipLogNumbersInUse() {
  if (log_number == 0) return;
  while (log_number < INT_MAX && LogExists(log_number)) log_number++;
}

int NextLogNumber() {
  if (log_number == 0) {
    int n = 1;
    while (n <= kHighestScannedLog && LogExists(n)) n++;
    if (LogIsReusable(n - 1)) n--;
    log_number = n;
  }
  return log_number++;
}
