#include "base/spin_lock.h"

// Each global lock has a cache line of its own, so that taking one does
// not disturb the words the search threads read at every node.
alignas(64) SpinLock output_lock;
alignas(64) SpinLock best_line_lock;

void LockSpin(SpinLock& lock) {
  while (lock.held.exchange(1, std::memory_order_acquire) == 1) {
    // Wait with plain reads so the cache line is not bounced by writes.
    while (lock.held.load(std::memory_order_relaxed) == 1) CpuPause();
  }
}

void UnlockSpin(SpinLock& lock) { lock.held.store(0, std::memory_order_release); }
