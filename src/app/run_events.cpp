#include "app/run_events.h"

#include <chrono>

void RunEventQueue::Push(RunEvent event) {
  {
    std::lock_guard lock(m_mutex);
    m_events.push_back(std::move(event));
  }
  m_changed.notify_all();
  if (m_wake) m_wake();
}

std::vector<RunEvent> RunEventQueue::TakeAll() {
  std::lock_guard lock(m_mutex);
  std::vector<RunEvent> taken(std::make_move_iterator(m_events.begin()),
                              std::make_move_iterator(m_events.end()));
  m_events.clear();
  return taken;
}

bool RunEventQueue::WaitForEvent(int timeoutMs) {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                            [this] { return !m_events.empty(); });
}
