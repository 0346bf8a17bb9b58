// Event: auto and manual reset, timed waits, and waking waiters on other threads.
#include "platform/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "support/thread_activity.h"
#include "support/wait_for.h"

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

  // Set once the test thread sleeps in its wait.
  const int waiter = CurrentThreadId();
  std::thread setter([&] {
    EXPECT_TRUE(WaitFor([&] { return IsThreadAsleep(waiter); }));
    e.Set();
  });
  EXPECT_TRUE(e.Wait(10000));
  setter.join();
}

TEST(Event, InfiniteWaitEndsWhenAnotherThreadSets) {
  Event e;
  std::atomic<bool> woke{false};
  std::atomic<int> waiterId{0};
  std::thread waiter([&] {
    waiterId = CurrentThreadId();
    woke = e.Wait(Event::kInfinite);
  });
  EXPECT_TRUE(WaitFor([&] { return waiterId != 0 && IsThreadAsleep(waiterId); }));
  EXPECT_FALSE(woke);
  e.Set();
  waiter.join();
  EXPECT_TRUE(woke);
}

// One Set of an auto-reset event releases one waiter, the others wait on; a manual-reset event
// releases all.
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
        if (e.Wait(10000)) ++woke;
      });
    EXPECT_TRUE(WaitUntilOtherThreadsIdle());  // all three wait
    e.Set();
    EXPECT_TRUE(WaitFor([&] { return woke == c.released; })) << "kind " << c.kind;
    EXPECT_TRUE(WaitUntilOtherThreadsIdle());  // the others wait again
    EXPECT_EQ(woke, c.released) << "kind " << c.kind;
    // Let the others go one Set at a time (an auto-reset event holds one).
    for (int n = c.released + 1; n <= 3; ++n) {
      e.Set();
      EXPECT_TRUE(WaitFor([&] { return woke == n; })) << "kind " << c.kind;
    }
    for (auto& t : waiters) t.join();
  }
}

}  // namespace
