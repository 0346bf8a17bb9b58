#include "platform/event.h"

#include <chrono>

Event::Event(Kind kind, bool initiallySignalled) : kind_(kind), signalled_(initiallySignalled) {}

void Event::Set() {
  {
    std::lock_guard lock(mutex_);
    signalled_ = true;
  }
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
