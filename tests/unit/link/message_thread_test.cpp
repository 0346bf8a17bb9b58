// The platform pieces the link stands on: a thread's message queue and handlers, targets that
// can go away while messages to them are under way, and the ordered poll wait.
#include "platform/message_thread.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/message_target.h"
#include "platform/pooled_thread.h"
#include "platform/wait_events.h"
#include "support/thread_activity.h"
#include "support/wait_for.h"

namespace {

constexpr UINT kMsgA = 0x400;
constexpr UINT kMsgB = 0x401;
constexpr UINT kRun = 0x402;  // lParam: std::function<void()>*

// Counts how many of these have been freed.
struct Tracked {
  static inline std::atomic<int> freed{0};
  ~Tracked() { ++freed; }
};

// Runs f on thread t and waits for it.
void RunOn(MessageThread& t, std::function<void()> f) {
  Event done;
  std::function<void()> job = [&] {
    f();
    done.Set();
  };
  ASSERT_TRUE(t.PostThreadMessage(kRun, 0, reinterpret_cast<LPARAM>(&job)));
  ASSERT_TRUE(done.Wait(2000));
}

void BindRun(MessageThread& t) {
  t.OnThreadMessage(kRun, [](WPARAM, LPARAM l) {
    (*reinterpret_cast<std::function<void()>*>(l))();
    return LRESULT{0};
  });
}

TEST(MessageThread, DispatchesThreadMessagesInOrderByNumber) {
  std::vector<std::pair<UINT, WPARAM>> seen;  // written on t only, read after the join
  Event finished;
  {
    MessageThread t;
    t.OnThreadMessage(kMsgA, [&](WPARAM w, LPARAM) {
      seen.emplace_back(kMsgA, w);
      return LRESULT{0};
    });
    t.OnThreadMessage(kMsgB, [&](WPARAM w, LPARAM) {
      seen.emplace_back(kMsgB, w);
      if (w == 99) finished.Set();
      return LRESULT{0};
    });
    // Posted before the loop runs: kept until it does.
    for (WPARAM i = 0; i < 50; ++i) ASSERT_TRUE(t.PostThreadMessage(i % 2 ? kMsgB : kMsgA, i, 0));
    ASSERT_TRUE(t.PostThreadMessage(0x4FF, 0, 0));  // nothing bound: ignored
    ASSERT_TRUE(t.PostThreadMessage(kMsgB, 99, 0));
    ASSERT_TRUE(t.StartLoop());
    ASSERT_TRUE(finished.Wait(2000));
  }
  ASSERT_EQ(seen.size(), 51u);
  for (WPARAM i = 0; i < 50; ++i) EXPECT_EQ(seen[i], std::make_pair(i % 2 ? kMsgB : kMsgA, i));
}

TEST(MessageThread, BuffersOfDroppedMessagesAreFreed) {
  Tracked::freed = 0;
  {
    MessageThread t;
    BindRun(t);
    ASSERT_TRUE(t.StartLoop());
    MessageTarget* target = new MessageTarget;
    RunOn(t, [&] { ASSERT_TRUE(target->Create()); });
    const TargetHandle handle = target->Handle();
    RunOn(t, [&] { delete target; });
    // To a target that is gone: dropped at once.
    EXPECT_FALSE(PostMessage(handle, kMsgA, 0, std::make_unique<Tracked>()));
    EXPECT_EQ(Tracked::freed, 1);
    EXPECT_EQ(SendMessage(handle, kMsgA, 0, 0), 0);
    // Still queued when the thread goes away: freed with the queue.
    t.Quit();
    t.PostThreadMessage(kMsgA, 0, 0, MakeOwnedParam(std::make_unique<Tracked>()));
  }
  EXPECT_EQ(Tracked::freed, 2);
}

TEST(MessageTarget, HandlersRunOnTheBoundThreadAndSendReturnsTheResult) {
  MessageThread t;
  BindRun(t);
  ASSERT_TRUE(t.StartLoop());
  MessageTarget target;
  std::thread::id ranOn;
  Event handled;
  Tracked::freed = 0;
  target.OnMessage(kMsgA, [&](WPARAM w, LPARAM l) {
    ranOn = std::this_thread::get_id();
    if (w == 1) {
      EXPECT_EQ(Tracked::freed, 0);  // the buffer lives while its handler runs
    }
    EXPECT_NE(l, 0);
    handled.Set();
    return static_cast<LRESULT>(w * 2);
  });
  std::thread::id loopThread;
  RunOn(t, [&] {
    loopThread = std::this_thread::get_id();
    ASSERT_TRUE(target.Create());
    EXPECT_EQ(SendMessage(target.Handle(), kMsgA, 4, 1), 8);  // same thread: direct
  });
  ASSERT_TRUE(PostMessage(target.Handle(), kMsgA, 1, std::make_unique<Tracked>()));
  ASSERT_TRUE(handled.Wait(2000));
  EXPECT_EQ(ranOn, loopThread);
  EXPECT_EQ(SendMessage(target.Handle(), kMsgA, 21, 1), 42);  // from another thread
  EXPECT_EQ(Tracked::freed, 1);
  RunOn(t, [&] { target.Destroy(); });
}

TEST(MessageThread, AsyncSelectCallsBackOnceOnTheThreadUnlessCancelled) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  MessageThread t;
  BindRun(t);
  ASSERT_TRUE(t.StartLoop());
  std::atomic<int> calls{0}, cancelledCalls{0};
  Event called;
  RunOn(t, [&] {
    int cancelled = t.AsyncSelect(pair[0], POLLIN, [&](short) { ++cancelledCalls; });
    t.CancelAsyncSelect(cancelled);
    t.AsyncSelect(pair[0], POLLIN, [&](short revents) {
      EXPECT_TRUE(MessageThread::Current() == &t);
      EXPECT_TRUE(revents & POLLIN);
      ++calls;
      called.Set();
    });
  });
  ASSERT_EQ(write(pair[1], "x", 1), 1);
  ASSERT_TRUE(called.Wait(2000));
  RunOn(t, [] {});  // one more round of the loop: still readable, but the watch is done
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(cancelledCalls, 0);
  close(pair[0]);
  close(pair[1]);
}

TEST(PooledThread, JoinWaitsForTheFunctionAndAParkedThreadIsReused) {
  std::thread::id first, second;
  std::atomic<bool> finished{false};
  bool firstCurrent = false;
  const int tester = CurrentThreadId();
  {
    PooledThread t;
    // A thread of its own (nothing is parked yet) that asks at once whether it is the runner,
    // and ends only once the test thread sleeps in Join.
    ASSERT_TRUE(t.Start([&] {
      firstCurrent = t.IsCurrent();
      EXPECT_FALSE(finished);
      EXPECT_TRUE(WaitFor([&] { return IsThreadAsleep(tester); }));
      first = std::this_thread::get_id();
      finished = true;
    }));
    EXPECT_FALSE(t.IsCurrent());
    t.Join();
    EXPECT_TRUE(finished);  // and first is safe to read
    EXPECT_TRUE(firstCurrent);
    EXPECT_FALSE(t.Joinable());
  }
  PooledThread again;
  bool current = false;
  ASSERT_TRUE(again.Start([&] {
    second = std::this_thread::get_id();
    current = again.IsCurrent();
  }));
  again.Join();
  EXPECT_EQ(first, second);
  EXPECT_TRUE(current);
}

TEST(WaitList, ReportsFirstSignalledInListOrderAndResetsOnlyAutoEvents) {
  PollEvent autoEvent(PollEvent::kAutoReset), manual(PollEvent::kManualReset);
  ASSERT_TRUE(autoEvent.Valid() && manual.Valid());
  WaitList list;
  list.AddEvent(&autoEvent);
  list.AddEvent(&manual);
  EXPECT_EQ(list.Wait(0), WaitList::kWaitTimeout);
  manual.Set();
  autoEvent.Set();
  EXPECT_EQ(list.Wait(-1), 0);  // both ready: the earlier entry wins
  EXPECT_EQ(list.Wait(-1), 1);  // the auto event was consumed
  EXPECT_EQ(list.Wait(-1), 1);  // the manual one stays signalled
  list.SetEvents(1, 0);
  EXPECT_EQ(list.Wait(0), WaitList::kWaitTimeout);
}

}  // namespace
