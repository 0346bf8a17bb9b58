// The link as its callers drive it: requests in, the link's reply and closed events out,
// against a loopback peer.
#include "link/rj45_thread.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "link/link_config.h"
#include "link_test_env.h"
#include "loopback_server.h"
#include "platform/debug_out.h"
#include "platform/registry.h"
#include "support/thread_activity.h"
#include "support/wait_for.h"

using namespace linktest;

namespace {

std::string Block(int k) {
  std::string b(kCaptureBlockSize, '\0');
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(k * 7 + i);
  return b;
}

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(env_.SetUp()); }
  void TearDown() override { env_.TearDown(); }

  void SetPeer(std::uint32_t hostOrder, std::uint16_t port) { peer_ = {hostOrder, port}; }

  // Starts a link to the test's loopback peer and waits for its connection, as the callers do.
  CRj45Thread* Open(Peer* peer) {
    EXPECT_TRUE(server_.Listen(TestAddress()));
    SetPeer(server_.address(), server_.port());
    CRj45Thread* link = CRj45Thread::Start(peer_, events_);
    EXPECT_NE(link, nullptr);
    *peer = server_.Accept();
    EXPECT_TRUE(peer->valid());
    EXPECT_TRUE(events_.reply.Wait(2000));
    return link;
  }

  void Hangup(CRj45Thread* link) {
    link->Hangup();
    EXPECT_TRUE(events_.closed.Wait(2000));
  }

  // Waits until the link has taken in what the peer sent and done all it will do with it:
  // the bytes are on the link's side and every other thread is asleep again.
  static void Settle(Peer& peer) {
    ASSERT_TRUE(peer.Delivered());
    ASSERT_TRUE(WaitUntilOtherThreadsIdle());
  }

  LinkTestEnv env_;
  LoopbackServer server_;
  DebugSink debug_;
  LinkPeer peer_;
  LinkEvents events_;
};

TEST_F(LinkTest, ReadsBlockWithCaptureThenWritesItBackWithCommit) {
  Peer peer;
  CRj45Thread* link = Open(&peer);

  std::vector<std::uint8_t> block(8192, 0);
  link->Capture(block.data(), block.size());
  static const char kRead[] = {'s', 'h'};
  std::string expected;
  for (int k = 0; k < 64; ++k) {
    link->Send(kRead, sizeof kRead);
    ASSERT_EQ(peer.Read(2), "sh") << k;
    ASSERT_TRUE(peer.Send(Block(k)));
    ASSERT_TRUE(events_.reply.Wait(2000)) << k;
    expected += Block(k);
  }
  link->StopCapture();
  EXPECT_TRUE(std::string(block.begin(), block.end()) == expected);

  for (int k = 0; k < 64; ++k) {
    link->Send(block.data() + 128 * k, kCaptureBlockSize);
    ASSERT_EQ(peer.Read(128), expected.substr(128 * k, 128)) << k;
    ASSERT_TRUE(peer.Send("\xFF"));
    ASSERT_TRUE(events_.reply.Wait(2000)) << k;
  }
  link->Command(0x80);
  EXPECT_EQ(peer.Read(1), "\x80");
  link->Command(0x181);  // only the low 8 bits go out
  link->Command('!');    // a marker: what came before it is all there is
  EXPECT_EQ(peer.Read(2), "\x81!");

  Hangup(link);
  EXPECT_TRUE(peer.SeesEnd());
  const std::string text = DottedAddress(server_.address());
  EXPECT_EQ(debug_.Text(),
            "Calling " + text + "\n" + text + " joined the meeting\nHangup by myself\n");
}

struct IgnoredReply {
  const char* name;
  bool capture;
  std::vector<std::string> pieces;  // sent apart, each taken in by the link before the next
};
void PrintTo(const IgnoredReply& c, std::ostream* os) { *os << c.name; }

class LinkIgnoredReplyTest : public LinkTest, public ::testing::WithParamInterface<IgnoredReply> {};

TEST_P(LinkIgnoredReplyTest, SignalsNothingAndLinkGoesOn) {
  Peer peer;
  CRj45Thread* link = Open(&peer);
  std::vector<std::uint8_t> buffer(8192, 0);
  if (GetParam().capture) link->Capture(buffer.data(), buffer.size());
  link->Command('s');
  ASSERT_EQ(peer.Read(1), "s");  // the link has taken the capture request by now

  for (const std::string& piece : GetParam().pieces) {
    ASSERT_TRUE(peer.Send(piece));
    Settle(peer);
  }
  EXPECT_FALSE(events_.reply.IsSet());

  // The answer the mode expects still counts, and a dropped chunk left nothing behind.
  ASSERT_TRUE(peer.Send(GetParam().capture ? Block(1) : std::string("\xFF")));
  EXPECT_TRUE(events_.reply.Wait(2000));
  if (GetParam().capture) {
    link->StopCapture();
    Hangup(link);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 128), Block(1));
    EXPECT_EQ(buffer[128], 0);
  } else {
    Hangup(link);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LinkIgnoredReplyTest,
    ::testing::Values(
        IgnoredReply{"CaptureSplitBlock", true, {Block(0).substr(0, 100), Block(0).substr(100)}},
        IgnoredReply{"CaptureJoinedBlocks", true, {Block(0) + Block(0)}},
        IgnoredReply{"CaptureAckByte", true, {"\xFF"}},
        IgnoredReply{"NoCaptureBlock", false, {Block(0)}},
        IgnoredReply{"NoCaptureTwoAckBytes", false, {"\xFF\xFF"}},
        IgnoredReply{"NoCaptureOtherByte", false, {"\xFE"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, CaptureOnAgainStartsAtTheNewBuffer) {
  Peer peer;
  CRj45Thread* link = Open(&peer);
  std::vector<std::uint8_t> first(8192, 0), second(8192, 0);
  link->Capture(first.data(), first.size());
  ASSERT_TRUE(peer.Send(Block(1)));
  ASSERT_TRUE(events_.reply.Wait(2000));
  link->Capture(second.data(), second.size());
  link->Command('s');
  ASSERT_EQ(peer.Read(1), "s");
  ASSERT_TRUE(peer.Send(Block(2)));
  ASSERT_TRUE(events_.reply.Wait(2000));
  Hangup(link);
  EXPECT_EQ(std::string(first.begin(), first.begin() + 128), Block(1));
  EXPECT_EQ(first[128], 0);
  EXPECT_EQ(std::string(second.begin(), second.begin() + 128), Block(2));
}

TEST_F(LinkTest, CaptureBlockPastTheBufferEndIsDropped) {
  Peer peer;
  CRj45Thread* link = Open(&peer);
  std::array<std::uint8_t, 256> memory;
  memory.fill(0xAA);
  link->Capture(memory.data(), 200);  // room for one block and a bit
  ASSERT_TRUE(peer.Send(Block(1)));
  ASSERT_TRUE(events_.reply.Wait(2000));
  ASSERT_TRUE(peer.Send(Block(2)));
  Settle(peer);
  EXPECT_FALSE(events_.reply.IsSet());
  Hangup(link);
  EXPECT_EQ(std::string(memory.begin(), memory.begin() + 128), Block(1));
  EXPECT_TRUE(std::all_of(memory.begin() + 128, memory.end(), [](auto b) { return b == 0xAA; }));
}

TEST_F(LinkTest, RefusedConnectIsToldAtOnceAndHangupStillCloses) {
  const std::uint32_t address = TestAddress();
  SetPeer(address, ClosedPort(address));
  events_.reply.Set();  // a late reply of an earlier link must not count
  events_.connectError = ConnectError::kUnreachable;
  CRj45Thread* link = CRj45Thread::Start(peer_, events_);
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(events_.reply.Wait(2000));
  EXPECT_EQ(events_.connectError, ConnectError::kRefused);
  EXPECT_NE(debug_.Text().find(DottedAddress(address) + " 处没有应用程序应答\n"),
            std::string::npos);
  link->Command(0x80);  // dropped: there is no connection
  ASSERT_TRUE(WaitUntilOtherThreadsIdle());
  EXPECT_FALSE(events_.reply.IsSet());
  Hangup(link);
  EXPECT_FALSE(events_.reply.IsSet());
}

TEST_F(LinkTest, HangupWhileConnectingEndsTheLink) {
  // A listener whose backlog is full drops further connection requests, so the link's connect
  // stays under way.
  LoopbackServer server;
  ASSERT_TRUE(server.Listen(TestAddress(), 0, 0));
  std::vector<Fd> fillers;
  for (int i = 0; i < 4; ++i) fillers.push_back(server.Connect());
  // Full once one of them is through: nothing accepts it.
  ASSERT_TRUE(WaitFor([&] {
    for (const Fd& f : fillers)
      if (IsConnected(f)) return true;
    return false;
  }));
  SetPeer(server.address(), server.port());
  CRj45Thread* link = CRj45Thread::Start(peer_, events_);
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(WaitFor([&] { return !debug_.Text().empty(); }));  // "Calling ..."
  ASSERT_TRUE(WaitUntilOtherThreadsIdle());                      // the link waits for its connect
  EXPECT_FALSE(events_.reply.IsSet());
  Hangup(link);
  EXPECT_FALSE(events_.reply.IsSet());
  EXPECT_EQ(debug_.Text(), "Calling " + DottedAddress(server.address()) + "\n");
}

TEST_F(LinkTest, AfterPeerClosesRequestsAreDropped) {
  Peer peer;
  CRj45Thread* link = Open(&peer);
  ASSERT_TRUE(peer.SendEnd());
  peer.Close();
  ASSERT_TRUE(WaitUntilOtherThreadsIdle());  // the link has seen the end
  static const char kRead[] = {'s', 'h'};
  link->Send(kRead, sizeof kRead);  // the link stays until its hang-up
  ASSERT_TRUE(WaitUntilOtherThreadsIdle());
  EXPECT_FALSE(events_.reply.IsSet());
  Hangup(link);
  EXPECT_EQ(debug_.Text().find("Hangup by myself"), std::string::npos);
}

TEST_F(LinkTest, LoaderVariantUsesItsOwnAddressAndPhonePort) {
  LoopbackServer phone;
  ASSERT_TRUE(phone.Listen(TestAddress(2), kPhonePort));
  SetLinkVariantLoader(phone.address());
  SetPeer(LoaderPeerAddress(), kPhonePort);
  CRj45Thread* link = CRj45Thread::Start(peer_, events_);
  ASSERT_NE(link, nullptr);
  Peer peer = phone.Accept();
  ASSERT_TRUE(peer.valid());
  ASSERT_TRUE(events_.reply.Wait(2000));
  std::string request(181, 'q');
  link->Send(request.data(), 181);  // more than the loader's buffer: refused
  link->Send(request.data(), 180);
  link->Command('!');  // a marker: what came before it is all there is
  EXPECT_EQ(peer.Read(181), std::string(180, 'q') + "!");
  Hangup(link);
}

// The exchange's way: a batch of requests, each sent once the one before was answered.
TEST_F(LinkTest, SendEachPacesRequestsByTheirReplies) {
  Peer peer;
  CRj45Thread* link = Open(&peer);
  std::vector<std::uint8_t> block(8192, 0);
  link->Capture(block.data(), block.size());
  static const char kRead[] = {'s', 'h'};
  link->SendEach(std::vector<LinkRequest>(3, {kRead, sizeof kRead}), 2000);
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(peer.Read(2), "sh") << k;
    Settle(peer);
    EXPECT_FALSE(peer.HasData()) << "request " << k + 2 << " went out before its turn";
    ASSERT_TRUE(peer.Send(Block(k)));
  }
  ASSERT_TRUE(events_.batchDone.Wait(2000));
  EXPECT_EQ(events_.answered, 3u);
  EXPECT_FALSE(events_.reply.IsSet());  // the batch's replies are its own
  link->StopCapture();
  Hangup(link);
  EXPECT_EQ(std::string(block.begin(), block.begin() + 384), Block(0) + Block(1) + Block(2));
}

struct BatchEndCase {
  const char* name;
  int answeredByPeer;  // replies the peer gives before it falls silent
  bool peerCloses;     // then ends the connection instead of staying silent
};
void PrintTo(const BatchEndCase& c, std::ostream* os) { *os << c.name; }

class LinkBatchEndTest : public LinkTest, public ::testing::WithParamInterface<BatchEndCase> {};

TEST_P(LinkBatchEndTest, MissingReplyEndsTheBatchAfterTheReplyWait) {
  constexpr int kReplyMs = 300;
  Peer peer;
  CRj45Thread* link = Open(&peer);
  static const std::uint8_t kAck[] = {0x42};
  // The wait for the reply that never comes starts after the last one that did.
  auto silentFrom = std::chrono::steady_clock::now();
  link->SendEach(std::vector<LinkRequest>(4, {kAck, 1}), kReplyMs);
  for (int k = 0; k < GetParam().answeredByPeer; ++k) {
    ASSERT_EQ(peer.Read(1), "\x42");
    silentFrom = std::chrono::steady_clock::now();
    ASSERT_TRUE(peer.Send("\xFF"));
  }
  ASSERT_EQ(peer.Read(1), "\x42");
  if (GetParam().peerCloses) peer.Close();
  ASSERT_TRUE(events_.batchDone.Wait(10000));
  // The wait is the link's reply wait, whatever became of the connection.
  EXPECT_GE(std::chrono::steady_clock::now() - silentFrom, std::chrono::milliseconds(kReplyMs));
  EXPECT_EQ(events_.answered, static_cast<std::size_t>(GetParam().answeredByPeer));
  Hangup(link);
}

INSTANTIATE_TEST_SUITE_P(Ends, LinkBatchEndTest,
                         ::testing::Values(BatchEndCase{"SilentFromTheStart", 0, false},
                                           BatchEndCase{"SilentAfterTwo", 2, false},
                                           BatchEndCase{"ClosesAfterOne", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkTest, PendingReplyCountsForTheFirstRequestOfABatch) {
  Peer peer;
  CRj45Thread* link = Open(&peer);
  ASSERT_TRUE(peer.Send("\xFF"));  // unasked for: pending when the batch starts
  Settle(peer);
  static const std::uint8_t kAck[] = {0x42};
  link->SendEach(std::vector<LinkRequest>(2, {kAck, 1}), 2000);
  ASSERT_EQ(peer.Read(2), "\x42\x42");  // the second goes out at once
  ASSERT_TRUE(peer.Send("\xFF"));
  ASSERT_TRUE(events_.batchDone.Wait(2000));
  EXPECT_EQ(events_.answered, 2u);
  Hangup(link);
}

TEST_F(LinkTest, HangupDuringABatchEndsIt) {
  Peer peer;
  CRj45Thread* link = Open(&peer);
  static const std::uint8_t kAck[] = {0x42};
  link->SendEach(std::vector<LinkRequest>(2, {kAck, 1}), 60000);
  ASSERT_EQ(peer.Read(1), "\x42");
  link->Hangup();
  ASSERT_TRUE(events_.closed.Wait(2000));
  EXPECT_TRUE(events_.batchDone.Wait(0));
  EXPECT_EQ(events_.answered, 0u);
}

}  // namespace
