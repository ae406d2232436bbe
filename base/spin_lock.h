// The spin lock every shared structure of the engine uses, and the atomic
// int kept alone on its cache line.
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

// An atomic int alone on its cache line: a word that every thread writes
// often must not share a line with the words they only read at each node.
struct alignas(64) ExclusiveLineInt : std::atomic<int> {
  using std::atomic<int>::atomic;
  using std::atomic<int>::operator=;
};
