// SpinUntil: a short wait that stays awake before a thread goes to sleep. In a link exchange the
// next message or reply usually comes within tens of microseconds, while waking a thread that
// sleeps costs ten or more (far more on an idle virtual CPU); looking again for a while first
// keeps each hop between the link's threads cheap. The spin yields the processor on every round,
// so that a thread that is about to answer is never kept off its core by the spinner. Any thread.
#pragma once
#include <chrono>
#include <thread>

// How long a waiting link thread stays awake before it sleeps.
inline constexpr std::chrono::microseconds kSpinBeforeSleep{100};

// Calls ready() until it is true or budget has passed; returns its last answer.
template <typename Ready>
bool SpinUntil(Ready ready, std::chrono::nanoseconds budget) {
  const auto end = std::chrono::steady_clock::now() + budget;
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::yield();
  }
}
