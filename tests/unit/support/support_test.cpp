// The test support that other tests lean on: if one of these is wrong, the tests that use it
// pass or fail for the wrong reason.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/event.h"
#include "support/loopback_addresses.h"
#include "support/phonesim_runner.h"
#include "support/scripted_ui_host.h"
#include "support/thread_activity.h"
#include "support/wait_for.h"

namespace {

TEST(LoopbackBlock, AHeldBlockIsNeverHandedOutAgainUntilItGoes) {
  const unsigned hint = static_cast<unsigned>(getpid()) + 7919;
  auto first = LoopbackBlock::Take(hint);
  auto second = LoopbackBlock::Take(hint);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->Address(1), second->Address(1));
  // This process's own block is held too.
  EXPECT_NE(first->Address(1) & ~255u, LoopbackAddress(1) & ~255u);
  EXPECT_NE(second->Address(1) & ~255u, LoopbackAddress(1) & ~255u);

  const std::uint32_t freed = first->Address(1);
  first.reset();
  auto again = LoopbackBlock::Take(hint);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Address(1), freed);
  EXPECT_EQ(again->Address(254) - again->Address(1), 253u);
}

TEST(WaitUntilOtherThreadsIdle, WaitsWhileAnotherThreadWorks) {
  std::atomic<bool> stop{false};
  std::thread busy([&] {
    while (!stop) {
    }
  });
  EXPECT_FALSE(WaitUntilOtherThreadsIdle(std::chrono::milliseconds(100)));
  stop = true;
  busy.join();

  Event never;  // not set: the waiter sleeps in it
  std::thread waiter([&] { never.Wait(10000); });
  EXPECT_TRUE(WaitUntilOtherThreadsIdle());
  never.Set();
  waiter.join();
}

TEST(ScriptedUiHost, HeldBoxBlocksItsWorkerUntilReleasedThenTakesTheScriptedAnswer) {
  ScriptedUiHost host;
  host.QueueAnswer(MessageAnswer::kNo);
  host.Hold();
  std::atomic<bool> answered{false};
  MessageAnswer answer = MessageAnswer::kOk;
  std::thread worker([&] {
    answer = host.ShowMessage("sure?", MessageStyle::kQuestion);
    answered = true;
  });
  ASSERT_TRUE(host.WaitForMessages(1));
  EXPECT_TRUE(WaitUntilOtherThreadsIdle());  // the worker waits in the box
  EXPECT_FALSE(answered);
  host.Release();
  worker.join();
  EXPECT_EQ(answer, MessageAnswer::kNo);
  EXPECT_NE(host.Messages()[0].thread, std::this_thread::get_id());
  // Without a queued answer a question gets Yes, any other box OK.
  EXPECT_EQ(host.ShowMessage("again?", MessageStyle::kQuestion), MessageAnswer::kYes);
  EXPECT_EQ(host.ShowMessage("done", MessageStyle::kInformation), MessageAnswer::kOk);
  EXPECT_EQ(host.Messages().size(), 3u);
}

TEST(PhonesimRunner, MarkerSessionComesAfterEveryEarlierSession) {
  PhonesimOptions options;
  options.exe = PHONESIM_EXE;
  options.phones = LoopbackAddressText(1);
  PhonesimRunner sim(options);
  ASSERT_TRUE(sim.Ready());
  auto none = sim.SessionsBeforeMarker(LoopbackAddressText(1));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());

  // One read request, then a hang-up: its record must come before the next marker's.
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in phone{};
  phone.sin_family = AF_INET;
  phone.sin_port = htons(8739);
  phone.sin_addr.s_addr = htonl(LoopbackAddress(1));
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&phone), sizeof phone), 0);
  ASSERT_EQ(send(fd, "sh", 2, 0), 2);
  char reply[128];
  ASSERT_EQ(recv(fd, reply, sizeof reply, MSG_WAITALL), 128);
  close(fd);
  auto one = sim.SessionsBeforeMarker(LoopbackAddressText(1));
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 2u);  // the first marker and the read
  EXPECT_EQ((*one)[1].kind, "read");
}

}  // namespace
