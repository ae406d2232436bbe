#include "search/spin_lock.h"

SpinLock output_lock;
SpinLock best_line_lock;

void LockSpin(SpinLock& lock) {
  while (lock.held.exchange(1, std::memory_order_acquire) == 1) {
    // Wait with plain reads so the cache line is not bounced by writes.
    while (lock.held.load(std::memory_order_relaxed) == 1) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
  }
}

void UnlockSpin(SpinLock& lock) { lock.held.store(0, std::memory_order_release); }
