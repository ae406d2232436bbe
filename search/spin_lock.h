// The spin lock every shared structure of the engine uses.
#pragma once

#include <atomic>

// 0 free, 1 held. Taken by an atomic exchange with acquire order, released
// by a store with release order.
struct SpinLock {
  std::atomic<int> held{0};
};

void LockSpin(SpinLock& lock);
void UnlockSpin(SpinLock& lock);

// Console output during a search: progress, thinking and trace lines.
extern SpinLock output_lock;
// The root score and best move when a root split changes them.
extern SpinLock best_line_lock;
