#include "link/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "link/event_loop.h"
#include "link/link_config.h"
#include "platform/debug_out.h"

namespace {

constexpr std::uint32_t kReadEvents = EPOLLIN | EPOLLRDHUP;

std::string DottedText(std::uint32_t networkOrder) {
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = networkOrder;
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

int PendingSocketError(int fd) {
  int err = 0;
  socklen_t len = sizeof err;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) < 0) return errno;
  return err;
}

bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

// The peer (or the path to it) ended the connection abruptly.
bool IsAbort(int err) {
  return err == ECONNRESET || err == ECONNABORTED || err == EPIPE || err == ETIMEDOUT ||
         err == EHOSTUNREACH || err == ENETUNREACH;
}

}  // namespace

CTcpSocket::CTcpSocket(EventLoop& loop)
    : m_loop(loop), m_nBufferSize(LinkDataBufferSize()), m_readBuffer(m_nBufferSize) {}

CTcpSocket::~CTcpSocket() { Close(); }

bool CTcpSocket::Call(std::uint32_t peerAddress, Owner* owner, std::uint16_t port) {
  Close();
  m_pOwner = owner;
  m_nPort = port == 0 ? kPhonePort : port;

  m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (m_fd < 0) {
    DebugOut("Could not open a socket in Call\n");
    Close();
    return false;
  }
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(m_nPort);
  sa.sin_addr.s_addr = peerAddress;
  if (connect(m_fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) {
    DebugOut("WSAConnect should have returned SOCKET_ERROR\n");
    Close();
    return false;
  }
  if (errno != EINPROGRESS) {
    DebugOut("WSAConnect failed\n");
    Close();
    return false;
  }
  // Writable once the connect is done, whichever way it went.
  if (!m_loop.Watch(m_fd, EPOLLOUT, [this](std::uint32_t events) { OnReady(events); })) {
    DebugOut("WSAAsyncSelect failed\n");
    Close();
    return false;
  }
  m_bWatchingWritable = true;
  m_state = State::kConnecting;
  m_ulPeerAddress = peerAddress;
  m_strPeer = DottedText(peerAddress);
  DebugOut("Calling " + m_strPeer + "\n");
  return true;
}

void CTcpSocket::OnReady(std::uint32_t events) {
  if (m_state == State::kConnecting) {
    OnConnectDone();
    return;
  }
  if (m_state != State::kConnected) return;
  if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) {
    if (!ReadChunk()) return;
  }
  if ((events & EPOLLOUT) && m_state == State::kConnected) Flush();
}

void CTcpSocket::OnConnectDone() {
  const int err = PendingSocketError(m_fd);
  Owner* owner = m_pOwner;
  if (err != 0) {
    const ConnectError error =
        err == ECONNREFUSED ? ConnectError::kRefused : ConnectError::kUnreachable;
    DebugOut(m_strPeer +
             (error == ConnectError::kRefused ? " 处没有应用程序应答\n" : " 没有在网络上\n"));
    Close();
    if (owner) owner->OnSocketConnect(error);
    return;
  }
  m_state = State::kConnected;
  m_bWatchingWritable = false;
  if (!m_loop.Change(m_fd, kReadEvents)) {
    DebugOut("WSAEventSelect failed\n");
    End();
    return;
  }
  DebugOut(m_strPeer + " joined the meeting\n");
  if (owner) owner->OnSocketConnect(ConnectError::kNone);
  // Whatever was written while connecting goes out now, before anything written later.
  if (m_state == State::kConnected && !m_outputQueue.empty()) Flush();
}

// One receive per readiness report: every chunk the owner sees is what one receive returned.
// Data that came before the peer's close is all delivered before the close, since the end of
// the stream is only seen once nothing is left to read.
bool CTcpSocket::ReadChunk() {
  const ssize_t n = recv(m_fd, m_readBuffer.data(), ReadSize(), 0);
  if (n > 0) {
    if (m_pOwner) m_pOwner->OnSocketData(m_readBuffer.data(), static_cast<std::size_t>(n));
    return m_state == State::kConnected;
  }
  if (n == 0) {
    End();
    return false;
  }
  const int err = errno;
  if (WouldBlock(err) || err == EINTR) return true;
  if (err == ENETDOWN)
    DebugOut("Error in FD_READ\n");
  else if (IsAbort(err))
    DebugOut("Socket aborted\n");
  else
    DebugOut("The remote party has reset the connection or other err\n");
  End();
  return false;
}

bool CTcpSocket::Write(const void* data, std::size_t len) {
  if (m_state == State::kIdle) return false;
  if (len > m_nBufferSize) {
    DebugOut("Write refused: more bytes than a data buffer holds\n");
    return false;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t sent = 0;
  if (m_state == State::kConnected && m_outputQueue.empty()) {
    // Nothing waits: straight from the caller's bytes, and only a rest the socket did not
    // take is queued.
    while (sent < len) {
      const ssize_t n = send(m_fd, bytes + sent, len - sent, MSG_NOSIGNAL);
      if (n >= 0) {
        sent += static_cast<std::size_t>(n);
        continue;
      }
      const int err = errno;
      if (err == EINTR) continue;
      if (WouldBlock(err)) break;
      DebugOut(err == ENETDOWN ? "Error in FD_WRITE\n" : "Unexpected error with WSASend\n");
      End();
      return true;  // taken, and lost with the connection, as a queued request would be
    }
    if (sent == len) return true;
  }
  m_outputQueue.emplace_back(bytes + sent, bytes + len);
  if (m_state == State::kConnected) WatchWritable(true);
  return true;
}

// Sends from the head of the queue until it is empty or the socket is full. False when the
// connection ended.
bool CTcpSocket::Flush() {
  while (!m_outputQueue.empty()) {
    const std::vector<std::uint8_t>& head = m_outputQueue.front();
    const std::size_t left = head.size() - m_nHeadSent;
    const ssize_t n = left == 0 ? 0 : send(m_fd, head.data() + m_nHeadSent, left, MSG_NOSIGNAL);
    if (n < 0) {
      const int err = errno;
      if (WouldBlock(err)) {
        WatchWritable(true);  // the rest goes first once the socket can take it
        return true;
      }
      if (err == EINTR) continue;
      DebugOut(err == ENETDOWN ? "Error in FD_WRITE\n" : "Unexpected error with WSASend\n");
      End();
      return false;
    }
    m_nHeadSent += static_cast<std::size_t>(n);
    if (m_nHeadSent < head.size()) {
      // The socket took part of it: the rest follows when it can take more, never another
      // request's bytes in between.
      WatchWritable(true);
      return true;
    }
    m_outputQueue.pop_front();
    m_nHeadSent = 0;
  }
  WatchWritable(false);
  return true;
}

void CTcpSocket::WatchWritable(bool writable) {
  if (m_state != State::kConnected || writable == m_bWatchingWritable) return;
  const std::uint32_t events = kReadEvents | (writable ? std::uint32_t{EPOLLOUT} : 0u);
  if (m_loop.Change(m_fd, events)) m_bWatchingWritable = writable;
}

void CTcpSocket::Hangup() {
  if (m_state == State::kConnected) DebugOut("Hangup by myself\n");
  Close();
}

void CTcpSocket::End() {
  Owner* owner = m_pOwner;
  Close();
  if (owner) owner->OnSocketClose();
}

int CTcpSocket::ShareForSending() {
  if (m_state != State::kConnected) return -1;
  const int fd = fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
  if (fd >= 0) m_bShared = true;
  return fd;
}

void CTcpSocket::Close() {
  if (m_fd >= 0) {
    m_loop.Unwatch(m_fd);
    if (m_bShared) shutdown(m_fd, SHUT_RDWR);
    close(m_fd);
    m_fd = -1;
  }
  m_bShared = false;
  m_state = State::kIdle;
  m_bWatchingWritable = false;
  m_outputQueue.clear();
  m_nHeadSent = 0;
}
