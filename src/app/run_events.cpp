/*
 * Passes events between threads under one mutex: Push appends and signals, WaitForEvent sleeps
 * until something is queued, and TakeAll empties the queue in one step.
 */
#include "app/run_events.h"

#include <chrono>

void RunEventQueue::Push(RunEvent event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  changed_.notify_all();
  // Runs with the mutex released, so a wake that calls TakeAll directly does not deadlock.
  if (wake_) wake_();
}

std::vector<RunEvent> RunEventQueue::TakeAll() {
  std::lock_guard lock(mutex_);
  std::vector<RunEvent> taken(std::make_move_iterator(events_.begin()),
                              std::make_move_iterator(events_.end()));
  events_.clear();
  return taken;
}

bool RunEventQueue::WaitForEvent(int timeoutMs) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return !events_.empty(); });
}
