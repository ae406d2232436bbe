// The time texts of the command line: reading hours:minutes:seconds and
// printing a clock.
#pragma once

// Reads "h:m:s", "m:s" or "s"; the unit is the caller's last field. An
// illegal character is reported and skipped; an empty text gives 0. The
// sum is held at 10^12, so a long text never overflows.
long long TimeTextToSeconds(const char* text);
// "%3u:%02u:%02u" from centiseconds, in a buffer the next call overwrites.
const char* FormatHoursMinutesSeconds(int centiseconds);
// "%3u:%02u" (hours and minutes) in a buffer of its own.
const char* FormatHoursMinutes(int centiseconds);
