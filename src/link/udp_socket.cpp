#include "link/udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "link/local_address.h"
#include "link/socket_messages.h"
#include "link/udp_join_errors.h"
#include "platform/debug_out.h"

namespace {

constexpr std::size_t kNetworkEntry = 0;
constexpr std::size_t kOutputEntry = 1;
constexpr std::size_t kStopEntry = 2;

constexpr std::uint32_t kMulticastBase = 0xE0000000;  // 224.0.0.0
constexpr int kMulticastScope = 10;
// Room for a burst: a thousand phones answer one probe within a few milliseconds.
constexpr int kReceiveBufferBytes = 4 << 20;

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

CUdpSocket::~CUdpSocket() {
  // Only what the object itself holds; the owner has called Leave.
  std::lock_guard lock(m_queueLock);
  m_outputQueue.clear();
}

CUdpSocket::Mode CUdpSocket::ModeFor(std::uint32_t remoteAddress) {
  if (remoteAddress == 0) return Mode::kBroadcast;
  if (remoteAddress >= kMulticastBase) return Mode::kMulticast;
  return Mode::kUnicast;
}

bool CUdpSocket::Prepare() {
  m_fd = -1;
  m_bCanSend = false;
  auto output = std::make_unique<PollEvent>(PollEvent::kAutoReset);
  m_pStopEvent = std::make_unique<PollEvent>(PollEvent::kManualReset);
  if (!output->Valid() || !m_pStopEvent->Valid()) {
    DebugOut("CreateEvent() failed in CUdpSocket::prepare()\n");
    m_pStopEvent.reset();
    return false;
  }
  {
    std::lock_guard lock(m_queueLock);
    m_pOutputEvent = std::move(output);
  }
  m_setUpDone.Reset();
  m_threadEnded.Reset();
  m_bForceEnd = false;
  return true;
}

bool CUdpSocket::Enter(TargetHandle owner, UINT message, std::uint32_t remoteAddress,
                       std::uint16_t port, std::uint32_t receiveSize) {
  m_hOwner = owner;
  m_nMessage = message;
  m_remoteAddress = remoteAddress;
  m_nPort = port;
  m_nReceiveSize = receiveSize;
  m_mode = ModeFor(remoteAddress);
  if (!m_localAddress) m_localAddress = DiscoveryLocalAddress();

  if (!Prepare()) return false;
  if (!m_ioThread.Start([this] { IoThreadMain(); })) {
    DebugOut("CreateThread() failed in CUdpSocket::Enter()\n");
    Leave();
    return false;
  }
  m_setUpDone.Wait();
  return true;
}

bool CUdpSocket::Write(std::unique_ptr<char[]> data, std::uint32_t len) {
  std::unique_ptr<WSABUF> record(new (std::nothrow) WSABUF);
  if (!record) {
    DebugOut("malloc failed in CUdpSocket::Write\n");
    return false;
  }
  record->len = len;
  record->buf = std::move(data);
  std::lock_guard lock(m_queueLock);
  m_outputQueue.push_back(std::move(record));
  if (m_pOutputEvent) m_pOutputEvent->Set();
  return true;
}

void CUdpSocket::Leave() {
  if (m_ioThread.Joinable()) {
    m_pStopEvent->Set();
    if (!m_threadEnded.Wait(kLeaveWaitMs)) {
      // Still busy (a flood keeps the socket readable, and reading comes first): it ends
      // after the event it is serving, and each event is served without blocking.
      DebugOut("UDP IO thread did not end in time; ending it\n");
      m_bForceEnd = true;
      m_pStopEvent->Set();
    }
    m_ioThread.Join();
  }
  CloseSocket();
  m_waitList.Clear();
  std::deque<std::unique_ptr<WSABUF>> unsent;
  {
    std::lock_guard lock(m_queueLock);
    unsent.swap(m_outputQueue);
    m_pOutputEvent.reset();
  }
  m_pStopEvent.reset();
  m_bRunning = false;
}

void CUdpSocket::CloseSocket() {
  if (m_fd >= 0) {
    close(m_fd);
    m_fd = -1;
  }
}

bool CUdpSocket::SetUpSocket() {
  const bool multicast = m_mode == Mode::kMulticast;
  m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
  if (m_fd < 0) return false;
  if (!SetIntOption(m_fd, SOL_SOCKET, SO_REUSEADDR, 1)) {
    DebugOut("Could not set reuse address option\n");
    return false;
  }
  if (m_mode == Mode::kBroadcast && !SetIntOption(m_fd, SOL_SOCKET, SO_BROADCAST, 1)) {
    DebugOut("Could not set broadcast option\n");
    return false;
  }
  // Best effort: the system may give less, and a smaller buffer only loses a burst's tail.
  SetIntOption(m_fd, SOL_SOCKET, SO_RCVBUF, kReceiveBufferBytes);

  const std::uint32_t local = m_mode == Mode::kBroadcast ? htonl(INADDR_ANY) : LocalAddress();
  const sockaddr_in bound = SocketAddress(local, m_nPort);
  if (bind(m_fd, reinterpret_cast<const sockaddr*>(&bound), sizeof bound) != 0) {
    DebugOut("Could not bind address\n");
    return false;
  }
  if (multicast) {
    // The scope is the time-to-live; the probe leaves on the chosen interface, and a copy for
    // this machine comes back (and is dropped by its sender address).
    in_addr from{};
    from.s_addr = LocalAddress();
    if (!SetIntOption(m_fd, IPPROTO_IP, IP_MULTICAST_TTL, kMulticastScope) ||
        setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_IF, &from, sizeof from) != 0) {
      DebugOut("Could not set TTL\n");
      return false;
    }
    SetIntOption(m_fd, IPPROTO_IP, IP_MULTICAST_LOOP, 1);
  }
  switch (m_mode) {
    case Mode::kBroadcast:
      m_destination = htonl(INADDR_BROADCAST);
      break;
    case Mode::kMulticast:
    case Mode::kUnicast:
      m_destination = htonl(m_remoteAddress);
      break;
  }
  if (multicast) {
    ip_mreq join{};
    join.imr_multiaddr.s_addr = htonl(m_remoteAddress);
    join.imr_interface.s_addr = LocalAddress();
    if (setsockopt(m_fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0) {
      const int err = errno;
      DebugOut("Could not join multicast session\n");
      DebugOut(JoinErrorText(JoinErrorCode(err)));
      return false;
    }
  }
  m_waitList.Clear();
  m_waitList.AddFd(m_fd, POLLIN);
  m_waitList.AddEvent(m_pOutputEvent.get());
  m_waitList.AddEvent(m_pStopEvent.get());
  ArmWriteEvent(true);  // a new socket reports FD_WRITE once, as soon as it can send
  return true;
}

void CUdpSocket::IoThreadMain() {
  const bool setUp = SetUpSocket();
  if (setUp) m_bRunning = true;
  m_setUpDone.Set();
  if (setUp) {
    DebugOut("UDP IO thread starting\n");
    while (!m_bForceEnd) {
      short revents = 0;
      const int which = m_waitList.Wait(-1, &revents);
      if (which == static_cast<int>(kNetworkEntry)) {
        if (!HandleNetworkEvent(revents)) break;
      } else if (which == static_cast<int>(kOutputEntry)) {
        if (!HandleOutputEvent()) break;
      } else if (which == static_cast<int>(kStopEntry)) {
        break;
      } else if (which == WaitList::kWaitFailed) {
        DebugOut("WSAWaitForMultipleEvents() failed\n");
        break;
      } else {
        DebugOut("Unknown error in WSAWaitForMultipleEvents()\n");
        break;
      }
    }
  }
  DebugOut("UDP IO thread shutting down\n");
  m_bRunning = false;
  CloseSocket();
  m_threadEnded.Set();
}

void CUdpSocket::ArmWriteEvent(bool armed) {
  m_bWriteArmed = armed;
  m_waitList.SetEvents(kNetworkEntry, POLLIN | (armed ? POLLOUT : 0));
}

bool CUdpSocket::EnumNetworkEvents(short revents, NetworkEvents* out) {
  if (revents & POLLNVAL) return false;
  *out = NetworkEvents{};
  int error = 0;
  if (revents & POLLERR) {
    socklen_t len = sizeof error;
    getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &len);
  }
  if (revents & (POLLIN | POLLERR)) out->events |= FD_READ;
  if ((revents & POLLOUT) && m_bWriteArmed) {
    out->events |= FD_WRITE;
    ArmWriteEvent(false);
  }
  if (error == ENETDOWN) out->readError = out->writeError = WSAENETDOWN;
  return true;
}

bool CUdpSocket::HandleNetworkEvent(short revents) {
  NetworkEvents ev;
  if (!EnumNetworkEvents(revents, &ev)) {
    DebugOut("WSAEnumNetworkEvents failed\n");
    return false;
  }
  if (ev.events & FD_READ) {
    if (ev.readError == WSAENETDOWN) {
      DebugOut("Error in FD_READ\n");
      return false;
    }
    if (!ReadData()) return false;
  }
  if (ev.events & FD_WRITE) {
    if (ev.writeError == WSAENETDOWN) {
      DebugOut("Error in FD_WRITE\n");
      return false;
    }
    m_bCanSend = true;
    m_pOutputEvent->Set();
  }
  return true;
}

bool CUdpSocket::ReadData() {
  std::unique_ptr<WSABUF> datagram = AllocWsaBuf(m_nReceiveSize);
  if (!datagram) {
    DebugOut("malloc failed in CUdpSocket::ReadData()\n");
    return false;
  }
  sockaddr_in from{};
  iovec part{datagram->buf.get(), m_nReceiveSize};
  msghdr header{};
  header.msg_name = &from;
  header.msg_namelen = sizeof from;
  header.msg_iov = &part;
  header.msg_iovlen = 1;
  const ssize_t n = recvmsg(m_fd, &header, 0);
  if (n < 0) {
    // A pending error of an earlier send (an ICMP answer) belongs to no datagram.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNREFUSED || errno == EINTR)
      return true;
    return false;
  }
  if (header.msg_flags & MSG_TRUNC) {
    // One oversized datagram from anyone must not end the listener; it is not delivered cut.
    DebugOut("Datagram larger than the receive size dropped\n");
    return true;
  }
  if (n == 0) return true;
  if (from.sin_addr.s_addr == LocalAddress()) return true;  // our own multicast or broadcast
  if (m_hOwner == 0) return true;  // nobody receives on this socket: discarded
  datagram->len = static_cast<std::uint32_t>(n);
  PostMessage(m_hOwner, m_nMessage, from.sin_addr.s_addr, std::move(datagram));
  return true;
}

bool CUdpSocket::HandleOutputEvent() {
  if (!m_bCanSend) return true;
  bool lastFailed = false;
  std::lock_guard lock(m_queueLock);
  const sockaddr_in to = SocketAddress(m_destination, m_nPort);
  while (!m_outputQueue.empty() && m_bCanSend) {
    std::unique_ptr<WSABUF> record = std::move(m_outputQueue.front());
    m_outputQueue.pop_front();
    const ssize_t n = sendto(m_fd, record->buf.get(), record->len, MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (n >= 0) {
      lastFailed = false;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      m_bCanSend = false;
      ArmWriteEvent(true);
      m_outputQueue.push_front(std::move(record));
      lastFailed = false;
    } else {
      lastFailed = true;  // dropped; the next record is tried
    }
  }
  return !lastFailed;
}
