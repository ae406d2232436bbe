// The spin lock every shared structure of the engine uses.
#pragma once

#include <atomic>

// 0 free, 1 held. Taken by an atomic exchange with acquire order, released
// by a store with release order.
struct SpinLock {
  std::atomic<int> held{0};
};

// The processor's hint that the thread is spinning.
inline void CpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

void LockSpin(SpinLock& lock);
void UnlockSpin(SpinLock& lock);

// Console output during a search: progress, thinking and trace lines.
extern SpinLock output_lock;
// The root move list, the root score and the best line whenever threads
// share the root; the time test and the input handler read them under it.
extern SpinLock best_line_lock;
