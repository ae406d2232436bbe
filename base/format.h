// Text formatters for times and counts. Each returns a buffer of
// its own, valid until the same formatter is called again on the same
// thread: different formatters may share one print call, the same one not.
#pragma once

#include "base/integers.h"

// Centiseconds: "59.99" below a minute, "1:00" from 6000 on.
const char* FormatTime(u32 centiseconds);
// The same in fixed widths: "%6.2f" and "%3u:%02u".
const char* FormatTimeFixed(u32 centiseconds);
// "999", "1K" to "999K", then "1.5M".
const char* FormatCount(u64 count);
