#include "support/wait_for.h"

#include <algorithm>
#include <thread>

bool WaitFor(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // Starts at 100 us so that quick events are seen quickly; grows to 5 ms so that a long wait
  // does not busy the machine.
  std::chrono::microseconds pause(100);
  while (!predicate()) {
    if (std::chrono::steady_clock::now() >= end) return predicate();
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(5));
  }
  return true;
}
