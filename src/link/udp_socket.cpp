#include "link/udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "link/event_loop.h"
#include "link/local_address.h"
#include "link/udp_join_errors.h"
#include "platform/debug_out.h"

namespace {

constexpr std::uint32_t kMulticastBase = 0xE0000000;  // 224.0.0.0
constexpr int kMulticastScope = 10;
// Room for a burst: a thousand phones answer one probe within a few milliseconds.
constexpr int kReceiveBufferBytes = 4 << 20;
// Datagrams taken per readiness report, so that a flood cannot keep the loop from the rest.
constexpr int kDatagramsPerRound = 64;

sockaddr_in SocketAddress(std::uint32_t networkOrder, std::uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = networkOrder;
  return sa;
}

bool SetIntOption(int fd, int level, int name, int value) {
  return setsockopt(fd, level, name, &value, sizeof value) == 0;
}

}  // namespace

CUdpSocket::~CUdpSocket() { Leave(); }

CUdpSocket::Mode CUdpSocket::ModeFor(std::uint32_t remoteAddress) {
  if (remoteAddress == 0) return Mode::kBroadcast;
  if (remoteAddress >= kMulticastBase) return Mode::kMulticast;
  return Mode::kUnicast;
}

bool CUdpSocket::Enter(Receiver receiver, std::uint32_t remoteAddress, std::uint16_t port,
                       std::uint32_t receiveSize) {
  loop_ = EventLoop::Shared();
  if (loop_ == nullptr) return false;
  remoteAddress_ = remoteAddress;
  port_ = port;
  receiveSize_ = receiveSize;
  mode_ = ModeFor(remoteAddress);
  if (!localAddress_) localAddress_ = DiscoveryLocalAddress();
  loop_->RunAndWait([&] {
    receiver_ = std::move(receiver);
    entered_ = true;
    if (!SetUpSocket()) {
      End();
      return;
    }
    DebugOut("UDP IO thread starting\n");
    running_ = true;
    Flush();  // what was written before Enter
  });
  return true;
}

bool CUdpSocket::SetUpSocket() {
  const bool multicast = mode_ == Mode::kMulticast;
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd_ < 0) return false;
  if (!SetIntOption(fd_, SOL_SOCKET, SO_REUSEADDR, 1)) {
    DebugOut("Could not set reuse address option\n");
    return false;
  }
  if (mode_ == Mode::kBroadcast && !SetIntOption(fd_, SOL_SOCKET, SO_BROADCAST, 1)) {
    DebugOut("Could not set broadcast option\n");
    return false;
  }
  // Best effort: the system may give less, and a smaller buffer only loses a burst's tail.
  SetIntOption(fd_, SOL_SOCKET, SO_RCVBUF, kReceiveBufferBytes);

  const std::uint32_t local = mode_ == Mode::kBroadcast ? htonl(INADDR_ANY) : LocalAddress();
  const sockaddr_in bound = SocketAddress(local, port_);
  if (bind(fd_, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
    DebugOut("Could not bind address\n");
    return false;
  }
  if (multicast) {
    // The scope is the time-to-live; the probe leaves on the chosen interface, and a copy for
    // this machine comes back (and is dropped by its sender address).
    in_addr from{};
    from.s_addr = LocalAddress();
    if (!SetIntOption(fd_, IPPROTO_IP, IP_MULTICAST_TTL, kMulticastScope) ||
        setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &from, sizeof from) != 0) {
      DebugOut("Could not set TTL\n");
      return false;
    }
    SetIntOption(fd_, IPPROTO_IP, IP_MULTICAST_LOOP, 1);
  }
  destination_ = mode_ == Mode::kBroadcast ? htonl(INADDR_BROADCAST) : htonl(remoteAddress_);
  if (multicast) {
    ip_mreq join{};
    join.imr_multiaddr.s_addr = htonl(remoteAddress_);
    join.imr_interface.s_addr = LocalAddress();
    if (setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0) {
      const int err = errno;
      DebugOut("Could not join multicast session\n");
      DebugOut(JoinErrorText(JoinErrorCode(err)));
      return false;
    }
  }
  readBuffer_.assign(receiveSize_, 0);
  watchingWritable_ = false;
  return loop_->Watch(fd_, EPOLLIN, [this](std::uint32_t events) { OnReady(events); });
}

bool CUdpSocket::Write(std::unique_ptr<char[]> data, std::uint32_t len) {
  if (!data && len != 0) return false;
  auto datagram = std::make_shared<Datagram>(Datagram{std::move(data), len});
  if (loop_ == nullptr) {
    // Not entered yet: the owner's thread is the only one that knows of the socket.
    outputQueue_.push_back(std::move(*datagram));
    return true;
  }
  auto send = [this, datagram] {
    outputQueue_.push_back(std::move(*datagram));
    if (running_ && outputQueue_.size() == 1) Flush();
  };
  if (loop_->InLoop())
    send();
  else
    loop_->Post(send);
  return true;
}

void CUdpSocket::OnReady(std::uint32_t events) {
  if (events & (EPOLLIN | EPOLLERR)) {
    if (!ReadData()) {
      End();
      return;
    }
  }
  if ((events & EPOLLOUT) && !Flush()) End();
}

// False when the socket failed for good.
bool CUdpSocket::ReadData() {
  for (int i = 0; i < kDatagramsPerRound; ++i) {
    sockaddr_in from{};
    iovec part{readBuffer_.data(), receiveSize_};
    msghdr header{};
    header.msg_name = &from;
    header.msg_namelen = sizeof from;
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    const ssize_t n = recvmsg(fd_, &header, 0);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      // A pending error of an earlier send (an ICMP answer) belongs to no datagram.
      if (errno == ECONNREFUSED || errno == EINTR) continue;
      if (errno == ENETDOWN) DebugOut("Error in FD_READ\n");
      return false;
    }
    if (header.msg_flags & MSG_TRUNC) {
      // One oversized datagram from anyone must not end the listener; it is not delivered cut.
      DebugOut("Datagram larger than the receive size dropped\n");
      continue;
    }
    if (n == 0) continue;
    if (from.sin_addr.s_addr == LocalAddress()) continue;  // our own multicast or broadcast
    if (receiver_) receiver_(from.sin_addr.s_addr, readBuffer_.data(), static_cast<size_t>(n));
  }
  return true;
}

// Sends from the head of the queue until it is empty or the socket is full. A datagram the
// system refuses (other than for being full) is dropped; false when the last one tried was.
bool CUdpSocket::Flush() {
  if (fd_ < 0) return true;
  const sockaddr_in to = SocketAddress(destination_, port_);
  bool lastFailed = false;
  while (!outputQueue_.empty()) {
    const Datagram& head = outputQueue_.front();
    const ssize_t n = sendto(fd_, head.data.get(), head.len, MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WatchWritable(true);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    lastFailed = n < 0;
    outputQueue_.pop_front();
  }
  WatchWritable(false);
  return !lastFailed;
}

void CUdpSocket::WatchWritable(bool writable) {
  if (writable == watchingWritable_) return;
  if (loop_->Change(fd_, EPOLLIN | (writable ? std::uint32_t{EPOLLOUT} : 0u)))
    watchingWritable_ = writable;
}

// The socket is done with: written once per Enter.
void CUdpSocket::End() {
  if (!entered_) return;
  entered_ = false;
  DebugOut("UDP IO thread shutting down\n");
  running_ = false;
  if (fd_ >= 0) {
    loop_->Unwatch(fd_);
    close(fd_);
    fd_ = -1;
  }
}

void CUdpSocket::Leave() {
  if (loop_ == nullptr) {
    outputQueue_.clear();
    return;
  }
  loop_->RunAndWait([this] {
    if (running_) Flush();
    End();
    outputQueue_.clear();
    receiver_ = nullptr;
  });
}
