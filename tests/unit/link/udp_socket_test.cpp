// CUdpSocket on loopback: the mode a remote address selects, what reaches the owner (and what
// does not: its own datagrams, empty ones, oversized ones), datagrams written before and right
// after Enter that still go out when Leave follows at once, set-up failures, and the join
// error texts. Multicast itself
// crosses the network lab (tests/lab/discovery).
#include "link/udp_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "link/udp_join_errors.h"
#include "platform/debug_out.h"
#include "support/loopback_addresses.h"
#include "support/wait_for.h"

namespace {

struct Received {
  std::uint32_t sender;  // network order
  std::string bytes;
};

// The owner: records every datagram the socket hands it (on the event loop).
class UdpOwner {
 public:
  CUdpSocket::Receiver Receiver() {
    return [this](std::uint32_t sender, const std::uint8_t* data, std::size_t len) {
      std::lock_guard lock(mutex_);
      received_.push_back({sender, std::string(reinterpret_cast<const char*>(data), len)});
    };
  }
  std::vector<Received> Datagrams() {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  std::mutex mutex_;
  std::vector<Received> received_;
};

// A plain UDP socket bound to a loopback address and port.
class PlainSocket {
 public:
  PlainSocket(std::uint32_t hostOrder, std::uint16_t port) {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(hostOrder);
    bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    timeval tv{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~PlainSocket() { close(fd_); }
  bool Bound() const { return bound_; }
  std::uint16_t Port() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin_port);
  }
  void SendTo(std::uint32_t hostOrder, std::uint16_t port, const std::string& bytes) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(hostOrder);
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  }
  // The next datagram (empty after the 10 s receive time-out).
  std::string Receive() {
    char buffer[2048];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, n) : std::string();
  }

 private:
  int fd_ = -1;
  bool bound_ = false;
};

// A port free on the given loopback address.
std::uint16_t FreePort(std::uint32_t hostOrder) {
  PlainSocket probe(hostOrder, 0);
  return probe.Port();
}

TEST(UdpSocketTest, RemoteAddressSelectsTheMode) {
  using Mode = CUdpSocket::Mode;
  const std::vector<std::pair<std::uint32_t, Mode>> cases = {
      {0, Mode::kBroadcast},          {0xE0000000, Mode::kMulticast},
      {0xE0010205, Mode::kMulticast}, {0xF0000000, Mode::kMulticast},
      {0xFFFFFFFF, Mode::kMulticast}, {0xDFFFFFFF, Mode::kUnicast},
      {0xC0A80101, Mode::kUnicast},   {0x7F000001, Mode::kUnicast},
  };
  for (const auto& [address, mode] : cases) {
    SCOPED_TRACE(address);
    EXPECT_EQ(CUdpSocket::ModeFor(address), mode);
  }
}

TEST(UdpSocketTest, PostsDatagramsFromOthersAndSkipsOwnEmptyAndOversized) {
  DebugSink debug;
  const std::uint32_t local = LoopbackAddress(1);
  const std::uint16_t port = FreePort(local);
  UdpOwner owner;
  CUdpSocket listener;
  listener.SetLocalAddress(htonl(local));
  ASSERT_TRUE(listener.Enter(owner.Receiver(), 0xC0A80101, port, 1400));
  // Bound as Enter returns: a datagram sent at once is received (a phone answers a probe
  // within a millisecond).
  EXPECT_TRUE(listener.Running());

  PlainSocket other(LoopbackAddress(2), 0);
  PlainSocket self(local, 0);  // the same address as the socket: its own traffic
  other.SendTo(local, port, "first");
  self.SendTo(local, port, "own datagram");
  other.SendTo(local, port, "");
  other.SendTo(local, port, std::string(1401, 'x'));
  other.SendTo(local, port, std::string(1400, 'y'));
  other.SendTo(local, port, "last");
  ASSERT_TRUE(WaitFor([&] { return owner.Datagrams().size() >= 3; }));
  listener.Leave();

  const std::vector<Received> got = owner.Datagrams();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].bytes, "first");
  EXPECT_EQ(got[0].sender, htonl(LoopbackAddress(2)));
  EXPECT_EQ(got[1].bytes, std::string(1400, 'y'));
  EXPECT_EQ(got[2].bytes, "last");
  EXPECT_EQ(debug.Text(),
            "UDP IO thread starting\n"
            "Datagram larger than the receive size dropped\n"
            "UDP IO thread shutting down\n");
}

TEST(UdpSocketTest, DatagramWrittenRightAfterEnterGoesOutBeforeTheStop) {
  const std::uint32_t local = LoopbackAddress(3);
  const std::uint32_t remote = LoopbackAddress(4);
  const std::uint16_t port = FreePort(remote);
  PlainSocket peer(remote, port);
  ASSERT_TRUE(peer.Bound());

  // Queued before Enter, right after it, and Leave at once: both still go, in order.
  CUdpSocket sender;
  sender.SetLocalAddress(htonl(local));
  auto first = std::make_unique<char[]>(32);
  std::memcpy(first.get(), "queued early", 12);
  ASSERT_TRUE(sender.Write(std::move(first), 12));
  ASSERT_TRUE(sender.Enter(nullptr, remote, port, 1400));
  auto second = std::make_unique<char[]>(32);
  std::memcpy(second.get(), "Hello, world!", 13);
  ASSERT_TRUE(sender.Write(std::move(second), 13));
  sender.Leave();

  EXPECT_EQ(peer.Receive(), "queued early");
  EXPECT_EQ(peer.Receive(), "Hello, world!");
}

TEST(UdpSocketTest, SocketWithoutOwnerDiscardsWhatArrives) {
  DebugSink debug;
  const std::uint32_t local = LoopbackAddress(5);
  const std::uint16_t port = FreePort(local);
  CUdpSocket probe;
  probe.SetLocalAddress(htonl(local));
  ASSERT_TRUE(probe.Enter(nullptr, LoopbackAddress(6), port, 1400));
  ASSERT_TRUE(WaitFor([&] { return probe.Running(); }));
  PlainSocket other(LoopbackAddress(6), 0);
  other.SendTo(local, port, "a phone's stray datagram");
  probe.Leave();
  EXPECT_EQ(debug.Text(), "UDP IO thread starting\nUDP IO thread shutting down\n");
}

TEST(UdpSocketTest, FailedSetUpIsToldByEnterAndLeaveReleasesOnlyWhatExists) {
  DebugSink debug;
  CUdpSocket never;
  never.Leave();  // no Enter: nothing to release

  CUdpSocket unbound;
  unbound.SetLocalAddress(inet_addr("192.0.2.1"));  // held by no interface here
  ASSERT_TRUE(unbound.Enter(nullptr, 0xC0A80101, 1030, 1400));
  EXPECT_FALSE(unbound.Running());
  unbound.Leave();
  unbound.Leave();
  EXPECT_EQ(debug.Text(), "Could not bind address\nUDP IO thread shutting down\n");
}

TEST(UdpSocketTest, LeaveEndsTheSocketUnderAFlood) {
  const std::uint32_t local = LoopbackAddress(7);
  const std::uint16_t port = FreePort(local);
  UdpOwner owner;
  auto listener = std::make_unique<CUdpSocket>();
  listener->SetLocalAddress(htonl(local));
  ASSERT_TRUE(listener->Enter(owner.Receiver(), 0xC0A80101, port, 1400));
  ASSERT_TRUE(WaitFor([&] { return listener->Running(); }));
  std::atomic<bool> flooding{true};
  std::thread flood([&] {
    PlainSocket other(LoopbackAddress(8), 0);
    while (flooding) other.SendTo(local, port, std::string(61, 'f'));
  });
  ASSERT_TRUE(WaitFor([&] { return !owner.Datagrams().empty(); }));
  listener->Leave();  // the loop takes a flood in rounds, so Leave gets its turn
  EXPECT_FALSE(listener->Running());
  flooding = false;
  flood.join();
}

TEST(UdpSocketTest, JoinErrorsGiveTheirTexts) {
  EXPECT_EQ(JoinErrorCode(EADDRINUSE), 10056);
  EXPECT_EQ(JoinErrorCode(ENODEV), 10049);
  EXPECT_EQ(JoinErrorCode(ENOBUFS), 10055);
  EXPECT_EQ(JoinErrorCode(EPERM), 0);
  EXPECT_EQ(JoinErrorText(10056), "The socket is already member of the multipoint session. \n");
  EXPECT_NE(JoinErrorText(10048).find("needs to be \"committed\" at the time"), std::string::npos);
  EXPECT_EQ(JoinErrorText(10004),
            "A blockingWindows Socket 1.1 call was canceled through WSACancelBlockingCall. \n");
  EXPECT_EQ(JoinErrorText(0), "");
  EXPECT_EQ(JoinErrorText(10054), "");  // not a join error: no second text
}

}  // namespace
