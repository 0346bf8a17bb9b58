/*
 * Counts loaders and hands out slots under one mutex. A loader is counted before it claims a slot,
 * and Release undoes both under one lock.
 */
#include "firmware/loader_slots.h"

void LoaderSlots::CountStart() {
  std::lock_guard lock(mutex_);
  ++loadersRunning_;
}

int LoaderSlots::Claim() {
  std::lock_guard lock(mutex_);
  for (int slot = 0; slot < kLoaderMaxLimit; ++slot) {
    if (!slotBusy_[slot]) {
      slotBusy_[slot] = true;
      return slot;
    }
  }
  return kLoaderMaxLimit - 1;  // not reached: the dispatcher never counts more than the slots
}

void LoaderSlots::Release(int slot) {
  {
    std::lock_guard lock(mutex_);
    if (slot >= 0 && slot < kLoaderMaxLimit) slotBusy_[slot] = false;
    --loadersRunning_;
  }
  changed_.notify_all();
}

void LoaderSlots::WaitForNone() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return loadersRunning_ == 0; });
}

// Taking the lock keeps the notification from falling between a waiter's predicate check and its
// sleep, where it would be lost.
void LoaderSlots::Wake() {
  { std::lock_guard lock(mutex_); }
  changed_.notify_all();
}

int LoaderSlots::Running() const {
  std::lock_guard lock(mutex_);
  return loadersRunning_;
}
