// The wall clock all timing uses, in centiseconds.
#pragma once

#include "base/integers.h"

// Centiseconds from a steady clock. The value wraps like any 32-bit
// number; only differences between two readings mean anything.
i32 WallClockCentiseconds();
