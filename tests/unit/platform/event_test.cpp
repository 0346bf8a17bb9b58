// Event: auto and manual reset, timed waits, and waking waiters on other threads.
#include "platform/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

TEST(Event, AutoResetIsConsumedByOneWait) {
  Event e(Event::kAutoReset);
  EXPECT_FALSE(e.Wait(0));
  e.Set();
  EXPECT_TRUE(e.IsSet());
  EXPECT_TRUE(e.IsSet());  // looking consumes nothing
  EXPECT_TRUE(e.Wait(0));
  EXPECT_FALSE(e.IsSet());
  EXPECT_FALSE(e.Wait(0));
}

TEST(Event, ManualResetStaysSignalledUntilReset) {
  Event e(Event::kManualReset, true);
  EXPECT_TRUE(e.Wait(0));
  EXPECT_TRUE(e.Wait(0));
  e.Reset();
  EXPECT_FALSE(e.Wait(0));
}

TEST(Event, TimedWaitTellsTimeOutFromSignal) {
  Event e;
  auto start = Clock::now();
  EXPECT_FALSE(e.Wait(60));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(55));

  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    e.Set();
  });
  EXPECT_TRUE(e.Wait(10000));
  setter.join();
}

TEST(Event, InfiniteWaitEndsWhenAnotherThreadSets) {
  Event e;
  std::atomic<bool> woke{false};
  std::thread waiter([&] { woke = e.Wait(Event::kInfinite); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(woke);
  e.Set();
  waiter.join();
  EXPECT_TRUE(woke);
}

// One Set of an auto-reset event releases one waiter; a manual-reset event releases all.
TEST(Event, SetReleasesOneOrAllWaiters) {
  struct Case {
    Event::Kind kind;
    int released;
  } cases[] = {{Event::kAutoReset, 1}, {Event::kManualReset, 3}};
  for (const Case& c : cases) {
    Event e(c.kind);
    std::atomic<int> woke{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
      waiters.emplace_back([&] {
        if (e.Wait(400)) ++woke;
      });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    e.Set();
    for (auto& t : waiters) t.join();
    EXPECT_EQ(woke, c.released) << "kind " << c.kind;
  }
}

}  // namespace
