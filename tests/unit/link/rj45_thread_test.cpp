// The link thread as its callers drive it: thread messages in, hLinkReply and hLinkClosed out,
// against a loopback peer whose address and port are handed over through the profile.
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
    CRj45Thread* link = CRj45Thread::Start(peer_);
    EXPECT_NE(link, nullptr);
    *peer = server_.Accept();
    EXPECT_TRUE(peer->valid());
    EXPECT_TRUE(hLinkReply->Wait(2000));
    return link;
  }

  void Hangup(CRj45Thread* link) {
    EXPECT_TRUE(link->PostThreadMessage(WM_RJ45_HANGUP, 0, 0));
    EXPECT_TRUE(hLinkClosed->Wait(2000));
  }

  bool Post(CRj45Thread* link, UINT msg, WPARAM w, const void* l = nullptr) {
    return link->PostThreadMessage(msg, w, reinterpret_cast<LPARAM>(l));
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
};

TEST_F(LinkTest, ReadsBlockWithCaptureThenWritesItBackWithCommit) {
  Peer peer;
  CRj45Thread* link = Open(&peer);

  std::vector<std::uint8_t> block(8192, 0);
  Post(link, WM_RJ45_CAPTURE, block.size(), block.data());
  static const char kRead[] = {'s', 'h'};
  std::string expected;
  for (int k = 0; k < 64; ++k) {
    Post(link, WM_RJ45_SEND, sizeof kRead, kRead);
    ASSERT_EQ(peer.Read(2), "sh") << k;
    ASSERT_TRUE(peer.Send(Block(k)));
    ASSERT_TRUE(hLinkReply->Wait(2000)) << k;
    expected += Block(k);
  }
  Post(link, WM_RJ45_CAPTURE, 0);
  EXPECT_TRUE(std::string(block.begin(), block.end()) == expected);

  for (int k = 0; k < 64; ++k) {
    Post(link, WM_RJ45_SEND, kCaptureBlockSize, block.data() + 128 * k);
    ASSERT_EQ(peer.Read(128), expected.substr(128 * k, 128)) << k;
    ASSERT_TRUE(peer.Send("\xFF"));
    ASSERT_TRUE(hLinkReply->Wait(2000)) << k;
  }
  Post(link, WM_RJ45_COMMAND, 0x80);
  EXPECT_EQ(peer.Read(1), "\x80");
  Post(link, WM_RJ45_COMMAND, 0x181);  // only the low 8 bits go out
  Post(link, WM_RJ45_COMMAND, '!');    // a marker: what came before it is all there is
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
  if (GetParam().capture) Post(link, WM_RJ45_CAPTURE, buffer.size(), buffer.data());
  Post(link, WM_RJ45_COMMAND, 's');
  ASSERT_EQ(peer.Read(1), "s");  // the link has taken the capture request by now

  for (const std::string& piece : GetParam().pieces) {
    ASSERT_TRUE(peer.Send(piece));
    Settle(peer);
  }
  EXPECT_FALSE(hLinkReply->IsSet());

  // The answer the mode expects still counts, and a dropped chunk left nothing behind.
  ASSERT_TRUE(peer.Send(GetParam().capture ? Block(1) : std::string("\xFF")));
  EXPECT_TRUE(hLinkReply->Wait(2000));
  if (GetParam().capture) {
    Post(link, WM_RJ45_CAPTURE, 0);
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
  Post(link, WM_RJ45_CAPTURE, first.size(), first.data());
  ASSERT_TRUE(peer.Send(Block(1)));
  ASSERT_TRUE(hLinkReply->Wait(2000));
  Post(link, WM_RJ45_CAPTURE, second.size(), second.data());
  Post(link, WM_RJ45_COMMAND, 's');
  ASSERT_EQ(peer.Read(1), "s");
  ASSERT_TRUE(peer.Send(Block(2)));
  ASSERT_TRUE(hLinkReply->Wait(2000));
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
  Post(link, WM_RJ45_CAPTURE, 200, memory.data());  // room for one block and a bit
  ASSERT_TRUE(peer.Send(Block(1)));
  ASSERT_TRUE(hLinkReply->Wait(2000));
  ASSERT_TRUE(peer.Send(Block(2)));
  Settle(peer);
  EXPECT_FALSE(hLinkReply->IsSet());
  Hangup(link);
  EXPECT_EQ(std::string(memory.begin(), memory.begin() + 128), Block(1));
  EXPECT_TRUE(std::all_of(memory.begin() + 128, memory.end(), [](auto b) { return b == 0xAA; }));
}

TEST_F(LinkTest, RefusedConnectGivesNoReplyAndHangupStillCloses) {
  const std::uint32_t address = TestAddress();
  SetPeer(address, ClosedPort(address));
  hLinkReply->Set();  // a late reply of an earlier link must not count
  CRj45Thread* link = CRj45Thread::Start(peer_);
  ASSERT_NE(link, nullptr);
  const std::string refused = DottedAddress(address) + " 处没有应用程序应答\n";
  ASSERT_TRUE(WaitFor([&] { return debug_.Text().find(refused) != std::string::npos; }));
  ASSERT_TRUE(WaitUntilOtherThreadsIdle());
  EXPECT_FALSE(hLinkReply->IsSet());
  Post(link, WM_RJ45_COMMAND, 0x80);  // dropped: there is no connection
  Hangup(link);
  EXPECT_FALSE(hLinkReply->IsSet());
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
  CRj45Thread* link = CRj45Thread::Start(peer_);
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(WaitFor([&] { return !debug_.Text().empty(); }));  // "Calling ..."
  ASSERT_TRUE(WaitUntilOtherThreadsIdle());                      // the link waits for its connect
  EXPECT_FALSE(hLinkReply->IsSet());
  Hangup(link);
  EXPECT_FALSE(hLinkReply->IsSet());
  EXPECT_EQ(debug_.Text(), "Calling " + DottedAddress(server.address()) + "\n");
}

TEST_F(LinkTest, AfterPeerClosesRequestsAreDropped) {
  Peer peer;
  CRj45Thread* link = Open(&peer);
  ASSERT_TRUE(peer.SendEnd());
  peer.Close();
  ASSERT_TRUE(WaitUntilOtherThreadsIdle());  // the link has seen the end
  static const char kRead[] = {'s', 'h'};
  EXPECT_TRUE(Post(link, WM_RJ45_SEND, sizeof kRead, kRead));  // the thread stays alive
  ASSERT_TRUE(WaitUntilOtherThreadsIdle());
  EXPECT_FALSE(hLinkReply->IsSet());
  Hangup(link);
  EXPECT_EQ(debug_.Text().find("Hangup by myself"), std::string::npos);
}

TEST_F(LinkTest, LoaderVariantUsesItsOwnAddressAndPhonePort) {
  LoopbackServer phone;
  ASSERT_TRUE(phone.Listen(TestAddress(2), kPhonePort));
  SetLinkVariantLoader(phone.address());
  SetPeer(LoaderPeerAddress(), kPhonePort);
  CRj45Thread* link = CRj45Thread::Start(peer_);
  ASSERT_NE(link, nullptr);
  Peer peer = phone.Accept();
  ASSERT_TRUE(peer.valid());
  ASSERT_TRUE(hLinkReply->Wait(2000));
  std::string request(181, 'q');
  Post(link, WM_RJ45_SEND, 181, request.data());  // more than the loader's buffer: refused
  Post(link, WM_RJ45_SEND, 180, request.data());
  Post(link, WM_RJ45_COMMAND, '!');  // a marker: what came before it is all there is
  EXPECT_EQ(peer.Read(181), std::string(180, 'q') + "!");
  Hangup(link);
}

}  // namespace
