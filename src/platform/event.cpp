#include "platform/event.h"

#include <chrono>

#include "platform/spin_wait.h"

Event::Event(Kind kind, bool initiallySignalled)
    : kind_(kind), signalled_(initiallySignalled), hint_(initiallySignalled) {}

void Event::Set() {
  // Notified under the lock: a waiter that wakes may destroy the event at once (an event on
  // its stack), so the condition variable must not be touched after the lock is released.
  std::lock_guard lock(mutex_);
  signalled_ = true;
  hint_.store(true, std::memory_order_release);
  if (kind_ == kAutoReset)
    cond_.notify_one();
  else
    cond_.notify_all();
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
  hint_.store(false, std::memory_order_relaxed);
}

bool Event::Wait(int timeoutMs) {
  if (spin_.count() > 0 && timeoutMs != 0)
    SpinUntil([this] { return hint_.load(std::memory_order_acquire); }, spin_);
  std::unique_lock lock(mutex_);
  auto ready = [this] { return signalled_; };
  if (timeoutMs < 0) {
    cond_.wait(lock, ready);
  } else if (!cond_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return false;
  }
  if (kind_ == kAutoReset) {
    signalled_ = false;
    hint_.store(false, std::memory_order_relaxed);
  }
  return true;
}

bool Event::IsSet() const {
  std::lock_guard lock(mutex_);
  return signalled_;
}
