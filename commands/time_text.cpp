/*
 * Converts between clock text and numbers. Reading folds the fields from left to right in base 60;
 * printing splits centiseconds by division into a per-thread buffer, one for each formatter.
 */
#include "commands/time_text.h"

#include <cstdio>

#include "base/messages.h"

long long TimeTextToSeconds(const char* text) {
  // Long texts are held at a ceiling far above any time a caller accepts,
  // so that no digit count can overflow the sum.
  constexpr long long kCeiling = 1000000000000LL;
  long long accumulated = 0, field = 0;
  for (const char* c = text; *c; c++) {
    if (*c >= '0' && *c <= '9') {
      field = field * 10 + (*c - '0');
      if (field > kCeiling) field = kCeiling;
    } else if (*c == ':') {
      // "1:30:05" goes from 1 to 90 here, and the final step gives 90 * 60 + 5 = 5405.
      accumulated = accumulated * 60 + field;
      if (accumulated > kCeiling) accumulated = kCeiling;
      field = 0;
    } else {
      // The field is kept, so digits on both sides of the skipped character join: "1x5" reads as
      // 15.
      EmitMessage(kAlwaysShow, "illegal character in time, please re-enter\n");
    }
  }
  const long long total = accumulated * 60 + field;
  return total > kCeiling ? kCeiling : total;
}

const char* FormatHoursMinutesSeconds(int centiseconds) {
  thread_local char text[32];
  const unsigned value = unsigned(centiseconds);
  // 754321 centiseconds print as 2:05:43.
  std::snprintf(text, sizeof(text), "%3u:%02u:%02u", value / 360000, value / 6000 % 60, value / 100 % 60);
  return text;
}

const char* FormatHoursMinutes(int centiseconds) {
  thread_local char text[32];
  const unsigned value = unsigned(centiseconds);
  std::snprintf(text, sizeof(text), "%3u:%02u", value / 360000, value / 6000 % 60);
  return text;
}
