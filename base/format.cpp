/*
 * Turns times and counts into short strings, with a separate thread-local buffer in each function.
 * Times change from seconds to minutes at 6000 centiseconds.
 */
#include "base/format.h"

#include <cstdio>

namespace {

// Large enough for the widest value of every argument type.
constexpr int kFormatBufferSize = 32;

}  // namespace

const char* FormatTime(u32 centiseconds) {
  thread_local char buffer[kFormatBufferSize];
  // 12345 gives "2:03": 12345 / 6000 = 2 and 123 % 60 = 3, the fraction dropped.
  if (centiseconds > 5999)
    snprintf(buffer, sizeof buffer, "%u:%02u", centiseconds / 6000, (centiseconds / 100) % 60);
  else
    snprintf(buffer, sizeof buffer, "%.2f", centiseconds / 100.0);
  return buffer;
}

const char* FormatTimeFixed(u32 centiseconds) {
  thread_local char buffer[kFormatBufferSize];
  // Both forms fill six characters up to 999 minutes, which keeps columns aligned.
  if (centiseconds > 5999)
    snprintf(buffer, sizeof buffer, "%3u:%02u", centiseconds / 6000, (centiseconds / 100) % 60);
  else
    snprintf(buffer, sizeof buffer, "%6.2f", centiseconds / 100.0);
  return buffer;
}

const char* FormatCount(u64 count) {
  thread_local char buffer[kFormatBufferSize];
  if (count < 1000)
    snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(count));
  else if (count > 999999)
    snprintf(buffer, sizeof buffer, "%.1fM", count / 1000000.0);
  else
    snprintf(buffer, sizeof buffer, "%lluK", static_cast<unsigned long long>(count / 1000));
  return buffer;
}
