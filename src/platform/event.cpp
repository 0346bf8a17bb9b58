#include "platform/event.h"

#include <chrono>

Event::Event(Kind kind, bool initiallySignalled) : kind_(kind), signalled_(initiallySignalled) {}

void Event::Set() {
  // Notified under the lock: a waiter that wakes may destroy the event at once (an event on
  // its stack), so the condition variable must not be touched after the lock is released.
  std::lock_guard lock(mutex_);
  signalled_ = true;
  if (kind_ == kAutoReset)
    cond_.notify_one();
  else
    cond_.notify_all();
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

bool Event::Wait(int timeoutMs) {
  std::unique_lock lock(mutex_);
  auto ready = [this] { return signalled_; };
  if (timeoutMs < 0) {
    cond_.wait(lock, ready);
  } else if (!cond_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return false;
  }
  if (kind_ == kAutoReset) signalled_ = false;
  return true;
}

bool Event::IsSet() const {
  std::lock_guard lock(mutex_);
  return signalled_;
}
