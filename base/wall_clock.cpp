#include "base/wall_clock.h"

#include <time.h>

i32 WallClockCentiseconds() {
  // A steady clock, so that a clock change never makes a search think it
  // ran for hours or for negative time.
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const i64 centiseconds = i64(now.tv_sec) * 100 + now.tv_nsec / 10000000;
  return static_cast<i32>(static_cast<u32>(centiseconds));
}
