// LoaderSlots: the count of running loaders and their window slots, shared by the dispatcher
// and the per-phone workers of one run. Claiming takes the lowest free slot under a lock, so
// two loaders of one run never share one. The dispatcher sleeps until a loader ends instead of
// polling. Any thread.
#pragma once
#include <array>
#include <condition_variable>
#include <mutex>

#include "firmware/firmware_state.h"

class LoaderSlots {
 public:
  // The dispatcher, before it starts a worker: counts one more loader running.
  void CountStart();
  // The worker's first step: the lowest free slot, marked busy. A free slot always exists while
  // at most kLoaderMaxLimit loaders are counted.
  int Claim();
  // The worker's last step: frees the slot and counts the loader as ended; wakes the dispatcher.
  void Release(int slot);

  // Waits until fewer than limit loaders run, or stop() becomes true (checked on each wake).
  template <typename StopPredicate>
  void WaitForRoom(int limit, StopPredicate stop) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return loadersRunning_ < limit || stop(); });
  }
  // Waits until no loader runs.
  void WaitForNone();
  // Wakes a waiting dispatcher so that it looks at its stop predicate again.
  void Wake();

  int Running() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int loadersRunning_ = 0;
  std::array<bool, kLoaderMaxLimit> slotBusy_{};
};
