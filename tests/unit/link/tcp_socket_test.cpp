// CTcpSocket against a loopback peer: connect outcomes, the output queue, what arrives and in
// which pieces, and how the connection ends.
#include "link/tcp_socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

#include "link/link_config.h"
#include "link/winsock_init.h"
#include "loopback_server.h"
#include "platform/debug_out.h"
#include "socket_owner.h"
#include "support/wait_for.h"

using namespace linktest;

namespace {

class TcpSocketTest : public ::testing::Test {
 protected:
  void TearDown() override { SetLinkVariantTelvira(); }

  // Connects owner's socket to server; returns the accepted peer.
  Peer Connect(SocketOwner& owner, LoopbackServer& server) {
    EXPECT_TRUE(owner.Call(server.address(), server.port()));
    Peer peer = server.Accept();
    EXPECT_TRUE(owner.WaitFor(NoticeKind::kConnect));
    return peer;
  }

  DebugSink debug_;
};

TEST_F(TcpSocketTest, StartUpReportsAndEnds) {
  ASSERT_TRUE(WinSock2Init());
  WinSock2Free();
  EXPECT_EQ(debug_.Text(), "WinSock2 Init\nWinSock2 Free\n");
}

TEST_F(TcpSocketTest, RefusedConnectIsReportedAndClosesTheSocket) {
  const std::uint32_t address = TestAddress();
  const std::uint16_t port = ClosedPort(address);
  SocketOwner owner;
  ASSERT_TRUE(owner.Call(address, port));
  ASSERT_TRUE(owner.WaitFor(NoticeKind::kConnect));
  const std::string peer = DottedAddress(address);
  EXPECT_EQ(debug_.Text(), "Calling " + peer + "\n" + peer + " 处没有应用程序应答\n");
  EXPECT_EQ(owner.Notices()[0].error, ConnectError::kRefused);
  EXPECT_EQ(owner.Notices().size(), 1u);  // no close notice follows a failed connect
  EXPECT_FALSE(owner.Write("sh"));        // closed by the failed connect
}

TEST_F(TcpSocketTest, PortZeroMeansPhonePort) {
  LoopbackServer server;
  ASSERT_TRUE(server.Listen(TestAddress(1), kPhonePort));
  SocketOwner owner;
  ASSERT_TRUE(owner.Call(server.address(), 0));
  Peer peer = server.Accept();
  ASSERT_TRUE(peer.valid());
  ASSERT_TRUE(owner.WaitFor(NoticeKind::kConnect));
  EXPECT_EQ(owner.Notices()[0].error, ConnectError::kNone);
  owner.Run([&] { EXPECT_EQ(owner.socket().PeerAddress(), htonl(server.address())); });
  EXPECT_NE(debug_.Text().find(DottedAddress(server.address()) + " joined the meeting\n"),
            std::string::npos);
}

TEST_F(TcpSocketTest, DataWrittenBeforeConnectGoesOutInOrder) {
  LoopbackServer server;
  ASSERT_TRUE(server.Listen(TestAddress()));
  SocketOwner owner;
  ASSERT_TRUE(owner.Call(server.address(), server.port()));
  // Both go in before the loop has even seen the connect complete.
  EXPECT_TRUE(owner.Write("first,"));
  EXPECT_TRUE(owner.Write("second"));
  Peer peer = server.Accept();
  EXPECT_EQ(peer.Read(12), "first,second");
}

TEST_F(TcpSocketTest, WriteWithoutConnectionQueuesNothing) {
  LoopbackServer server;
  ASSERT_TRUE(server.Listen(TestAddress()));
  SocketOwner owner;
  EXPECT_FALSE(owner.Write("never"));  // never prepared
  Peer peer = Connect(owner, server);
  owner.Run([&] { owner.socket().Close(); });
  EXPECT_FALSE(owner.Write("late"));
  EXPECT_TRUE(peer.SeesEnd());
  owner.Run([&] { owner.socket().Close(); });  // a second Close finds nothing to release
}

struct VariantCase {
  const char* name;
  bool loader;
  std::size_t capacity;
};
void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.name; }

// A connection of the program's variant: its socket takes the data buffer size when it is made.
class TcpSocketVariantTest : public TcpSocketTest,
                             public ::testing::WithParamInterface<VariantCase> {
 protected:
  void SetUp() override {
    if (GetParam().loader) SetLinkVariantLoader(TestAddress());
    ASSERT_TRUE(server_.Listen(TestAddress()));
    owner_ = std::make_unique<SocketOwner>();
    peer_ = Connect(*owner_, server_);
  }
  void TearDown() override {
    owner_.reset();
    TcpSocketTest::TearDown();
  }

  LoopbackServer server_;
  std::unique_ptr<SocketOwner> owner_;
  Peer peer_;
};

TEST_P(TcpSocketVariantTest, SendLongerThanDataBufferIsRefused) {
  const std::size_t capacity = GetParam().capacity;
  EXPECT_FALSE(owner_->Write(std::string(capacity + 1, 'x')));
  EXPECT_TRUE(owner_->Write(std::string(capacity, 'y')));
  EXPECT_TRUE(owner_->Write("!"));  // a marker: what came before it is all there is
  EXPECT_EQ(peer_.Read(capacity + 1), std::string(capacity, 'y') + "!");
}

TEST_P(TcpSocketVariantTest, BurstArrivesInChunksOfAtMostTheReadSize) {
  std::string burst;
  for (int i = 0; i < 5000; ++i) burst += static_cast<char>('a' + i % 26);
  ASSERT_TRUE(peer_.Send(burst));
  ASSERT_TRUE(WaitFor([&] { return owner_->Received().size() >= burst.size(); }));
  EXPECT_EQ(owner_->Received(), burst);
  for (const Notice& n : owner_->Notices())
    if (n.kind == NoticeKind::kData) {
      EXPECT_LE(n.data.size(), GetParam().capacity - 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, TcpSocketVariantTest,
                         ::testing::Values(VariantCase{"Telvira", false, 1536},
                                           VariantCase{"Loadmule", true, 180}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TcpSocketTest, SendThatWouldBlockKeepsOrderAndLosesNothing) {
  LoopbackServer server;
  ASSERT_TRUE(server.Listen(TestAddress()));
  SocketOwner owner;
  Peer peer = Connect(owner, server);
  // Far more than the socket buffers hold while the peer is not reading, so sends block and
  // partly succeed along the way.
  std::string expected;
  for (int i = 0; i < 6000; ++i) {
    std::string request(1536, static_cast<char>(i % 251));
    std::memcpy(request.data(), &i, sizeof i);
    ASSERT_TRUE(owner.Write(request));
    expected += request;
  }
  std::string got = peer.Read(expected.size(), 10000);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);
}

TEST_F(TcpSocketTest, FinalDataComesBeforeTheClose) {
  LoopbackServer server;
  ASSERT_TRUE(server.Listen(TestAddress()));
  SocketOwner owner;
  Peer peer = Connect(owner, server);
  const std::string last(4000, 'z');  // more than one receive's worth
  ASSERT_TRUE(peer.Send(last));
  peer.Close();
  ASSERT_TRUE(owner.WaitFor(NoticeKind::kClose));
  std::vector<Notice> notices = owner.Notices();
  EXPECT_EQ(notices.back().kind, NoticeKind::kClose);
  EXPECT_EQ(owner.Received(), last);
  EXPECT_FALSE(owner.Write("after"));
}

TEST_F(TcpSocketTest, HangupEndsTheConnectionWhileThePeerKeepsSending) {
  LoopbackServer server;
  ASSERT_TRUE(server.Listen(TestAddress()));
  SocketOwner owner;
  Peer peer = Connect(owner, server);
  std::atomic<bool> stop{false};
  std::thread flood([&] {
    const std::string burst(1 << 20, 'f');  // far more per call than a receive takes
    while (!stop && peer.Send(burst)) {
    }
  });
  ASSERT_TRUE(owner.WaitFor(NoticeKind::kData));
  // Served between two receives, not after the link has caught up with the sender (which it
  // may never do): nothing is delivered after the hang-up.
  std::size_t seenAtHangup = 0;
  owner.Run([&] {
    owner.socket().Hangup();
    seenAtHangup = owner.Notices().size();
  });
  owner.Run([] {});  // one more round of the loop
  EXPECT_EQ(owner.Notices().size(), seenAtHangup);
  EXPECT_TRUE(peer.SeesEnd(10000));
  stop = true;
  flood.join();
}

struct EndCase {
  const char* name;
  bool reset;
  const char* text;  // what the socket reports as it ends
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class TcpSocketEndTest : public TcpSocketTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TcpSocketEndTest, EndOfConnectionIsReported) {
  LoopbackServer server;
  ASSERT_TRUE(server.Listen(TestAddress()));
  SocketOwner owner;
  Peer peer = Connect(owner, server);
  debug_.Clear();
  const bool hangup = std::string(GetParam().name) == "Hangup";
  if (hangup)
    owner.Run([&] { owner.socket().Hangup(); });  // the owner is not told of its own hang-up
  else if (GetParam().reset)
    peer.Reset();
  else
    peer.Close();
  if (!hangup) {
    ASSERT_TRUE(owner.WaitFor(NoticeKind::kClose));
  }
  EXPECT_EQ(debug_.Text(), GetParam().text);
  EXPECT_FALSE(owner.Write("after"));
  if (peer.valid()) {
    EXPECT_TRUE(peer.SeesEnd());
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, TcpSocketEndTest,
                         ::testing::Values(EndCase{"Hangup", false, "Hangup by myself\n"},
                                           EndCase{"PeerCloses", false, ""},
                                           EndCase{"PeerResets", true, "Socket aborted\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
